#pragma once
#include <QString>

// Lock files as QLockFile makes them: the holder names its process, program
// and computer in the file, and keeps a flock on it for as long as it holds
// the lock. QLockFile takes over the lock of a holder that has ended only where
// it may open the file for writing; a file made read-only, or left by root's
// run in the user's folder, would stop every later save. Such a file is
// removed here, where its folder allows (unlink needs no permission on the
// file itself).
namespace platform {

// Whether the process `pid` on this computer runs (also one of another user).
bool processLives(qint64 pid);

// A lock file names its holder's computer by host name, and one that names
// none is this computer's: QLockFile writes what QSysInfo::machineHostName()
// gives, which is empty where no host name is set, and takes such a lock for
// a local one too. So its holder is looked for among this computer's
// processes, here and in the store's wait for the lock (settingsstore.cpp).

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
