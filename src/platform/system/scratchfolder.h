#pragma once
#include "platform/system/signalhold.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

struct stat;

namespace platform {

// A folder for the effective user alone: a directory of theirs with mode 0700,
// `st` from lstat or fstat, so a link to one is none. What a scratch folder is
// once made, and a runtime folder that QtRuntimeFolder leaves to Qt as it is.
bool isPrivateFolder(const struct stat& st);

// A folder of our own for files that must exist only for a moment (QSettings
// reads and writes files, never bytes in memory): made with a name nobody can
// guess and a mode only its owner may enter, in the first of the candidates
// where one can be made, and removed with everything in it when this object
// goes. While it exists the signals that end the program are held back
// (SignalHold), so a signal never leaves the folder behind: once it is gone,
// the first one noted is raised again and handled as it would have been. One
// scratch folder at a time, made and removed by one thread.
//
// The machine may be shared and the program may run as root with a user's
// environment ($TMPDIR kept by sudo -E or su), so a candidate is taken only
// where no other user can touch the path: the folder and every level above it
// (links resolved) must belong to the user (the effective uid) or root and be
// writable by nobody else, or have the sticky bit. Anyone who may write a
// level without the sticky bit may rename what is below it and put a folder
// of their own in our folder's place; a sticky level keeps the entries that
// belong to us or root where they are. Because of that, once made and checked
// (a directory of ours, mode 0700, held open) the folder's path can name
// nothing but our folder for as long as it lives, and QSettings may open,
// write and chmod its files by path: no other user can ever reach them.
//
// A run that is killed leaves its folder behind. Its name holds the pid of
// the run that made it, and the run holds an flock on it while it lives: the
// first time a process looks at a candidate, it removes the folders there of
// runs that have ended (see removeLeftovers).
class ScratchFolder {
public:
    explicit ScratchFolder(const QStringList& candidates);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // False when no candidate would hold one; error() tells why.
    bool isValid() const { return !path_.isEmpty(); }
    // The errno of the last candidate tried, 0 when a folder was made;
    // EACCES for a candidate that other users may change.
    int error() const { return error_; }
    // Each candidate not taken and why, for a message: "/tmp: may not be
    // written". Each path is shown escaped and cut to a bounded length.
    const QStringList& passedOver() const { return passedOver_; }
    // The folder, with every link above it resolved.
    QString path() const { return path_; }
    // The name of a file in the folder.
    QString filePath(const QString& name) const { return path_ + u'/' + name; }

    // The temporary folder ($TMPDIR, then /tmp where it names another), then
    // `ownFolders`, then $XDG_RUNTIME_DIR: the candidates for a program, with
    // its own folders for where no temporary folder can be used.
    static QStringList defaultCandidates(const QStringList& ownFolders = {});

    // The candidate's path with its links resolved, when only the user and
    // root may change it and every level above it (see above); else empty,
    // with `error` set (EACCES for a level others may change, named in
    // `changeable` when given). As root the path as given must pass too, before
    // its links are resolved: each folder on the way one that only the user or
    // root may change, each link on it root's, so that nobody else can make the
    // path lead elsewhere while it is resolved.
    static QString safePlace(const QString& candidate, int& error, QString* changeable = nullptr);

    // Why none of the candidates holds a folder now: each one and why it was
    // passed over, joined by "; " (the first eight, each bounded); empty
    // when one does.
    static QString whyNoneFits(const QStringList& candidates);

    // Removes from each safe candidate the scratch folders of runs that have
    // ended, and only those that are certainly so: our name pattern with a
    // pid that no longer lives, a directory (not a link) of the effective
    // uid with mode 0700, whose flock can be taken (so a live run in another
    // pid namespace, whose pids are not ours, keeps its folder). Nothing they
    // hold is followed: a link in them goes, never what it names. Each
    // candidate is looked at once in a process, here or by the constructor,
    // which looks at those it tries. Only the first maxLeftoverEntries
    // entries of a candidate are looked at: a folder that others fill with
    // names costs each run no more than that.
    static void removeLeftovers(const QStringList& candidates);
    static constexpr int maxLeftoverEntries = 4096;

private:
    // Makes the folder in the safe place `place`; 0 or the errno.
    int makeIn(const QString& place);

    SignalHold signalHold_; // from before the folder is made until it is gone
    QString path_;
    int error_ = 0;
    QStringList passedOver_;
    int fd_ = -1;      // the folder, open and locked while it lives
    int placeFd_ = -1; // the place it was made in, and its name there
    QByteArray name_;
};

// While it lives, the files and folders the process makes are for their owner
// alone (umask 077). The mask is the process's, not the thread's: keep the
// scope to the few calls that make files in a scratch folder.
class OwnerOnlyFiles {
public:
    OwnerOnlyFiles();
    ~OwnerOnlyFiles();
    OwnerOnlyFiles(const OwnerOnlyFiles&) = delete;
    OwnerOnlyFiles& operator=(const OwnerOnlyFiles&) = delete;

private:
    mode_t previous_;
};

} // namespace platform
