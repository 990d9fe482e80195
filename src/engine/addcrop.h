#pragma once
#include "engine/renameoptions.h"

#include <QString>

// Inserts options.addText, or removes options.cropCount characters, at a
// position counted from the beginning or from the end of text. A position is
// the number of characters that stay on its counted side; one beyond the text
// leaves it unchanged, and an empty text stays empty. The position and count
// boxes are read by boxInteger, at any size: a count past the end removes up
// to the end. A negative position is platform::Failure 5, a negative count
// removes nothing.
QString addCropChars(const QString& text, const RenameOptions& options);
