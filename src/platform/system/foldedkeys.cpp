/*
 * Appends case-folded copies of names to one growing UTF-16 buffer and records where each ends, so
 * the header's operator[] slices key i from the previous end to its own. reserve only ever grows
 * the buffer, copying the units already used.
 */
#include "platform/system/foldedkeys.h"

#include <algorithm>
#include <QChar>

namespace platform {

void FoldedKeys::reserve(size_t names, size_t units)
{
    ends_.reserve(names);
    if (units > room_) {
        std::unique_ptr<char16_t[]> bigger(new char16_t[units]);
        std::copy(text_.get(), text_.get() + used_, bigger.get());
        text_ = std::move(bigger);
        room_ = units;
    }
}

void FoldedKeys::add(QStringView name)
{
    const size_t at = used_;
    const size_t n = size_t(name.size());
    // Doubles the room, or takes just enough: with 100 units of room, 95 used and a 10-unit name,
    // the room becomes 200.
    if (at + n > room_)
        reserve(ends_.size() + 1, std::max(2 * room_, at + n));
    used_ = at + n;
    const char16_t* in = name.utf16();
    char16_t* out = text_.get() + at;
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            // ASCII fast path: only A–Z change, by 32, so 'A' becomes 'a'.
            out[i] = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            // Simple folding keeps a character in its plane: a pair folds to a pair.
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(u, in[i + 1]));
            out[i] = QChar::highSurrogate(folded);
            out[++i] = QChar::lowSurrogate(folded);
        } else {
            out[i] = char16_t(QChar::toCaseFolded(char32_t(u)));
        }
    }
    // Stored only after the whole key is written, so operator[] never reads unwritten units.
    ends_.push_back(used_);
}

} // namespace platform
