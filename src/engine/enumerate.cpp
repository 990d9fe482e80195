#include "engine/enumerate.h"

#include "engine/forbidden.h"
#include "engine/normalize.h"
#include "engine/textutil.h"
#include "platform/system/failure.h"

#include <algorithm>
#include <QHash>
#include <QtNumeric>

namespace {

struct Tag {
    QStringView text;
    int id;
};
enum TagId { TagName, TagExt, TagFullName, TagEnum };
// In the order they are tried at a "<".
constexpr Tag Tags[] = {{u"<NAME>", TagName}, {u"<EXT>", TagExt}, {u"<FULLNAME>", TagFullName}, {u"<ENUM>", TagEnum}};

bool tagAt(QStringView format, qsizetype i, QStringView tag)
{
    if (format.size() - i < tag.size())
        return false;
    for (qsizetype k = 0; k < tag.size(); ++k)
        if (format[i + k].toUpper() != tag[k])
            return false;
    return true;
}

} // namespace

bool isEnumNumber(const QString& text)
{
    bool whole = false;
    const LeadingInteger n = leadingIntegerOf(text, &whole);
    return whole && n.fraction == LeadingInteger::Fraction::None && !n.outOfRange;
}

namespace {

// A start or step text as the enumeration counts with it (isEnumNumber): not
// a whole number, a lone "-" or "1.5", is Failure 13 "Type mismatch"; beyond
// 64 bits it is Failure 6 "Overflow".
qint64 enumNumber(const QString& text)
{
    bool whole = false;
    const LeadingInteger n = leadingIntegerOf(text, &whole);
    if (!whole || n.fraction != LeadingInteger::Fraction::None)
        throw platform::makeFailure(platform::failures::TypeMismatch);
    if (n.outOfRange)
        throw platform::makeFailure(platform::failures::Overflow);
    return n.value;
}

// start + step * k; a number beyond 64 bits is one the enumeration cannot
// count, and fails with Failure 6 "Overflow".
qint64 countedValue(qint64 start, qint64 step, qint64 k)
{
    qint64 product = 0;
    qint64 value = 0;
    if (qMulOverflow(step, k, &product) || qAddOverflow(start, product, &value))
        throw platform::makeFailure(platform::failures::Overflow);
    return value;
}

// The magnitude of v, exact also beyond 64 bits: the number past the last row,
// which only decides the width, may lie beyond what a row's number may be.
unsigned __int128 magnitude(__int128 v)
{
    return v < 0 ? (unsigned __int128)(0) - (unsigned __int128)(v) : (unsigned __int128)(v);
}

// The number of decimal digits of m (at least 1).
int digitCount(unsigned __int128 m)
{
    int digits = 1;
    for (; m >= 10; m /= 10)
        ++digits;
    return digits;
}

int autoDigits(const RenameOptions& o, qint64 start, qint64 step, const EnumContext& c)
{
    const int count = c.onlySelectedActive ? c.selectedCount : c.rowCount;
    unsigned __int128 m = magnitude(__int128(start) + __int128(step) * count);
    // A start written with more characters than the top number (100 counting
    // down to 50) decides the width by its own value.
    // The start is a whole number here, so its text holds a "-" only as its sign.
    const qsizetype written = o.enumStart.size() - (leadingIntegerOf(o.enumStart).negative ? 1 : 0);
    if (written > digitCount(m))
        m = magnitude(start);
    return digitCount(m);
}

} // namespace

QString enumerateName(const QString& name, qint32 counter, const RenameOptions& options, const EnumContext& context)
{
    const QString& format = options.enumFormat;
    if (format.isEmpty())
        return QString();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QStringView base = dot < 0 ? QStringView(name) : QStringView(name).left(dot);
    const QStringView ext = dot < 0 ? QStringView() : dot == 0 ? QStringView(name) : QStringView(name).mid(dot + 1);

    const qint64 start = enumNumber(options.enumStart);
    const qint64 step = enumNumber(options.enumStep);
    // Every row's number must be countable, not only this one's: otherwise a
    // run would rename the first rows and fail at a later one.
    const qint64 rows = context.onlySelectedActive ? context.selectedCount : context.rowCount;
    countedValue(start, step, std::max<qint64>(rows, counter) - 1);
    const qint64 value = countedValue(start, step, qint64(counter) - 1);
    const int digits =
        options.enumAutoDigits == 1 ? autoDigits(options, start, step, context) : leadingInt16(options.enumDigits);
    const QString number = normalizeNumbers(QString::number(value), digits);

    QString out;
    out.reserve(boundedReserve(format.size() + name.size() + number.size()));
    // The format text may be of any length: every piece counts towards the
    // bound, where building stops.
    for (qsizetype i = 0; i < format.size();) {
        const Tag* hit = nullptr;
        if (format[i] == u'<') {
            for (const Tag& t : Tags)
                if (tagAt(format, i, t.text)) {
                    hit = &t;
                    break;
                }
        }
        if (!hit) {
            out.append(format[i++]);
            if (stopGrowing(out))
                return out;
            continue;
        }
        QStringView value;
        switch (hit->id) {
        case TagName:
            value = base;
            break;
        case TagExt:
            value = ext;
            break;
        case TagFullName:
            value = name;
            break;
        default:
            value = number;
            break;
        }
        if (appendBounded(out, value))
            return out;
        i += hit->text.size();
    }
    return out;
}

std::vector<qint32> enumCounters(std::span<const EnumRow> rows, bool onlySelectedActive, bool resetPerDir)
{
    std::vector<qint32> counters(rows.size(), 0);
    qint32 next = 1;
    // Per directory, so rows of folders that alternate in a list sorted across
    // them still count up within their own folder.
    QHash<QString, qint32> nextOfDir;
    for (size_t i = 0; i < rows.size(); ++i) {
        const EnumRow& row = rows[i];
        if (row.ghost || (onlySelectedActive && !row.selected))
            continue;
        if (resetPerDir) {
            qint32& own = nextOfDir[row.dir];
            if (own == 0)
                own = 1;
            counters[i] = own++;
        } else {
            counters[i] = next++;
        }
    }
    return counters;
}
