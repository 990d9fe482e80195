/*
 * Counts the files, directories and bytes of a directory tree, both for its first level and for
 * the whole tree, and stores them in a DirInfo. The top directory is held open as an O_PATH
 * descriptor, and each queued subdirectory is reached from it one level at a time with O_NOFOLLOW,
 * breadth-first, so symlinks are never followed. Directories are queued only once per device and
 * inode. Errors are thrown as platform::Failure; walkDirectory catches them, marks the result
 * failed and logs it. A repeated call for the same path returns the stored result without walking
 * again, and the yield callback runs after each entry and after each listed directory.
 */
#include "mediainfo/dirinfo.h"
#include "platform/system/failure.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using DirId = std::pair<dev_t, ino_t>;

// An empty dirPath stands for the top itself: "" plus "a" gives "a", and "a" plus "b" gives "a/b".
QByteArray childPath(const QByteArray& dirPath, const char* name)
{
    return dirPath.isEmpty() ? QByteArray(name) : dirPath + '/' + name;
}

// info and yield are references, so both must outlive the Walk.
struct Walk {
    DirInfo& info;
    const std::function<void()>& yield;
    int topFd = -1;                 // the directory counted, held open
    std::deque<QByteArray> pending; // paths below it still to list, breadth-first ("" is itself)
    // Device and inode pairs of directories already queued, so a directory reached twice is listed
    // only once.
    std::set<DirId> visited;

    ~Walk()
    {
        if (topFd >= 0)
            ::close(topFd);
    }

    void served() const
    {
        if (yield)
            yield();
    }

    void countEntry(int dirFd, const QByteArray& dirPath, const char* name, bool top)
    {
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW stats a link itself: a symlink is not a directory, so it is counted
        // as a file with the link's own size.
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            throw platform::failureFromErrno(errno);
        // Every directory entry is counted, even one already visited; only the queueing is
        // deduplicated.
        if (S_ISDIR(st.st_mode)) {
            ++info.treeDirs;
            if (top)
                ++info.topDirs;
            if (visited.insert({st.st_dev, st.st_ino}).second)
                pending.push_back(childPath(dirPath, name));
            return;
        }
        // Anything that is not a directory, including symlinks and special files, counts as a
        // file.
        ++info.treeFiles;
        info.treeBytes += st.st_size;
        if (top) {
            ++info.topFiles;
            info.topBytes += st.st_size;
        }
    }

    // The directory `relative` below the top, entered one level at a time
    // from the top held open: a level swapped for a link since it was counted
    // is not entered, so the walk never leaves the tree it was given.
    int openBelow(const QByteArray& relative) const
    {
        // The top descriptor is O_PATH, which readdir cannot list, so "." is reopened read-only.
        if (relative.isEmpty())
            return ::openat(topFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Example: "a/b" opens "a" as O_PATH below topFd, then opens "b" read-only below that,
        // closing the intermediate descriptor. A level that is now a link fails because of
        // O_NOFOLLOW.
        int at = topFd;
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = relative.indexOf('/', start);
            const bool last = end < 0;
            const QByteArray level = relative.mid(start, last ? -1 : end - start);
            const int fd =
                ::openat(at, level.constData(), (last ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // errno is saved before close can overwrite it, then restored for the caller's
            // failureFromErrno.
            const int err = errno;
            // topFd is only borrowed here; the Walk destructor closes it.
            if (at != topFd)
                ::close(at);
            if (fd < 0 || last) {
                errno = err;
                return fd;
            }
            at = fd;
            start = end + 1;
        }
    }

    void listOne(const QByteArray& dirPath, bool top)
    {
        const int dirFd = openBelow(dirPath);
        if (dirFd < 0)
            throw platform::failureFromErrno(errno);
        // Once fdopendir succeeds, closedir releases dirFd; on failure the descriptor is still
        // open and is closed here.
        DIR* d = ::fdopendir(dirFd);
        if (!d) {
            const int err = errno;
            ::close(dirFd);
            throw platform::failureFromErrno(err);
        }
        // Entries are stated relative to this directory's descriptor, never by path.
        const int fd = ::dirfd(d);
        try {
            for (;;) {
                // readdir returns null both at the end and on error; resetting errno tells the two
                // apart.
                errno = 0;
                const dirent* e = ::readdir(d);
                if (!e) {
                    if (errno != 0)
                        throw platform::failureFromErrno(errno);
                    break;
                }
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    countEntry(fd, dirPath, e->d_name, top);
                served();
            }
        } catch (...) {
            ::closedir(d);
            throw;
        }
        ::closedir(d);
    }
};

} // namespace

namespace {

// The walk of the directory `name` of the folder `at` (AT_FDCWD: `name` is its path).
bool walkDirectory(int at, const QByteArray& name, const QString& dir, DirInfo& info, const ErrorSink& logError,
                   const std::function<void()>& yield)
{
    // The result is cached by path: the same dir returns the earlier outcome, failed or not,
    // without walking again.
    if (!dir.isEmpty() && dir == info.path)
        return !info.failed;
    info = DirInfo{};
    struct stat st {};
    // An empty path or name, a failed stat or a non-directory returns false without logging;
    // info.path stays empty, so the next call tries again.
    if (dir.isEmpty() || name.isEmpty() || ::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode))
        return false;
    // The path is set before the walk, so a failure is also remembered for this path.
    info.path = dir;
    Walk walk{info, yield, -1, {}, {}};
    try {
        walk.topFd = ::openat(at, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (walk.topFd < 0 || ::fstat(walk.topFd, &st) != 0)
            throw platform::failureFromErrno(errno);
        // The top is marked as visited, so an entry leading back to it is not queued again.
        walk.visited.insert({st.st_dev, st.st_ino});
        walk.pending.push_back(QByteArray());
        // Only the first listing, the top itself ("" in the queue), adds to the top counts.
        bool top = true;
        while (!walk.pending.empty()) {
            const QByteArray current = std::move(walk.pending.front());
            walk.pending.pop_front();
            walk.listOne(current, top);
            top = false;
            walk.served();
        }
        return true;
    } catch (const platform::Failure& failure) {
        // The partial counts must never pass for a valid count of this path.
        info.failed = true;
        // The message is the failure's error text, followed by "getDirInfo: DIR=" and the path.
        if (logError)
            logError(failure.errorText() + QStringLiteral("getDirInfo: DIR=") + dir);
        return false;
    }
}

} // namespace

bool getDirInfo(const QString& dir, DirInfo& info, const ErrorSink& logError, const std::function<void()>& yield)
{
    // With AT_FDCWD, a relative dir resolves against the current working directory.
    return walkDirectory(AT_FDCWD, QFile::encodeName(dir), dir, info, logError, yield);
}

bool getDirInfoAt(int folder, const QString& dir, DirInfo& info, const ErrorSink& logError,
                  const std::function<void()>& yield)
{
    const QByteArray native = QFile::encodeName(dir);
    // Keeps the last path component: "/x/y" gives "y", and a path without "/" is kept whole
    // because lastIndexOf returns -1. A trailing "/" gives an empty name, which walkDirectory
    // rejects.
    const QByteArray name = native.mid(native.lastIndexOf('/') + 1);
    // A negative folder descriptor, "." or ".." resets info and fails without logging.
    if (folder < 0 || name == "." || name == "..") {
        info = DirInfo{};
        return false;
    }
    return walkDirectory(folder, name, dir, info, logError, yield);
}
