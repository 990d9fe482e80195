/*
 * Gives every digit run in a name one width. normalizeNumbers trims spaces and returns texts
 * without digits as they are. Otherwise normalize walks the text in alternating non-digit and
 * digit runs: it copies the first kind and rewrites the second through appendRun. Both append
 * through appendBounded, whose true answer stops the walk at the bound.
 */
#include "engine/normalize.h"

#include "engine/forbidden.h"
#include "engine/logs.h"
#include "engine/textutil.h"
#include "platform/system/failure.h"

#include <algorithm>
#include <new>

namespace {

QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    // Only U+0020 is trimmed; tabs and other blanks stay.
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

// True when the text is past the bound, where building stops.
bool appendRun(QString& out, QStringView run, int width)
{
    // Width 0 drops the whole run and never stops the build.
    if (width == 0)
        return false;
    qsizetype z = 0;
    while (z < run.size() && run[z] == u'0')
        ++z;
    const QStringView digits = run.mid(z);
    const qsizetype room = qMax<qsizetype>(0, NameBuildBound - out.size());
    // Padding is clamped to the room left before the bound. Width 4 on "007" leaves digits "7" and
    // three zeros: "0007". A negative width adds none, so an all-zero run such as "000"
    // disappears.
    const qsizetype zeros = qMin(qMax<qsizetype>(0, width - digits.size()), room);
    out.resize(out.size() + zeros, u'0');
    return appendBounded(out, digits);
}

QString normalize(QStringView s, int width)
{
    QString out;
    out.reserve(boundedReserve(s.size() + (width > 0 ? width : 0)));
    qsizetype i = 0;
    while (i < s.size()) {
        if (!isDigitChar(s[i])) {
            const qsizetype from = i;
            while (i < s.size() && !isDigitChar(s[i]))
                ++i;
            if (appendBounded(out, s.mid(from, i - from)))
                return out;
            continue;
        }
        const qsizetype from = i;
        while (i < s.size() && isDigitChar(s[i]))
            ++i;
        if (appendRun(out, s.mid(from, i - from), width))
            return out;
    }
    return out;
}

} // namespace

QString normalizeNumbers(const QString& text, int width, Logs* logs)
{
    if (text.isEmpty())
        return QString();
    const QStringView trimmed = trimBlanks(text);
    // isDigitChar decides what counts as a digit; a text without one is returned whole or just
    // trimmed, with nothing built.
    if (std::none_of(trimmed.begin(), trimmed.end(), isDigitChar)) // most names: nothing to do
        return trimmed.size() == text.size() ? text : trimmed.toString();
    try {
        return normalize(trimmed, width);
    } catch (const std::bad_alloc&) {
        const platform::Failure f(7, QStringLiteral("Out of memory"));
        if (logs)
            logs->logError(f.errorText() + QStringLiteral("Number Normalize: ") + trimmed.toString() +
                           QStringLiteral(" @ ") + QString::number(width));
        return trimmed.toString();
    }
}
