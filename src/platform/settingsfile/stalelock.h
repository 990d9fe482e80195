#pragma once
#include <QString>

#include <optional>

// Lock files as QLockFile makes them: the holder names its process, program
// and computer in the file, and keeps a flock on it for as long as it holds
// the lock. QLockFile takes over the lock of a holder that has ended only where
// it may open the file for writing; a file made read-only, or left by root's
// run in the user's folder, would stop every later save. Such a file is
// removed here, where its folder allows (unlink needs no permission on the
// file itself).
namespace platform {

// The most of a lock file that is read. A holder names itself in some
// hundred bytes; a longer file names no holder, and is never read whole, so
// a file of a GB costs a round of the wait no more than a small one.
inline constexpr qint64 maxLockFileSize = 4096;

// The holder a lock file names, as QLockFile writes it: the pid, the
// program and the computer's host name, one a line (lines after them, such
// as QLockFile's machine and boot ids, are not needed here).
struct LockInfo {
    qint64 pid = 0;
    QString program;
    // Empty where the file names no computer. Such a lock is this
    // computer's: QLockFile writes what QSysInfo::machineHostName() gives,
    // which is empty where no host name is set, and takes such a lock for a
    // local one too. So its holder is looked for among this computer's
    // processes, by the stale-lock rules here and by the store's wait.
    QString host;
    bool onThisComputer() const;
};

// The holder the lock file names; nullopt where it names none: no file, one
// that is not a regular file (never opened so that it blocks), one that
// cannot be read, one longer than maxLockFileSize (of which no more than that
// is read), or one whose first line is not a pid above 0.
std::optional<LockInfo> readLockInfo(const QString& lockName);

// A lock as QLockFile makes it, so that this program's runs and QSettings in
// other programs exclude each other: a file of the holder's own made only
// where none is (0666 less the umask), naming the holder, with an flock on it
// while it is held; it goes when this object does. Unlike QLockFile, it reads
// another's lock file no further than maxLockFileSize. Like QLockFile's
// default, a lock file that nobody holds an flock on and that was not touched
// for 30 seconds is taken over where it may be opened for writing (a link in
// its place never is); a holder that has ended is left to removeEndedLock.
class LockFile {
public:
    explicit LockFile(const QString& name);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    enum class Outcome {
        Taken,  // the lock is ours
        Held,   // another lock file is there
        Unmade, // no lock file could be made for another cause
    };
    // Tries for up to `ms` milliseconds.
    Outcome tryLock(int ms);

private:
    Outcome tryOnce();
    bool takeOverUntouched();

    QByteArray native_;
    int fd_ = -1;
};

// Whether the process `pid` on this computer runs (also one of another user).
bool processLives(qint64 pid);

// Whether the lock file was left by a program that has ended: no program
// holds a lock on it, and it names a holder on this computer that no longer
// runs, or it cannot be read at all and belongs to this user (no holder of
// ours made it so: QLockFile makes its file readable to its owner).
bool lockHolderEnded(const QString& lockName);

// Removes the lock file when lockHolderEnded says so, keeping others from
// taking it over meanwhile; true when it was removed.
bool removeEndedLock(const QString& lockName);

// Why a lock file left by a program that has ended stays: whose it is, its
// mode, and what of its folder stops the removal, e.g. "it belongs to root
// (mode 0644) and the folder /home/me/.config/Taborin may not be written".
QString whyLockStays(const QString& lockName);

// Why a lock file that names no holder could not be read, e.g. "it belongs to
// root (mode 0600) and may not be read"; empty when it may be read.
QString whyLockUnread(const QString& lockName);

} // namespace platform
