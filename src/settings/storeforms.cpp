/*
 * Converts settings between each key's stored text and its typed field in Settings, and checks
 * whether a stored date or time text still says a field's value. readStoredValue sends option
 * groups to readOption and every other form through the Assign visitor, which picks its overload
 * by the member-pointer type held in key.target; storedText visits the same variant the other way.
 * Numbers go through numberFromText, and wholeNumber adds half-even rounding and a range check, so
 * every whole-number form shares one rule for blanks, decimal marks and limits.
 */
#include "settings/storeforms.h"
#include "engine/textutil.h"

#include "platform/system/datetext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QLocale>

namespace {

// Drops spaces and tabs at both ends but no other whitespace: "\t 5 " gives "5", while a line
// break at an end stays.
QString withoutBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t'))
        ++b;
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t'))
        --e;
    return text.mid(b, e - b);
}

// Both ends are inclusive, so dateBoxFirst() and dateBoxLast() themselves are accepted.
bool inDateBox(const QDate& date)
{
    return date >= dateBoxFirst() && date <= dateBoxLast();
}

// Every form stores its value in one of these field types.
struct Assign {
    // Held by reference: an Assign lives only for the one std::visit in readStoredValue.
    Settings& settings;
    const SettingsKey& key;
    const QString& text;

    // Each overload converts first and assigns last, so a throw leaves the field as it was.
    void operator()(int Settings::*m) const { settings.*m = intValue(); }
    void operator()(bool Settings::*m) const { settings.*m = boolValue(); }
    void operator()(QString Settings::*m) const { settings.*m = text; }
    void operator()(QDate Settings::*m) const
    {
        const auto d = platform::readStoredDate(text);
        if (!d)
            throw typeMismatch();
        // The box would show its nearest day instead, and a run would stamp
        // that: such a date is no value the box can take, as if unreadable.
        if (!inDateBox(*d))
            throw typeMismatch();
        settings.*m = *d;
    }
    void operator()(QTime Settings::*m) const
    {
        const auto t = platform::readStoredTime(text);
        if (!t)
            throw typeMismatch();
        settings.*m = *t;
    }

    int intValue() const
    {
        switch (key.form) {
        case StoreForm::Int:
            // Int is the 16-bit form: "40000" throws overflowFailure here instead of being clamped
            // as storedText clamps on the way out.
            return wholeNumber(text, -32768, 32767);
        case StoreForm::Check: {
            const int v = wholeNumber(text, -32768, 32767);
            // The range check runs first, so "70000" throws the overflow failure and only values
            // such as "3" or "-1" reach invalidPropertyValue; 0, 1 and 2 pass.
            if (v < 0 || v > 2)
                throw invalidPropertyValue();
            return v;
        }
        case StoreForm::Tab: {
            qint64 n = 0;
            // Tab indices run from 1 to key.choices: with three choices "3" is kept and "0" or "4"
            // throws indexOutOfBounds, as does a text that gives no whole number at all.
            if (!leadingInteger(text).rounded(n) || n < 1 || n > key.choices)
                throw indexOutOfBounds();
            return static_cast<int>(n);
        }
        default:
            // Every other int form takes the full 32-bit range.
            return wholeNumber(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        }
    }

    bool boolValue() const
    {
        // Words are tried before numbers: "true", " FALSE" and "True\t" read as words; then any
        // number counts, so "0.0" is false and "-1" or "2" true, while "yes" throws typeMismatch.
        const QString t = withoutBlanks(text);
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        if (const auto n = numberFromText(t))
            return *n != 0;
        throw typeMismatch();
    }
};

// An option group selects the button whose index equals the stored number; a
// text that is no number reads as if the key were absent.
void readOption(const SettingsKey& key, const QString& text, Settings& settings)
{
    // A text that is no number falls back to the key's default text.
    auto n = numberFromText(text);
    if (!n)
        n = numberFromText(QString::fromLatin1(key.defaultText));
    int Settings::*member = std::get<int Settings::*>(key.target);
    // Only a number equal to an index in 0..choices-1 selects a button; with three choices "3" or
    // "1.5" matches none and the field keeps its value, with no failure thrown.
    for (int i = 0; i < key.choices; ++i)
        if (*n == i)
            settings.*member = i;
}

QString intText(qint64 v)
{
    return QString::number(v);
}

} // namespace

platform::Failure typeMismatch()
{
    return platform::makeFailure(platform::failures::TypeMismatch);
}

platform::Failure overflowFailure()
{
    return platform::makeFailure(platform::failures::Overflow);
}

