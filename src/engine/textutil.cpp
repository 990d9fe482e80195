/*
 * Text helpers for the rename modes: numbers read from boxes and names, code-point counts, case
 * mapping that keeps surrogate pairs, and case-insensitive search. leadingInteger parses sign,
 * digits and decimals into a saturating 64-bit value with a fraction class. compare, rounded,
 * boxInteger, boxInt16 and leadingInt16 build on it, and leadingIntegerOf memoizes long texts per
 * thread. TextFinder folds its needle once when built, and folds the haystack unit by unit while
 * matching, so neither string is copied for a search.
 */
#include "engine/textutil.h"

#include "platform/system/datetext.h"
#include "platform/system/failure.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <QtNumeric>

namespace {

bool isBlank(QChar c)
{
    // Blanks are space and tab only. The readers skip them before a number, and wholeNumber and
    // numberFromText also skip them after it.
    return c == u' ' || c == u'\t';
}

// Reads sign, digits and one decimal point from i on. Returns the value and
// moves i past what was read; digits tells whether any digit was seen.
double readNumber(QStringView text, qsizetype& i, bool& digits)
{
    const qsizetype n = text.size();
    bool negative = false;
    // A sign with no digit after it leaves digits false, which the callers treat as no number.
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    double value = 0;
    double scale = 0; // 0 before the decimal point, then 0.1, 0.01, ...
    digits = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigitChar(c)) {
            digits = true;
            const int d = c.unicode() - u'0';
            // Before the point each digit shifts the value. After it, digits add at a falling
            // scale: "12.34" gives 12, then +0.3 at 0.1 and +0.04 at 0.01.
            if (scale == 0) {
                value = value * 10 + d;
            } else {
                value += d * scale;
                scale /= 10;
            }
        } else if (c == u'.' && scale == 0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    return negative ? -value : value;
}

// Maps one code point, keeping it when the mapping would leave its plane.
template <typename Map, typename MapUnit> void mapInPlace(QString& text, Map map, MapUnit mapUnit)
{
    QChar* d = text.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = d[i];
        // A well-formed pair is mapped as one code point. The result is written back only if it
        // still needs a pair, so the pair keeps its two units. Lone surrogates go through mapUnit
        // like any other unit.
        if (c.isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, d[i + 1]);
            const char32_t m = map(cp);
            if (QChar::requiresSurrogates(m)) {
                d[i] = QChar(QChar::highSurrogate(m));
                d[i + 1] = QChar(QChar::lowSurrogate(m));
            }
            ++i;
        } else {
            d[i] = mapUnit(c);
        }
    }
}

} // namespace

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    // Trailing text is ignored and no digit gives 0: " 3.5kg" gives 3.5, "kg" gives 0.
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool digits = false;
    const double value = readNumber(text, i, digits);
    return digits ? value : 0.0;
}

LeadingInteger leadingInteger(QStringView text, qsizetype* end)
{
    LeadingInteger r;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The magnitude, unsigned: the negative end of the range lies one further.
    constexpr quint64 positiveMost = quint64(std::numeric_limits<qint64>::max());
    const quint64 most = negative ? positiveMost + 1 : positiveMost;
    quint64 magnitude = 0;
    for (; i < n && isDigitChar(text[i]); ++i) {
        r.digits = true;
        const unsigned d = text[i].unicode() - u'0';
        if (r.outOfRange)
            continue;
        // magnitude*10+d exceeds most exactly when magnitude > (most-d)/10, so the test runs
        // before multiplying. Once out of range, the remaining digits are still read so that end
        // lands after them.
        if (magnitude > (most - d) / 10)
            r.outOfRange = true;
        else
            magnitude = magnitude * 10 + d;
    }
    int firstDecimal = -1;
    bool laterNonZero = false;
    // Decimals only set the class: ".50" is Half, ".501" AboveHalf, ".05" BelowHalf. ".5" alone
    // counts as digits, with value 0.
    if (i < n && text[i] == u'.') {
        for (++i; i < n && isDigitChar(text[i]); ++i) {
            r.digits = true;
            const int d = text[i].unicode() - u'0';
            if (firstDecimal < 0)
                firstDecimal = d;
            else if (d != 0)
                laterNonZero = true;
        }
    }
    if (end)
        *end = i;
    // With no digit, the default result is returned and the sign is not recorded.
    if (!r.digits)
        return r;
    r.negative = negative;
    if (firstDecimal > 5 || (firstDecimal == 5 && laterNonZero))
        r.fraction = LeadingInteger::Fraction::AboveHalf;
    else if (firstDecimal == 5)
        r.fraction = LeadingInteger::Fraction::Half;
    else if (firstDecimal > 0 || laterNonZero)
        r.fraction = LeadingInteger::Fraction::BelowHalf;
    // Out of range the value saturates at the end on its side. The qint64 minimum is reached only
    // through the extra unit that negative magnitudes allow.
    if (r.outOfRange)
        r.value = negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    else if (negative)
        r.value = magnitude == positiveMost + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    else
        r.value = qint64(magnitude);
    return r;
}

