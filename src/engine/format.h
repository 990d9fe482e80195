#pragma once
#include "engine/fileinfo.h"
#include "engine/formatcontext.h"
#include "mediainfo/dirinfo.h"
#include "mediainfo/mediainfo.h"

#include <QString>

struct RenameOptions;

// The readers' records of one formatFilename call. Each is filled by the first
// tag that needs it and serves the later tags of the same name.
struct FormatRecords {
    FileInfo file;
    MediaInfo media;
    DirInfo dir;
};

// The new name that the Format text gives the entry `name` in `dir` (with or
// without a trailing "/"), before the sub-directory tag and the forbidden
// characters are mapped. Empty when the format text is empty or a failure
// occurred (logged); `name` itself when a required tag has no value. Values read
// from files and names never form the sub-directory tag.
QString formatFilename(const QString& name, const QString& dir, const RenameOptions& options, FormatContext& context);
// The same with records the caller provides (fresh for each name).
QString formatFilename(const QString& name, const QString& dir, const RenameOptions& options, FormatContext& context,
                       FormatRecords& records);

// "<DEPTH>": the number of colours of a depth in bits ("256", "32k", "64k", "16M", "16M+").
QString colorCountText(double bits);
