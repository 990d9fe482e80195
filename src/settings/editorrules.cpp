/*
 * Holds the rules the options editor applies to what is typed: it cleans an exception word, fixes
 * the thumbnail-size and count boxes when they lose focus, and turns batch-replace items into
 * six-cell table rows and back. A row's cells are find, replace, "x" or empty for case sensitive
 * and swap mode, then start and count. The storable check keeps text that the slash-separated
 * replace file could not read back out of the list.
 */
#include "settings/editorrules.h"

#include "engine/textutil.h"
#include "platform/system/datetext.h"
#include "settings/storeforms.h"

#include <algorithm>
#include <cmath>

namespace {

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

QString withoutControls(QString text)
{
    text.removeIf(isControl);
    return text;
}

// An unroundable number is taken as out of range, so its sign picks the end: "1500" gives 999 and
// "-3" gives 0, the same 0..999 range the replace file accepts.
qint16 columnNumber(const QString& text)
{
    const LeadingInteger n = leadingInteger(text);
    qint64 v = 0;
    if (!n.rounded(v))
        v = n.negative ? 0 : 999;
    return qint16(std::clamp<qint64>(v, 0, 999));
}

} // namespace

std::optional<QString> exceptionWordFromAnswer(const QString& answer)
{
    QString word = trimBlanks(answer);
    if (word.isEmpty())
        return std::nullopt;
    // These are the characters Windows forbids in file names; a word made only of them comes back
    // as an empty string, not as no word.
    for (const QChar c : {u'/', u'*', u'"', u'\\', u'?', u':', u'<', u'>', u'|'})
        word.remove(c);
    return withoutControls(word);
}

QStringList exceptionWordsFromEntries(const QStringList& entries)
{
    // An empty list keeps one empty entry, as the file reader does.
    return entries.isEmpty() ? QStringList{QString()} : entries;
}

QString thumbSizeAfterLeave(const QString& text)
{
    // An empty box becomes "64" and an in-range value keeps its text as typed, e.g. "300" gives
    // "256" and "8" gives "16".
    QString t = text.isEmpty() ? QStringLiteral("64") : text;
    const LeadingInteger v = leadingInteger(t);
    if (v.compare(16) < 0)
        t = QStringLiteral("16");
    else if (v.compare(256) > 0)
        t = QStringLiteral("256");
    return t;
}

QString countAfterLeave(const QString& text)
{
    return text.isEmpty() || leadingInteger(text).compare(0) < 0 ? QStringLiteral("0") : text;
}

QStringList batchRow(const BatchReplaceItem& item)
{
    const QString x = QStringLiteral("x");
    return {item.find,
            item.replace,
            item.caseSensitive == 1 ? x : QString(),
            item.swapMode == 1 ? x : QString(),
            QString::number(item.start),
            QString::number(item.count)};
}

BatchReplaceItem batchItem(const QStringList& row)
{
    const auto cell = [&](int i) { return i < row.size() ? row[i] : QString(); };
    BatchReplaceItem item;
    item.find = cell(0);
    item.replace = cell(1);
    item.caseSensitive = cell(2) == QLatin1String("x") ? 1 : 0;
    item.swapMode = cell(3) == QLatin1String("x") ? 1 : 0;
    item.start = columnNumber(cell(4));
    item.count = columnNumber(cell(5));
    return item;
}

std::vector<BatchReplaceItem> batchListFromRows(const std::vector<QStringList>& rows)
{
    std::vector<BatchReplaceItem> list;
    list.reserve(rows.size());
    for (const QStringList& row : rows)
        list.push_back(batchItem(row));
    return list;
}

bool batchTextStorable(const QString& text, bool isFind)
{
    // A leading '#' would make the line a comment that the reader skips, and '/' is the field
    // separator.
    if (isFind && text.startsWith(u'#'))
        return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c == u'/' || isControl(c); });
}