int LeadingInteger::compare(qint64 x) const
{
    if (outOfRange)
        return negative ? -1 : 1;
    if (value != x)
        return value < x ? -1 : 1;
    if (fraction == Fraction::None)
        return 0;
    return negative ? -1 : 1;
}

bool LeadingInteger::rounded(qint64& out) const
{
    if (outOfRange)
        return false;
    const bool away = fraction == Fraction::AboveHalf || (fraction == Fraction::Half && value % 2 != 0);
    if (!away) {
        out = value;
        return true;
    }
    if (negative)
        return !qSubOverflow(value, qint64(1), &out);
    return !qAddOverflow(value, qint64(1), &out);
}

// True only when the number and its trailing blanks cover the whole text: " 12 " passes, "12a"
// fails.
bool wholeNumber(QStringView text, LeadingInteger& out)
{
    qsizetype end = 0;
    out = leadingInteger(text, &end);
    while (end < text.size() && isBlank(text[end]))
        ++end;
    return out.digits && end == text.size();
}

LeadingInteger leadingIntegerOf(const QString& text, bool* whole)
{
    // Short texts cost less to read than to look up.
    constexpr qsizetype kShort = 64;
    if (text.size() <= kShort) {
        LeadingInteger n;
        const bool w = wholeNumber(text, n);
        if (whole)
            *whole = w;
        return n;
    }
    // A kept copy shares the caller's characters (implicit sharing; the
    // option texts own theirs): while it is kept they can be neither freed
    // nor reused, and a change to a string that shares them copies them
    // first. So a string whose characters start at the same address, with the
    // same length, holds the same text. A few slots, as a name may read
    // several boxes.
    struct Memo {
        QString text;
        LeadingInteger number;
        bool whole = false;
    };
    thread_local Memo memos[4];
    thread_local unsigned nextSlot = 0;
    Memo* hit = nullptr;
    // The memo keeps its own copy of the text, so the address comparison stays valid. Slots are
    // reused in turn through nextSlot.
    for (Memo& m : memos)
        if (m.text.constData() == text.constData() && m.text.size() == text.size())
            hit = &m;
    if (!hit) {
        hit = &memos[nextSlot++ % std::size(memos)];
        hit->text = text;
        hit->whole = wholeNumber(text, hit->number);
    }
    if (whole)
        *whole = hit->whole;
    return hit->number;
}

qint64 boxInteger(const QString& text)
{
    // When rounding would step past the range, as for the qint64 maximum followed by ".6", the
    // unrounded value is returned.
    const LeadingInteger n = leadingIntegerOf(text);
    qint64 v = 0;
    // Beyond the range, value is already its nearest end.
    return n.rounded(v) ? v : n.value;
}

bool boxInt16(const QString& text, qint16& out)
{
    const qint64 v = boxInteger(text);
    // Outside the 16-bit range, false is returned and out is left unchanged.
    if (v < -32768 || v > 32767)
        return false;
    out = static_cast<qint16>(v);
    return true;
}

qint16 toInt16(double value)
{
    // Rounds before the range test, so 32767.5 becomes 32768 and throws Overflow.
    const double r = platform::roundHalfEven(value, 0);
    if (!(r >= -32768.0 && r <= 32767.0)) // also catches NaN
        throw platform::makeFailure(platform::failures::Overflow);
    return static_cast<qint16>(r);
}

qint16 leadingInt16(const QString& text)
{
    qint16 v = 0;
    // Unlike boxInteger, leadingInt16 throws instead of saturating.
    if (!boxInt16(text, v))
        throw platform::makeFailure(platform::failures::Overflow);
    return v;
}

double numberFromText(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool digits = false;
    const double value = readNumber(text, i, digits);
    while (i < text.size() && isBlank(text[i]))
        ++i;
    // Unlike leadingNumber, trailing non-blank text or a missing digit throws TypeMismatch: "+"
    // alone fails, "  -4.5 " gives -4.5.
    if (!digits || i != text.size())
        throw platform::makeFailure(platform::failures::TypeMismatch);
    return value;
}

qsizetype charCount(QStringView text)
{
    qsizetype n = 0;
    // A well-formed surrogate pair counts as one character, and a lone surrogate counts as one
    // too.
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return n;
}

