#pragma once
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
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

// The steps, in seconds, in which the file system holding the open directory
// `dirFd` keeps its entries' accessed and modified times: 1 where it keeps
// whole seconds or finer. FAT keeps modified times in steps of 2 s and
// accessed ones as days, exFAT its accessed times in steps of 2 s.
struct TimeSteps {
    qint64 accessed = 1;
    qint64 modified = 1;
};
TimeSteps timeStepsAt(int dirFd);
// Sets the accessed and/or modified time, with nanoseconds, of the entry
// `name` of the open directory `dirFd`; a missing value is kept. Neither the
// entry nor a level above it is reached through a link.
void setFileTimesAt(int dirFd, const QByteArray& name, const std::optional<timespec>& accessed,
                    const std::optional<timespec>& modified);

// Changes below a folder a command acts in, made through that folder held
// open and never by a full path, which another user could lead elsewhere:
// every rename of the entries the lists show, and every folder made or
// removed among them, goes through one.
//
// renameNoReplace renames without ever replacing an existing entry. An
// existing target is failure 58; a case-only change of one entry is allowed.
// `from` and `to` are relative to the folder `dir`: no level of either below
// it is entered when it is a symbolic link, wherever the link points (the
// rename fails instead), and neither may be empty or hold NUL characters, "."
// or "..". makeDirectory makes the directory `relative` below `dir` (an
// existing entry is failure 58), removeDirectory removes the empty one there,
// and entryInfoBelow looks at the entry there (a level that is a link gives
// nothing; the entry itself is never followed), their levels reached as above.
//
// A run renames thousands of entries of one folder and opens it once, not
// once per entry. A call for another folder closes the held one and opens that
// instead. Renames below the held folder never move it; renaming it or a
// level above it takes a call for its parent, which switches the held folder
// first.
//
// A command acts only in the folders it listed: expect() names the directory
// that the calls for a path must find there (its identity as the listing read
// it), and every folder expected during the command is remembered. The path
// is opened again and the directory found compared with the one expected
// there; another one (a link or a folder put in its place since) is refused,
// with failure 75, and stays refused for the rest of the command (replaced()),
// so nothing is done in what took its place. The descriptor held is the
// directory compared, so a swap after the check changes nothing either. Once
// anything is expected, a call for a folder that never was is refused with
// failure 75 as well: a path the command did not name is not acted on.
class BaseDirectory {
public:
    BaseDirectory() = default;
    ~BaseDirectory();
    BaseDirectory(const BaseDirectory&) = delete;
    BaseDirectory& operator=(const BaseDirectory&) = delete;
    // The directory the calls for `dir` must find from now on, until another
    // expect() for `dir` or close(). Nothing: a folder whose identity was not
    // recorded, taken as the directory the first call finds there and held to
    // that one for the rest of the command.
    void expect(const QString& dir, const std::optional<FileId>& id);
    // Whether `dir` was refused as no longer the directory expected there.
    bool replaced(const QString& dir) const { return replaced_.contains(dir); }
    void renameNoReplace(const QString& dir, const QString& from, const QString& to);
    void makeDirectory(const QString& dir, const QString& relative);
    std::optional<EntryInfo> entryInfoBelow(const QString& dir, const QString& relative);
    void removeDirectory(const QString& dir, const QString& relative);
    // The open directory `dir` itself, checked as above, for calls relative to
    // it (attributes, times); valid until the next call for another directory.
    int descriptor(const QString& dir);
    // Which directory the held descriptor is: the folder of the last call that
    // reached its directory.
    FileId heldId() const { return held_; }
    // Ends the command: the held directory, the expectations and the refusals go.
    void close();

private:
    int open(const QString& dir);
    void release();
    QString path_;
    int fd_ = -1;
    FileId held_;
    // Each folder expected during the command, by its path.
    QHash<QString, std::optional<FileId>> expected_;
    QSet<QString> replaced_;
};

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
// The calls below act on the entry `name` of the open directory `dirFd`:
// every look and change is made relative to that directory, and neither the
// entry nor a level above it is reached through a link.
// The attribute bits, as getAttributes gives them.
int attributesOfEntry(int dirFd, const QByteArray& name);
// Writes exactly the R/H/S/A bits of `attributes`; other bits are untouched.
// A symbolic link cannot be write protected (failure 70). Returns the extended
// attribute as it was before (not recorded for a link, which has none).
StoredDosAttrib setAttributesAt(int dirFd, const QByteArray& name, int attributes);
// The Undo of setAttributesAt: the write permission as `attributes` says, and
// the extended attribute exactly as `before` recorded it (removed when the
// entry had none); with nothing recorded, setAttributesAt.
void restoreAttributesAt(int dirFd, const QByteArray& name, int attributes, const StoredDosAttrib& before);
// "[RHSA]" with "-" for every clear bit.
QString attributeText(int attributes);

} // namespace platform
