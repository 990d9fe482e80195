#pragma once
#include <array>
#include <ctime>
#include <functional>
#include <optional>
#include <QDateTime>
#include <QString>

// The three time stamps of a file as local calendar times. The creation time is
// the birth time where the file system records one, else the modified time.
struct FileStamps {
    QDateTime created;
    QDateTime accessed;
    QDateTime modified;
};

// The old stamps as texts (short date, long time), for the log lines and the
// undo record.
struct OldFileDates {
    QString createdDate, createdTime;
    QString accessedDate, accessedTime;
    QString modifiedDate, modifiedTime;
    // The same stamps exactly as the file system keeps them, for Undo.
    timespec accessedStamp{}, modifiedStamp{}, bornStamp{};
    bool hasBirthTime = false;
};

// False when the path names no file (a directory included) or its stamps
// cannot be read.
bool getFileDates(const QString& path, FileStamps& stamps);

// Writes the accessed and modified times of the entry `name` of the open
// folder `dirFd`; a missing value is kept (platform::setFileTimesAt).
using FileTimesWriter = std::function<void(int dirFd, const QByteArray& name, const std::optional<timespec>& accessed,
                                           const std::optional<timespec>& modified)>;

// What setFileDatesAt did.
struct SetDatesResult {
    bool ok = false;             // the accessed and modified stamps asked for were written
    bool createdRefused = false; // a new creation time was asked for and cannot be set here
    bool anyWritten = false;     // at least one stamp changed on disk
    // Created, accessed, modified: a new value was asked for and differs, to
    // the second, from the old one. A value equal to the old one is no change.
    std::array<bool, 3> changes{};
    // The new value of each stamp in `changes`.
    std::array<QDateTime, 3> asked;
    // Accessed and modified: written, but the file read back holds another
    // time than asked (one outside the range its file system keeps), or could
    // not be read back.
    std::array<bool, 3> notKept{};
    bool readBack = false; // the file's stamps were read after the write, into `after`
    FileStamps after;
};

// Sets the date and/or time part of each stamp of the file `name` of the open
// folder `dirFd` from the texts; an empty text
// keeps that part. Stamps with both texts empty, or whose new value equals the
// old one to the second, are left exactly as they are (nanoseconds included).
// Linux cannot set a creation time: a requested one equal, to the second, to
// the one shown is no change; any other is refused
// while the other stamps are still written. The old stamps are left in `old`
// (unchanged when the file cannot be read). A text that does not convert
// throws platform::Failure 13 before anything changes. Mode bits are never touched.
// The stamps written are read back: a file system keeps only a range of
// times and puts its nearest one in place of any other. Every look and change
// is made relative to the folder, never through a link. `write` writes the
// stamps (platform::setFileTimesAt when empty).
SetDatesResult setFileDatesAt(int dirFd, const QString& name, const QString& createdDate, const QString& createdTime,
                              const QString& accessedDate, const QString& accessedTime, const QString& modifiedDate,
                              const QString& modifiedTime, OldFileDates& old, const FileTimesWriter& write = {});

// Whether a stamp read back is the whole second asked for, as closely as the
// file system keeps times: within its step (platform::TimeSteps), which is one
// second on most file systems. The fraction of a second is not looked at: a
// new value is a whole second.
bool keptAsAsked(const timespec& kept, qint64 askedSeconds, qint64 stepSeconds);

// The attribute value a change asks for: for each of R, H, S and A, box value 2
// keeps the old bit, 1 sets it, anything else clears it.
int wantedAttributes(int oldAttributes, int boxR, int boxH, int boxS, int boxA);
