#pragma once
#include "mediainfo/mediarecord.h"

#include <QString>

// Fills `info` from the header of the file at `path`. Returns -1 at once when
// `path` equals info.filePath (one record serves every tag of one name);
// otherwise resets the record and returns -1 when the file was read, 0 when it
// names no file or reading failed (the failure is logged).
int getMediaProperties(const QString& path, MediaInfo& info, const MediaContext& context);
