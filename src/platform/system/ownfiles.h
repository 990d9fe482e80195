#pragma once
#include <optional>
#include <QByteArray>
#include <QString>
#include <sys/types.h>

struct stat;

// The program's own files (settings, logs, configuration lists, a saved log) may
// be links to regular files that the user set up, and are read and written
// through them. A FIFO, device, socket or directory in their place is refused
// before it is opened, so it never blocks and is never replaced.
namespace platform {

class Failure;

// Run as root, the program follows a symbolic link to write, create or read a
// file only where the link is root's and lies in a folder no other user may
// change (onlyUserOrRootMayChange): otherwise the user who may change the link
// (a run with that user's environment, sudo -E) would choose which file root
// writes, or which of root's files it reads as settings or lists. This holds
// for every level of the path, and every function here that writes, makes or
// reads something walks the path level by level from held folders and opens
// the file relative to the last of them, so a link put in place after the
// check is never followed either. Such a link fails with EACCES, and
// refusedLinkText() says which link and why. Links made by the user who runs
// the program (dotfiles) are followed as before, and a run that is not root
// follows every link as the system does.

// Why the last call here on this thread that failed with EACCES did so for a
// link ("/home/u/.config/Taborin is a symbolic link owned by user 1000; a run
// as root does not follow it"); empty for any other failure.
QString refusedLinkText(int err);
// failureFromErrno, with the refused link's text added to the description:
// refusedLinkText(err) of the last call, or one kept from an earlier call.
Failure ownFileFailure(int err);
Failure ownFileFailure(int err, const QString& link);

// A folder in which no other user may rename, replace or add entries: one of
// the effective user's or root's that nobody else may write, or one with the
// sticky bit, where nobody else may rename or remove what is not theirs.
bool onlyUserOrRootMayChange(const struct stat& folder);

// As root: why the link `link` (its own lstat), found in the open folder
// `folder`, may not be followed by the rule above ("is a symbolic link owned
// by user 1000; a run as root does not follow it"); empty when it may.
QString rootLinkRefusal(int folder, const struct stat& link);

// 0 when `nativePath` is a regular file or a link to one; ENOENT when nothing
// is there (or a dangling link); EISDIR for a directory, ENODEV for a FIFO,
// socket or device; else the errno of the query.
int ownFilePlaceError(const QByteArray& nativePath);

// Reads a whole own file of at most `maxBytes` bytes into `data`. Returns 0,
// or why it was not read: ENOENT or ENOTDIR when nothing is there, EISDIR for
// a directory, ENODEV for a FIFO, socket or device (never opened, so it never
// blocks), EFBIG when the file holds more than `maxBytes` (nothing of it is
// read), else the errno of the open or the read. `data` is empty unless 0.
int readOwnFile(const QByteArray& nativePath, qint64 maxBytes, QByteArray& data);
// The file opened for reading, when it is a regular file of at most `maxBytes`:
// the descriptor, else -1 with errno as readOwnFile gives it. Never blocks.
int openOwnFileForRead(const QByteArray& nativePath, qint64 maxBytes);

// Opens an own file for appending, created when missing (see makeOwnFolder
// for its owner); -1 with errno set when it cannot be, or when something else
// than a regular file is there (or, as root, a refused link is on the way).
int openOwnFileForAppend(const QByteArray& nativePath);

// The same for a file already checked by openOwnFileForAppend in this run (the
// activity log before a run, one line per rename): only the open itself, which
// still never blocks on a FIFO nor opens a directory.
int reopenOwnFileForAppend(const QByteArray& nativePath);

// Run as root with a user's environment (sudo -E), the program must leave the
// user's files the user's, or the user's next run could not read them: a
// rewritten file keeps its owner and group, and what is newly made in a folder
// of another user becomes that user's, with the folder's group.

// The folder that holds the entry `nativePath`, open (O_PATH) for calls
// relative to it, reached as a write reaches it (as root walked by the rule
// above, else looked up by the system); `name` gets the entry's name there,
// which is not looked at. -1 with errno where it cannot be reached (EACCES,
// with refusedLinkText(), for a link a run as root does not follow). For a
// file whose work takes several calls that must all act in one folder, such
// as a lock file that is made, judged and removed.
int openOwnFolderOf(const QByteArray& nativePath, QByteArray& name);

// The folder `nativePath` itself, open (O_PATH) to list it and act in it: as
// root reached by the walk of the rule above, so that no link another user
// may change is followed on the way, the folder's own name included (-1 with
// EACCES, and refusedLinkText() names the link); else as the system finds it.
// -1 with errno where it cannot be opened.
int openFolderWithCare(const QByteArray& nativePath);

// The folder that the absolute path `nativePath` names, written as a path
// without "." and ".." levels or doubled slashes: each ".." is the folder
// above the one before it as the system takes it, so above a link it is the
// folder above what the link names ("/a/link/.." with link -> "/x/y" is
// "/x"), written from the link's text; a link that no ".." passes keeps its
// own name. Reached one level at a time from held folders as
// openFolderWithCare reaches a folder: as root, no link another user may
// change is followed (EACCES, and refusedLinkText() names the link). 0 with
// `folder` ("/" for the root, else with no "/" at its end), or the errno of
// the level that failed (EINVAL for a relative path).
int namedFolderWithCare(const QByteArray& nativePath, QByteArray& folder);

// Removes the entry `nativePath` itself (a link goes, never what it names),
// reached as a write is: 0, or the errno of what failed (EACCES, with
// refusedLinkText(), for a level a run as root does not follow).
int removeOwnEntry(const QByteArray& nativePath);

// Makes the one folder `nativePath`, mode 0777 less the umask: 0, or the
// errno of mkdir (EEXIST when something is there). As root, a folder made in
// another user's folder becomes that user's.
int makeOwnFolder(const QByteArray& nativePath);

// Makes the folder and the missing levels above it, each as makeOwnFolder
// does: 0 when a folder is there at the end, else the errno of the level
// that failed. Where making a level failed, `unmade` (when given) names it.
int makeOwnFolders(const QString& path, QString* unmade = nullptr);

// Makes the folder a file is about to be written into, as makeOwnFolders
// does. A level that could not be made for lack of permission (or on a
// read-only file system) throws platform::Failure naming it ("Permission
// denied: the folder /home/me/.local could not be made"), so the write is
// not reported as a missing file; any other cause is left to the write.
void makeOwnFoldersToWrite(const QString& path);

// As root: 0 when no level of `nativePath` is a link that a write there must
// not follow, else EACCES (see refusedLinkText). A missing level passes. For a
// file whose writing begins with more than one call (a lock, then the file),
// so that none of them starts; each of those calls still walks the path for
// itself.
int checkWritePath(const QByteArray& nativePath);

// Replaces the content of an own file as a whole: the data goes to a temporary
// file beside it (beside the link's target, for a link), which then takes the
// file's place, so a failed write leaves the old file, or none. With
// laterThanOld the new file's modification time is made later, to the
// millisecond, than the old one's, so a reader that goes by size and time sees
// the change even within one tick of the file system's clock. The new file has
// the old one's mode, owner and group (see replaceEntry). Throws
// platform::Failure.
void replaceOwnFile(const QString& path, const QByteArray& data, bool laterThanOld = false);

// Puts a new file holding `data` in the place of the entry `nativePath`, as
// it is, a link included, which is never followed (the links of the levels
// above are, as the rule at the top allows): written beside it, then
// renamed over it. It has `mode`, else the old file's (the umask's for a new
// one), and the owner and group of the regular file there before; a user who
// may not give a file away keeps the old group where a member of it, else
// what the system gives (as cp -p does). Where there was none and this runs
// as root, it has the owner and group of its folder when another user owns
// that folder. 0, or the errno of what failed; a failed write leaves the old
// file as it was.
int replaceEntry(const QByteArray& nativePath, const QByteArray& data, std::optional<mode_t> mode = std::nullopt,
                 bool laterThanOld = false);
// The same for the entry `name` in `folder`, a folder held as openOwnFolderOf
// gives it: for a file that is read and then rewritten, so that both happen in
// the one folder the walk reached.
int replaceEntryIn(int folder, const QByteArray& name, const QByteArray& data,
                   std::optional<mode_t> mode = std::nullopt, bool laterThanOld = false);

} // namespace platform
