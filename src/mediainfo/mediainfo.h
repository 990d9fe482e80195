#pragma once
#include "mediainfo/mediarecord.h"
#include "platform/system/entrycontent.h"

#include <functional>
#include <QString>

// Fills `info` from the header of the file at `path`. Returns -1 at once when
// `path` equals info.filePath (one record serves every tag of one name);
// otherwise resets the record and returns -1 when the file was read, 0 when it
// names no file or reading failed (the failure is logged).
int getMediaProperties(const QString& path, MediaInfo& info, const MediaContext& context);
// The same for a file the caller opens: `open` is asked once, where the record
// is filled anew, and the readers read only what it gave; `path` names the
// file for the formats told by their name and in the error log.
int getMediaProperties(const QString& path, MediaInfo& info, const MediaContext& context,
                       const std::function<platform::ContentFile()>& open);
