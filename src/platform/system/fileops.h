#pragma once
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

// File-system queries and changes. Changes throw platform::Failure with the
// program's failure numbers; queries answer neutrally.
namespace platform {

// Attribute bits as the program counts them.
namespace attr {
inline constexpr int ReadOnly = 1;
inline constexpr int Hidden = 2;
inline constexpr int System = 4;
inline constexpr int Directory = 16;
inline constexpr int Archive = 32;
inline constexpr int Changeable = ReadOnly | Hidden | System | Archive;
} // namespace attr

// Which file or directory an entry is, wherever a path to it leads: its
// device and inode. A directory has one name only, so a folder found with the
// same identity is the very folder, even where it was renamed meanwhile.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

struct EntryInfo {
    FileId id;
    bool isDir = false;
    bool isSymlink = false;
    bool isRegular = false;
    qint64 size = 0;
    unsigned mode = 0;
    timespec modified{};
    timespec accessed{};
    timespec born{};
    bool hasBirthTime = false;
};

// lstat-like: a symbolic link is an entry of its own, never followed.
std::optional<EntryInfo> entryInfo(const QString& path);
// The same for a path given as its bytes on disk (a name that is not valid
// UTF-8, or a walk that holds the bytes already); errno tells why it failed.
// With an open directory's descriptor, the path is relative to that directory.
std::optional<EntryInfo> entryInfoNative(const QByteArray& nativePath, int dirFd = AT_FDCWD);
// Masks without the directory bit mean "exists and is not a directory";
// masks with it mean "exists".
bool entryExists(const QString& path, int attributeMask);
bool isDirectory(const QString& path);
// 64-bit size of a file; 0 when it cannot be read.
qint64 fileSize(const QString& path);

// The identity of what the open descriptor `fd` refers to; nothing when it cannot be asked.
std::optional<FileId> fileIdOf(int fd);

QDateTime toDateTime(const timespec& ts);
timespec toTimespec(const QDateTime& when);
// The creation time shown for an entry: its birth time, else its modified time.
QDateTime createdTime(const EntryInfo& info);

// Sets the accessed and/or modified time with nanoseconds; a missing value is kept.
void setFileTimes(const QString& path, const std::optional<timespec>& accessed,
                  const std::optional<timespec>& modified);
// The steps, in seconds, in which the file system holding the entry `path` keeps the
// accessed and modified times: 1 where it keeps whole seconds or finer. FAT
// keeps modified times in steps of 2 s and accessed ones as days, exFAT its
// accessed times in steps of 2 s.
struct TimeSteps {
    qint64 accessed = 1;
    qint64 modified = 1;
};
TimeSteps timeSteps(const QString& path);
// The same for the entries of the open directory `dirFd`.
TimeSteps timeStepsAt(int dirFd);
// setFileTimes for the entry `name` of the open directory `dirFd`: neither it
// nor a level above it is reached through a link.
void setFileTimesAt(int dirFd, const QByteArray& name, const std::optional<timespec>& accessed,
                    const std::optional<timespec>& modified);

// Renames without ever replacing an existing entry. An existing target is
// failure 58; a case-only change of one entry is allowed. Refuses an empty
// name, NUL characters and "." or ".." components of the target.
void renameNoReplace(const QString& from, const QString& to);
// The same for `from` and `to` given relative to the directory `dir`: no level
// of either below `dir` is entered when it is a symbolic link, wherever the
// link points (the rename fails instead), and neither may hold "." or "..".
void renameNoReplace(const QString& dir, const QString& from, const QString& to);
// Creates one directory; an existing entry is failure 58.
void makeDirectory(const QString& path);
// Creates the directory `relative` below `dir`, its levels reached as above.
void makeDirectory(const QString& dir, const QString& relative);
// The entry `relative` below `dir`, its levels reached as above (a level that
// is a link gives nothing); the entry itself is never followed.
std::optional<EntryInfo> entryInfoBelow(const QString& dir, const QString& relative);
// The three calls above with their base directory held open: a run renames
// thousands of entries of one directory and opens it once, not once per entry.
// A call for another directory closes the held one and opens that instead.
// Renames below the held directory never move it; renaming it or a level above
// it takes a call for its parent, which switches the held directory first.
//
// A run acts only in the folders it listed: expect() names the directory that
// the calls for a path must find there (its identity as the listing read it).
// The path is opened again and the directory found compared with it; another
// one (a link or a folder put in its place since) is refused, with failure 75,
// and stays refused for the rest of the command (replaced()), so nothing is
// done in what took its place. The descriptor held is the directory compared,
// so a swap after the check changes nothing either.
class BaseDirectory {
public:
    BaseDirectory() = default;
    ~BaseDirectory();
    BaseDirectory(const BaseDirectory&) = delete;
    BaseDirectory& operator=(const BaseDirectory&) = delete;
    // The directory the calls for `dir` must find from now on; nothing: any
    // (a path that was never listed). Holds until another expect().
    void expect(const QString& dir, const std::optional<FileId>& id);
    // Whether `dir` was refused as no longer the directory expected there.
    bool replaced(const QString& dir) const { return replaced_.contains(dir); }
    void renameNoReplace(const QString& dir, const QString& from, const QString& to);
    void makeDirectory(const QString& dir, const QString& relative);
    std::optional<EntryInfo> entryInfoBelow(const QString& dir, const QString& relative);
    // Removes the empty directory `relative` below `dir`, its levels reached as above.
    void removeDirectory(const QString& dir, const QString& relative);
    // The open directory `dir` itself, checked as above, for calls relative to
    // it (attributes, times); valid until the next call for another directory.
    int descriptor(const QString& dir);
    // Which directory the held descriptor is: the folder of the last call that
    // reached its directory.
    FileId heldId() const { return held_; }
    // Ends the command: the held directory, the expectation and the refusals go.
    void close();

private:
    int open(const QString& dir);
    void release();
    QString path_;
    int fd_ = -1;
    FileId held_;
    QString expectedDir_;
    std::optional<FileId> expected_;
    QSet<QString> replaced_;
};
// Removes an empty directory.
void removeDirectory(const QString& path);

// R/H/S/A/D bits of an entry (see DESIGN: read-only of a file is "no write
// permission for anyone", hidden is a dot-name or the stored DOS bit, system and
// archive live in the user.DOSATTRIB extended attribute).
int getAttributes(const QString& path);
// The same bits from an entry's bytes on disk and its information, without a second lstat.
int attributesNative(const QByteArray& nativePath, const EntryInfo& info);
// The same for the entry `name` of the open directory `dirFd`: read relative
// to that directory on every kernel (through /proc, or the entry opened
// without following it, where the kernel has no getxattrat), never by a path.
int attributesAt(int dirFd, const QByteArray& name, const EntryInfo& info);
// The user.DOSATTRIB extended attribute of an entry as it was before a change,
// so that an Undo puts back what was there: nothing, or the very bytes (other
// programs keep more than the bits in it).
struct StoredDosAttrib {
    bool recorded = false;           // false: not known, an Undo writes the bits
    std::optional<QByteArray> value; // nullopt: the entry had none
};
// Writes exactly the R/H/S/A bits of `attributes`; other bits are untouched.
// A symbolic link cannot be write protected (failure 70). Returns the extended
// attribute as it was before (not recorded for a link, which has none).
StoredDosAttrib setAttributes(const QString& path, int attributes);
// The Undo of setAttributes: the write permission as `attributes` says, and
// the extended attribute exactly as `before` recorded it (removed when the
// entry had none); with nothing recorded, setAttributes.
void restoreAttributes(const QString& path, int attributes, const StoredDosAttrib& before);
// The calls above for the entry `name` of the open directory `dirFd`: every
// look and change is made relative to that directory, and neither the entry
// nor a level above it is reached through a link.
int attributesOfEntry(int dirFd, const QByteArray& name);
StoredDosAttrib setAttributesAt(int dirFd, const QByteArray& name, int attributes);
void restoreAttributesAt(int dirFd, const QByteArray& name, int attributes, const StoredDosAttrib& before);
// "[RHSA]" with "-" for every clear bit.
QString attributeText(int attributes);

} // namespace platform
