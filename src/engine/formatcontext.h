#pragma once
#include "engine/renamemode.h"
#include "mediainfo/mediarecord.h"

#include <functional>
#include <optional>
#include <QString>

class Logs;
class RandomSource;
namespace platform {
class EntryContents;
}

// What the Format tags need beyond the panel values.
struct FormatContext {
    RandomSource& random;                       // the program's one generator
    Logs* logs = nullptr;                       // failures go to the error log
    MediaContext media{};                       // for the media tags
    qint32 htmlTitleReadSize = 2048;            // getHtmlTitle_ReadSize
    RenameMode renameMode = RenameMode::Format; // the selected rename mode
    std::function<void()> yield{};              // served inside directory walks; empty = never
    // formatPartsInUse of the options, when the caller worked it out once for
    // all names; empty: worked out for each name.
    std::optional<bool> partsInUse{};
    // partsPattern of the options' parts pattern, made once in the same way.
    std::optional<QString> partsPattern{};
    // Where the tags read the entry (a run: in its held folder); none: the
    // entry's folder is looked up by its path.
    platform::EntryContents* contents = nullptr;
};
