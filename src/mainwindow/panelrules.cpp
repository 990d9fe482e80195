/*
 * Implements the option panels' input rules as pure functions on text and numbers, with no widget
 * state. leaveCorrected applies the empty, lower and upper corrections in that order and hands its
 * text to upperCorrected for the last step. The numeric tests and clampedBoxNumber read the
 * leading number through leadingInteger and compare it before converting.
 */
#include "mainwindow/panelrules.h"
#include "engine/textutil.h"

#include <algorithm>

QString leaveCorrected(const QString& text, const LeaveRule& rule)
{
    QString t = text;
    // An empty text is replaced before any test, so under kCropNumberRule "" becomes "1", which
    // then passes the zero test.
    if (t.isEmpty())
        t = QString::fromLatin1(rule.emptyText);
    const LeadingInteger lowerValue = leadingInteger(t);
    if ((rule.lower == LowerTest::BelowZero && lowerValue.compare(0) < 0) ||
        (rule.lower == LowerTest::Zero && lowerValue.compare(0) == 0))
        t = QString::fromLatin1(rule.lowerText);
    return upperCorrected(t, rule);
}

QString upperCorrected(const QString& text, const LeaveRule& rule)
{
    if (rule.upper != 0 && leadingInteger(text).compare(rule.upper) > 0)
        return QString::fromLatin1(rule.upperText);
    return text;
}

bool numberKeyPasses(QChar typed, bool minusAllowed)
{
    const char16_t c = typed.unicode();
    if (c >= u'0' && c <= u'9')
        return true;
    if (c == 8 || c == 13 || c == 27)
        return true;
    return minusAllowed && c == u'-';
}

QString minusRule(const QString& text)
{
    if (!text.contains(QLatin1Char('-')))
        return text;
    QString rest = text;
    rest.remove(QLatin1Char('-'));
    return QLatin1Char('-') + rest;
}

QString tagToken(const QString& itemText)
{
    const qsizetype open = itemText.lastIndexOf(QLatin1Char('<'));
    return open < 0 ? itemText : itemText.mid(open);
}

int clampedBoxNumber(const QString& text, int lo, int hi)
{
    const LeadingInteger n = leadingInteger(text);
    // Both bounds are tested before rounding, so with lo 0 and hi 999 "5000" returns 999 and
    // rounded only ever sees a value inside the range.
    if (n.compare(lo) <= 0)
        return lo;
    if (n.compare(hi) >= 0)
        return hi;
    qint64 v = 0;
    n.rounded(v); // lies between lo and hi
    return int(v);
}

CaretState fittedCaret(const CaretState& kept, int textLength)
{
    CaretState c;
    c.cursor = std::clamp(kept.cursor, 0, textLength);
    c.selectionStart = std::clamp(kept.selectionStart, 0, textLength);
    c.selectionLength = std::clamp(kept.selectionLength, 0, textLength - c.selectionStart);
    if (c.selectionLength == 0)
        c.selectionStart = c.cursor;
    return c;
}
