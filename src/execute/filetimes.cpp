/*
 * Reads a file's three stamps, changes its accessed and modified ones relative to an open folder,
 * and works out wanted attribute bits. setFileDatesAt reads the entry once and records its old
 * stamps in `old`, both as texts and as exact values. It then turns every text into a whole-second
 * stamp and writes only the stamps that differ. Finally it reads the entry again and checks each
 * written stamp against the file system's time step with keptAsAsked. The creation time is never
 * written; a differing one is only reported as refused.
 */
#include "execute/filetimes.h"
#include "platform/system/datetext.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"

#include <optional>
#include <QFile>

using platform::attr::Archive;
using platform::attr::Hidden;
using platform::attr::ReadOnly;
using platform::attr::System;

bool getFileDates(const QString& path, FileStamps& stamps)
{
    const auto info = platform::entryInfo(path);
    if (!info || info->isDir)
        return false;
    stamps.created = platform::createdTime(*info);
    stamps.accessed = platform::toDateTime(info->accessed);
    stamps.modified = platform::toDateTime(info->modified);
    return true;
}

namespace {

QDate parseDate(const QString& text)
{
    if (auto d = platform::parseDateText(text))
        return *d;
    // A text that does not parse throws the type-mismatch failure. setFileDatesAt lets it pass
    // out, and since all three conversions run before the write, nothing on disk has changed by
    // then.
    throw platform::makeFailure(platform::failures::TypeMismatch);
}

QTime parseTime(const QString& text)
{
    if (auto t = platform::parseTimeText(text))
        return *t;
    throw platform::makeFailure(platform::failures::TypeMismatch);
}

// The new stamp from the texts, whole seconds; nullopt when both are empty.
std::optional<QDateTime> newStamp(const QDateTime& old, const QString& dateText, const QString& timeText)
{
    if (dateText.isEmpty() && timeText.isEmpty())
        return std::nullopt;
    const QDate d = dateText.isEmpty() ? old.date() : parseDate(dateText);
    QTime t = timeText.isEmpty() ? old.time() : parseTime(timeText);
    // Drops the milliseconds so the new stamp is a whole second: an old 10:15:30.750 given only a
    // new date becomes 10:15:30.
    t = QTime(t.hour(), t.minute(), t.second());
    return QDateTime(d, t);
}

qint64 wholeSeconds(const QDateTime& t)
{
    return t.toSecsSinceEpoch();
}

} // namespace

SetDatesResult setFileDatesAt(int dirFd, const QString& name, const QString& createdDate, const QString& createdTime,
                              const QString& accessedDate, const QString& accessedTime, const QString& modifiedDate,
                              const QString& modifiedTime, OldFileDates& old, const FileTimesWriter& write)
{
    SetDatesResult result;
    const QByteArray entry = QFile::encodeName(name);
    const auto info = platform::entryInfoNative(entry, dirFd);
    if (!info || info->isDir)
        return result;
    const FileStamps stamps{platform::createdTime(*info), platform::toDateTime(info->accessed),
                            platform::toDateTime(info->modified)};
    old.accessedStamp = info->accessed;
    old.modifiedStamp = info->modified;
    old.bornStamp = info->born;
    old.hasBirthTime = info->hasBirthTime;
    old.createdDate = platform::dateText(stamps.created.date());
    old.createdTime = platform::timeText(stamps.created.time());
    old.accessedDate = platform::dateText(stamps.accessed.date());
    old.accessedTime = platform::timeText(stamps.accessed.time());
    old.modifiedDate = platform::dateText(stamps.modified.date());
    old.modifiedTime = platform::timeText(stamps.modified.time());

    // Every text is converted before anything changes on disk.
    const auto created = newStamp(stamps.created, createdDate, createdTime);
    const auto accessed = newStamp(stamps.accessed, accessedDate, accessedTime);
    const auto modified = newStamp(stamps.modified, modifiedDate, modifiedTime);

    const auto differs = [](const std::optional<QDateTime>& wanted, const QDateTime& was) {
        // Compared in whole seconds, so an old 12:00:00.4 and a wanted 12:00:00 are no change, and
        // that stamp keeps its nanoseconds.
        return wanted && wholeSeconds(*wanted) != wholeSeconds(was);
    };
    result.changes = {differs(created, stamps.created), differs(accessed, stamps.accessed),
                      differs(modified, stamps.modified)};
    // Any differing creation time is refused, since only accessed and modified are passed to the
    // writer below.
    result.createdRefused = result.changes[0];
    // With neither accessed nor modified differing, nothing is written and the result is ok, even
    // when createdRefused is set.
    if (!result.changes[1] && !result.changes[2]) {
        result.ok = true;
        return result;
    }
    const auto stamp = [](bool change, const std::optional<QDateTime>& t) {
        return change ? std::optional<timespec>(platform::toTimespec(*t)) : std::nullopt;
    };
    result.asked = {created.value_or(QDateTime()), accessed.value_or(QDateTime()), modified.value_or(QDateTime())};
    try {
        const std::optional<timespec> a = stamp(result.changes[1], accessed);
        const std::optional<timespec> m = stamp(result.changes[2], modified);
        if (write)
            write(dirFd, entry, a, m);
        else
            platform::setFileTimesAt(dirFd, entry, a, m);
        result.ok = true;
        result.anyWritten = true;
    } catch (const platform::Failure&) {
        // A failed write leaves anyWritten and readBack false; the old stamps are already in
        // `old`.
        result.ok = false;
        return result;
    }
    const auto after = platform::entryInfoNative(entry, dirFd);
    result.readBack = after && !after->isDir;
    if (!result.readBack) {
        // The entry is gone or is now a directory, so each stamp asked for counts as not kept.
        result.notKept = {false, result.changes[1], result.changes[2]};
        return result;
    }
    result.after = {platform::createdTime(*after), platform::toDateTime(after->accessed),
                    platform::toDateTime(after->modified)};
    const platform::TimeSteps steps = platform::timeStepsAt(dirFd);
    // `accessed` is dereferenced only after changes[1] is found true, which differs() allows only
    // when it holds a value; the same holds for `modified` below.
    result.notKept[1] = result.changes[1] && !keptAsAsked(after->accessed, wholeSeconds(*accessed), steps.accessed);
    result.notKept[2] = result.changes[2] && !keptAsAsked(after->modified, wholeSeconds(*modified), steps.modified);
    return result;
}

bool keptAsAsked(const timespec& kept, qint64 askedSeconds, qint64 stepSeconds)
{
    const qint64 off = qint64(kept.tv_sec) - askedSeconds;
    // An open interval. With a step of 1 the kept seconds must equal the asked ones. With a step
    // of 2, a kept 100 for an asked 101 passes (off -1), but 99 (off -2) does not.
    return off > -stepSeconds && off < stepSeconds;
}

int wantedAttributes(int oldAttributes, int boxR, int boxH, int boxS, int boxA)
{
    int value = 0;
    const std::pair<int, int> boxes[] = {{ReadOnly, boxR}, {Hidden, boxH}, {System, boxS}, {Archive, boxA}};
    for (const auto& [bit, box] : boxes) {
        // With boxes R=2, H=0, S=1 and an old value of ReadOnly|Hidden, the result holds ReadOnly
        // and System but not Hidden.
        if (box == 2)
            value |= oldAttributes & bit;
        else if (box == 1)
            value |= bit;
    }
    return value;
}