platform::Failure invalidPropertyValue()
{
    return platform::Failure(380, QStringLiteral("Invalid property value"));
}

platform::Failure indexOutOfBounds()
{
    return platform::Failure(35600, QStringLiteral("Index out of bounds"));
}

std::optional<double> numberFromText(const QString& text)
{
    const QString t = withoutBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C locale's "." form is tried before the system's, so a text written with "." reads the
    // same under any locale.
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale::system().toDouble(t, &ok);
    // Infinite and NaN results count as no number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

int wholeNumber(const QString& text, qint64 min, qint64 max)
{
    const auto n = numberFromText(text);
    if (!n)
        throw typeMismatch();
    // Rounding comes before the range check: "2.5" gives 2 and "3.5" gives 4, and with max 32767
    // the text "32767.5" rounds to 32768 and overflows while "32767.4" is accepted.
    const double r = platform::roundHalfEven(*n);
    if (r < static_cast<double>(min) || r > static_cast<double>(max))
        throw overflowFailure();
    return static_cast<int>(r);
}

void readStoredValue(const SettingsKey& key, const QString& text, Settings& settings)
{
    // Option groups never throw: readOption falls back to the default text instead.
    if (key.form == StoreForm::Option) {
        readOption(key, text, settings);
        return;
    }
    std::visit(Assign{settings, key, text}, key.target);
}

QString storedText(const SettingsKey& key, const Settings& s)
{
    return std::visit(
        [&](auto member) -> QString {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, int Settings::*>) {
                const int v = s.*member;
                // The 16-bit form holds what fits; window geometry can exceed it.
                if (key.form == StoreForm::Int)
                    return intText(std::clamp(v, -32768, 32767));
                return intText(v);
            } else if constexpr (std::is_same_v<M, bool Settings::*>) {
                return s.*member ? QStringLiteral("True") : QStringLiteral("False");
            } else if constexpr (std::is_same_v<M, QString Settings::*>) {
                return s.*member;
            } else if constexpr (std::is_same_v<M, QDate Settings::*>) {
                // An invalid date or time has no text to write, so the save gets a failure instead
                // of an empty string.
                if (!(s.*member).isValid())
                    throw typeMismatch();
                return platform::storedDateText(s.*member);
            } else {
                if (!(s.*member).isValid())
                    throw typeMismatch();
                return platform::storedTimeText(s.*member);
            }
        },
        key.target);
}

namespace {

QTime toTheSecond(const QTime& t)
{
    // Drops milliseconds so that storedTextHolds compares both sides to the second; an invalid
    // time stays invalid.
    return t.isValid() ? QTime(t.hour(), t.minute(), t.second()) : t;
}

template <class T>
bool holds(const std::optional<T>& read, const T& value, const std::optional<Settings::Unread<T>>& unread,
           const QString& text)
{
    // A readable text holds only if it equals the value; an unreadable one holds only while the
    // load's record has this very text and the field still equals what the load showed in its
    // place.
    if (read)
        return *read == value;
    return unread && unread->text == text && unread->shown == value;
}

} // namespace

bool storedTextHolds(const SettingsKey& key, const QString& text, const Settings& s)
{
    if (const auto* date = std::get_if<QDate Settings::*>(&key.target)) {
        std::optional<QDate> read = platform::readStoredDate(text);
        if (read && !inDateBox(*read))
            read.reset(); // the load did not take it either
        const std::optional<Settings::Unread<QDate>> none;
        // Only dtDate has such a record; for any other date field an unreadable text never holds.
        return holds(read, s.**date, *date == &Settings::dtDate ? s.dtDateUnread : none, text);
    }
    if (const auto* time = std::get_if<QTime Settings::*>(&key.target)) {
        std::optional<QTime> read = platform::readStoredTime(text);
        if (read)
            read = toTheSecond(*read);
        const std::optional<Settings::Unread<QTime>> none;
        // Only dtTime has a record; both the field and the read time are cut to the second before
        // comparing.
        return holds(read, toTheSecond(s.**time), *time == &Settings::dtTime ? s.dtTimeUnread : none, text);
    }
    // Keys that are neither dates nor times always give false.
    return false;
}

bool outsideDateBox(const QString& text)
{
    const std::optional<QDate> read = platform::readStoredDate(text);
    // An unreadable text gives false: it is no date at all.
    return read && !inDateBox(*read);
}

QString trimBlanks(const QString& text)
{
    // Unlike withoutBlanks, tabs stay: "\t5 " gives "\t5".
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}
