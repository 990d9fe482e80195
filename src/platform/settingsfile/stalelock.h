#pragma once
#include <QString>

#include <functional>
#include <optional>

// Lock files as QLockFile makes and judges them, so that this program's runs
// and QSettings in other programs exclude each other.
//
// What QLockFile does, as running it shows (test_settingsstore.cpp holds ours
// against it): it makes the file only where none is, takes an flock on it
// just after, and only then writes its holder into it (also where that
// flock failed), one a line: the pid, the file name of the executable the
// process runs as a judge finds it for that pid when the lock is taken (the
// end of the path that /proc/<pid>/exe leads to, one " (deleted)" after it
// dropped, such as "vexorren": not the application's name, nor the path or
// name it was started by, nor the kernel's 15-letter process name; empty
// where the system has no /proc), the computer's host name, then the
// machine's and the boot's ids. It judges a lock file that another made
// by the holder it names, read without a flock. A holder on another
// computer is not judged by its pid. On this computer (the host named is
// ours, or none is named) the holder holds the lock only while its pid lives
// and runs an executable of exactly the file name on line 2 (a line end of
// "\r\n" reads as one of "\n"; nothing else is trimmed). Where that
// executable was removed or replaced since it started (a package upgrade),
// /proc shows its path with " (deleted)" after it: one such end is dropped
// before the file name is compared. A pid that runs another program (one the
// system gave anew after a crash), one whose executable cannot be looked at
// in /proc (a process of another user, for a judge that is not root), or a
// file naming no program, has no holder: the lock is taken over at once.
// Where the system has no /proc at all (no /proc/version: a chroot, a
// container), a live pid holds the lock whatever the file names. A judge
// takes a lock over only under its own flock on the file, and takes that
// flock only once it has read the file (ours too, or, for the 30-second rule
// of LockFile, found it untouched that long, or found that its owner may not
// read it, which no holder of ours makes so): a holder between making its
// file and flocking it is never kept from its flock. A judge that takes a
// file over removes it before it lets its flock go, so a flock taken after
// it is on no lock file: our holder, once flocked, checks that its file is
// still the one of its name. A live holder keeps its flock: that, not the
// name, keeps a live holder's lock, whatever the judge can read of it.
//
// QLockFile takes over a lock only where it may open the file for writing; a
// file made read-only, or left by root's run in the user's folder, would stop
// every later save. Such a file is removed here where its folder allows
// (unlink needs no permission on the file itself).
//
// Each function here reaches the lock file's folder as ownfiles.h does and
// makes, opens, judges and removes the file, and looks at it and at that
// folder for the texts below, relative to that held folder: as root, through
// no link another user may change, and a lock file that is such a link is
// never read.
namespace platform {

// The most of a lock file that is read. A holder names itself in some
// hundred bytes; a longer file names no holder, and is never read whole, so
// a file of a GB costs a round of the wait no more than a small one.
inline constexpr qint64 maxLockFileSize = 4096;

// The holder a lock file names, as QLockFile writes it: the pid, the file
// name of the executable it runs and the computer's host name, one a line
// (lines after them, such as QLockFile's machine and boot ids, are not
// needed here).
struct LockInfo {
    qint64 pid = 0;
    // Line 2 as QLockFile compares it: its "\r" before the line end dropped,
    // nothing else.
    QString program;
    // Empty where the file names no computer. Such a lock is this
    // computer's: QLockFile writes what QSysInfo::machineHostName() gives,
    // which is empty where no host name is set, and takes such a lock for a
    // local one too. So its holder is looked for among this computer's
    // processes, by the stale-lock rules here and by the store's wait.
    QString host;
    bool onThisComputer() const;
    // Whether the holder holds the lock as QLockFile judges it (see above):
    // on this computer, its pid lives and runs `program`, or lives where the
    // system has no /proc.
    bool holderRuns() const;
};

// The holder the lock file names; nullopt where it names none: no file, one
// that is not a regular file (never opened so that it blocks), one that
// cannot be read (as root also a link that ownfiles.h does not follow), one
// longer than maxLockFileSize (of which no more than that is read), or one
// whose first line is not a pid above 0.
std::optional<LockInfo> readLockInfo(const QString& lockName);

// A lock as QLockFile makes it (see above): a file of the holder's own made
// only where none is (0666 less the umask), by an exclusive create in the
// held folder that follows no link, flocked at once, then, where it is still
// the file of its name, naming the holder as QLockFile names it (pid, the
// executable's file name, host name, machine and boot ids); it goes when
// this object does. Unlike QLockFile, it reads another's lock file no
// further than maxLockFileSize.
// Like QLockFile's default, a lock file that nobody holds an flock on and
// that was not touched for 30 seconds is taken over where it may be opened
// for writing (a link in its place never is); a holder that has ended, or
// whose pid runs another program, is left to removeEndedLock.
class LockFile {
public:
    // `beforeFlock`, for tests, runs between the making of the file and its
    // flock: the moment in which another's judge may meet it.
    explicit LockFile(const QString& name, std::function<void()> beforeFlock = {});
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    enum class Outcome {
        Taken,  // the lock is ours
        Held,   // another lock file is there
        Unmade, // no lock file could be made for another cause
    };
    // Tries for up to `ms` milliseconds. Held also where the file made was
    // taken over before it was flocked: it is another's, or none.
    Outcome tryLock(int ms);

private:
    Outcome tryOnce();
    bool takeOverUntouched();
    void removeOwn(int fd);

    QByteArray name_;     // in folder_
    int folder_ = -1;     // the held folder, -1 where it could not be reached
    int folderError_ = 0; // why not
    int fd_ = -1;
    std::function<void()> beforeFlock_;
};

// Whether the process `pid` on this computer runs (also one of another user).
bool processLives(qint64 pid);

// Whether the lock file was left by a program that has ended: no program
// holds a lock on it, and it names a holder on this computer that does not
// run (its pid is gone, or runs another program: see LockInfo::holderRuns),
// or it cannot be read at all and belongs to this user (no holder of ours
// made it so: QLockFile makes its file readable to its owner). The file is
// read without a flock; only one that names such a holder is flocked, for a
// moment, to learn whether a program holds it. One this user may not read
// is made readable to its owner for that moment (through the entry held)
// and flocked; it gets its mode back.
bool lockHolderEnded(const QString& lockName);

// Removes the lock file when lockHolderEnded says so, under the flock taken
// to judge it (a file that could be read is read again under it), so that
// none takes it over meanwhile; true when it was removed. `beforeRemoval`,
// for tests, runs under that flock just before the removal.
bool removeEndedLock(const QString& lockName, const std::function<void()>& beforeRemoval = {});

// Why a lock file left by a program that has ended stays: whose it is, its
// mode, and what of its folder stops the removal, e.g. "it belongs to root
// (mode 0644) and the folder /home/me/.config/Taborin may not be written".
QString whyLockStays(const QString& lockName);

// Why a lock file that names no holder could not be read, e.g. "it belongs to
// root (mode 0600) and may not be read", or the link a run as root does not
// follow; empty when it may be read.
QString whyLockUnread(const QString& lockName);

} // namespace platform