qsizetype unitOffset(QStringView text, qsizetype chars)
{
    qsizetype i = 0;
    // Turns a character count into a UTF-16 offset, the inverse of charCount. A count past the end
    // gives text.size().
    for (; chars > 0 && i < text.size(); --chars, ++i)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return i;
}

void makeUpper(QString& text)
{
    mapInPlace(
        text, [](char32_t c) { return QChar::toUpper(c); }, upperUnit);
}

void makeLower(QString& text)
{
    mapInPlace(
        text, [](char32_t c) { return QChar::toLower(c); }, lowerUnit);
}

QString upperText(QStringView text)
{
    QString s = text.toString();
    makeUpper(s);
    return s;
}

QString lowerText(QStringView text)
{
    QString s = text.toString();
    makeLower(s);
    return s;
}

namespace {

inline char16_t foldUnit(char16_t c)
{
    // ASCII folds without a table lookup. Surrogates are left to foldPair. A fold that would need
    // a pair keeps the original unit.
    if (c < 128)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (QChar::isSurrogate(c))
        return c;
    const char32_t f = QChar::toCaseFolded(char32_t(c));
    return QChar::requiresSurrogates(f) ? c : char16_t(f);
}

// The folded code point of the pair at i, as two units; false when no pair starts there.
inline bool foldPair(QStringView s, qsizetype i, char16_t& hi, char16_t& lo)
{
    // The pair is replaced only when its fold is still outside the BMP; otherwise the original
    // pair comes back, as in mapInPlace.
    if (!(QChar::isHighSurrogate(s[i].unicode()) && i + 1 < s.size() && s[i + 1].isLowSurrogate()))
        return false;
    char32_t cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
    const char32_t f = QChar::toCaseFolded(cp);
    if (QChar::requiresSurrogates(f))
        cp = f;
    hi = QChar::highSurrogate(cp);
    lo = QChar::lowSurrogate(cp);
    return true;
}

} // namespace

TextFinder::TextFinder(const QString& needle, Qt::CaseSensitivity cs) : needle_(needle), cs_(cs)
{
    if (cs_ == Qt::CaseSensitive)
        return;
    // Written only where folding changes a unit: most needles stay shared.
    for (qsizetype i = 0; i < needle_.size(); ++i) {
        const QStringView view(needle_);
        char16_t hi, lo;
        // The needle is folded with the same two functions matchesAt applies to the haystack, so
        // both sides are compared in the same form.
        if (foldPair(view, i, hi, lo)) {
            if (view[i].unicode() != hi || view[i + 1].unicode() != lo) {
                needle_[i] = QChar(hi);
                needle_[i + 1] = QChar(lo);
            }
            ++i;
        } else {
            const char16_t f = foldUnit(view[i].unicode());
            if (f != view[i].unicode())
                needle_[i] = QChar(f);
        }
    }
}

bool TextFinder::matchesAt(QStringView hay, qsizetype at) const
{
    const qsizetype n = needle_.size();
    if (cs_ == Qt::CaseSensitive)
        return QStringView(hay).mid(at, n) == QStringView(needle_);
    for (qsizetype k = 0; k < n; ++k) {
        char16_t hi, lo;
        if (foldPair(hay, at + k, hi, lo)) {
            // A haystack pair must meet a pair at the same place in the needle; a needle that ends
            // halfway through a pair fails.
            if (k + 1 >= n || needle_[k].unicode() != hi || needle_[k + 1].unicode() != lo)
                return false;
            ++k;
        } else if (foldUnit(hay[at + k].unicode()) != needle_[k].unicode()) {
            return false;
        }
    }
    return true;
}

qsizetype TextFinder::indexIn(QStringView hay, qsizetype from) const
{
    const qsizetype n = needle_.size();
    // An empty needle or a negative start finds nothing.
    if (n == 0 || from < 0)
        return -1;
    // last is negative when the haystack is shorter than the needle; neither loop then yields a
    // match.
    const qsizetype last = hay.size() - n;
    if (cs_ == Qt::CaseSensitive) {
        const QChar first = needle_[0];
        // Jumps between occurrences of the first unit and checks each one in full.
        for (qsizetype i = hay.indexOf(first, from); i >= 0 && i <= last; i = hay.indexOf(first, i + 1))
            if (matchesAt(hay, i))
                return i;
        return -1;
    }
    const char16_t first = needle_[0].unicode();
    for (qsizetype i = from; i <= last; ++i) {
        const char16_t c = hay[i].unicode();
        // A cheap test on the first unit runs before the full match. Any high surrogate is tried,
        // since its fold is known only inside matchesAt.
        if ((c == first || foldUnit(c) == first || QChar::isHighSurrogate(c)) && matchesAt(hay, i))
            return i;
    }
    return -1;
}
