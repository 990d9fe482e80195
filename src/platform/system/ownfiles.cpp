#include "platform/system/ownfiles.h"
#include "platform/system/failure.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

static mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

int ownFilePlaceError(const QByteArray& nativePath)
{
    struct stat st {};
    if (::stat(nativePath.constData(), &st) != 0)
        return errno;
    if (S_ISREG(st.st_mode))
        return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
}

int openOwnFileForRead(const QByteArray& nativePath, qint64 maxBytes)
{
    // Non-blocking, and the descriptor's own type decides: a FIFO that took the
    // file's place since any earlier query is closed unread.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    else if (st.st_size > maxBytes)
        err = EFBIG;
    if (err == 0)
        return fd;
    ::close(fd);
    errno = err;
    return -1;
}

int readOwnFile(const QByteArray& nativePath, qint64 maxBytes, QByteArray& data)
{
    data.clear();
    const int place = ownFilePlaceError(nativePath);
    if (place != 0)
        return place;
    const int fd = openOwnFileForRead(nativePath, maxBytes);
    if (fd < 0)
        return errno;
    struct stat st {};
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    if (err == 0) {
        // The file may grow while it is read: it is read to its end, but never
        // past one byte more than allowed, which tells it is too big.
        data.resize(qsizetype(std::min<qint64>(st.st_size, maxBytes) + 1));
        qsizetype done = 0;
        while (err == 0 && done <= maxBytes) {
            if (done == data.size())
                data.resize(qsizetype(std::min<qint64>(2 * qint64(data.size()), maxBytes + 1)));
            const ssize_t n = ::read(fd, data.data() + done, size_t(data.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                err = errno;
            else if (n == 0)
                break;
            else
                done += n;
        }
        if (err == 0 && done > maxBytes)
            err = EFBIG;
        if (err == 0)
            data.resize(done);
        else
            data.clear();
    }
    ::close(fd);
    return err;
}

namespace {

// The folder an entry of `nativePath` is in, and the entry's name there.
QByteArray folderOf(const QByteArray& nativePath)
{
    const qsizetype slash = nativePath.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : nativePath.left(slash);
}

QByteArray nameOf(const QByteArray& nativePath)
{
    return nativePath.mid(nativePath.lastIndexOf('/') + 1);
}

// The folder of `nativePath`, held while an entry is made in it, so that its
// owner is the one of the folder the entry is in, whatever takes its path
// meanwhile. O_PATH: no permission to read the folder is needed.
class HeldFolder {
public:
    explicit HeldFolder(const QByteArray& nativePath)
        : fd_(::open(folderOf(nativePath).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~HeldFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

bool changeOwner(int fd, uid_t uid, gid_t gid)
{
    return ::fchown(fd, uid, gid) == 0;
}

// As root: the owner and group of the folder for what is made in it, when
// another user owns it.
void takeFolderOwner(int fd, int folder)
{
    if (::geteuid() != 0)
        return;
    struct stat st {};
    if (::fstat(folder, &st) == 0 && st.st_uid != 0)
        changeOwner(fd, st.st_uid, st.st_gid);
}

// Gives `fd`, a new file about to take the place of `name` in `folder`, the
// owner and group of the regular file there now, else what takeFolderOwner
// gives. A user may not give a file away, but keeps the old group where a
// member of it; what the system refuses stays as it is, as with cp -p. Called
// before the mode is set, as a change of owner may clear bits.
void giveOwnerOfPlace(int fd, int folder, const QByteArray& name)
{
    struct stat old {};
    if (::fstatat(folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode)) {
        takeFolderOwner(fd, folder);
        return;
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid))
        return;
    if (!changeOwner(fd, old.st_uid, old.st_gid) && now.st_gid != old.st_gid)
        changeOwner(fd, uid_t(-1), old.st_gid);
}

// Opens for appending; a file it has to make is made with O_EXCL, so that
// only a file made here takes its folder's owner.
int openAppending(const QByteArray& nativePath)
{
    constexpr int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    for (int round = 0; round < 3; ++round) {
        int fd = ::open(nativePath.constData(), flags);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const HeldFolder folder(nativePath);
        if (folder.fd() < 0)
            return -1;
        fd = ::openat(folder.fd(), nameOf(nativePath).constData(), flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            takeFolderOwner(fd, folder.fd());
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    // Still missing, yet something has the name: a link to a file not yet
    // there, which is made through it.
    return ::open(nativePath.constData(), flags | O_CREAT, 0666);
}

} // namespace

int openOwnFileForAppend(const QByteArray& nativePath)
{
    const int place = ownFilePlaceError(nativePath);
    if (place != 0 && place != ENOENT) {
        errno = place;
        return -1;
    }
    // Non-blocking, so a FIFO that took the file's place since the query cannot
    // hold the open; the descriptor's own type then decides.
    const int fd = openAppending(nativePath);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

int reopenOwnFileForAppend(const QByteArray& nativePath)
{
    const int fd = openAppending(nativePath);
    // A FIFO without a reader answers ENXIO to a non-blocking open.
    if (fd < 0 && errno == ENXIO)
        errno = ENODEV;
    return fd;
}

int makeOwnFolder(const QByteArray& nativePath)
{
    const HeldFolder parent(nativePath);
    if (parent.fd() < 0)
        return errno;
    const QByteArray name = nameOf(nativePath);
    if (::mkdirat(parent.fd(), name.constData(), 0777) != 0)
        return errno;
    if (::geteuid() == 0) {
        // By a descriptor: a link put in the new folder's place is never
        // followed to another folder.
        const int fd = ::openat(parent.fd(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            takeFolderOwner(fd, parent.fd());
            ::close(fd);
        }
    }
    return 0;
}

int makeOwnFolders(const QString& path, QString* unmade)
{
    const QByteArray clean = QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    for (qsizetype at = clean.indexOf('/', 1);; at = clean.indexOf('/', at + 1)) {
        const QByteArray level = at < 0 ? clean : clean.left(at);
        struct stat st {};
        if (::stat(level.constData(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            if (const int err = makeOwnFolder(level); err != 0 && err != EEXIST) {
                if (unmade)
                    *unmade = QFile::decodeName(level);
                return err;
            }
            if (::stat(level.constData(), &st) != 0)
                return errno;
        }
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        if (at < 0)
            return 0;
    }
}

namespace {

// The file a chain of links ends at (a missing end is the file to create).
QByteArray finalTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return QFile::encodeName(info.filePath());
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

qint64 milliseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Sets the modification time of the open file past `old`'s when the write left
// it in the same millisecond or before.
bool stampLaterThan(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    const qint64 oldMs = milliseconds(old.st_mtim);
    if (milliseconds(now.st_mtim) > oldMs)
        return true;
    const qint64 want = oldMs + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(want / 1000), long(want % 1000) * 1000000}};
    return ::futimens(fd, times) == 0;
}

} // namespace

int replaceEntry(const QByteArray& nativePath, const QByteArray& data, std::optional<mode_t> mode, bool laterThanOld)
{
    const HeldFolder folder(nativePath);
    if (folder.fd() < 0)
        return errno;
    const QByteArray name = nameOf(nativePath);
    // Private (0600, ours) until it has its owner and mode; a name no other
    // program chose, as mkstemp makes one.
    QByteArray temp;
    int fd = -1;
    for (int round = 0; round < 100 && fd < 0; ++round) {
        temp = "." + name + "." + QByteArray::number(QRandomGenerator::global()->generate64() % 2176782336u, 36);
        fd = ::openat(folder.fd(), temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    struct stat old {};
    const bool hadOld = ::fstatat(folder.fd(), name.constData(), &old, 0) == 0;
    if (!mode)
        mode = hadOld ? (old.st_mode & 07777) : (0666 & ~currentUmask());
    giveOwnerOfPlace(fd, folder.fd(), name);
    // Every write is checked here: a short write on a full disk must fail the
    // whole replacement, not leave a cut file behind.
    bool ok = ::fchmod(fd, *mode) == 0 && writeAll(fd, data) && (!laterThanOld || !hadOld || stampLaterThan(fd, old)) &&
              ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::renameat(folder.fd(), temp.constData(), folder.fd(), name.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlinkat(folder.fd(), temp.constData(), 0);
        return err != 0 ? err : EIO;
    }
    return 0;
}

void replaceOwnFile(const QString& path, const QByteArray& data, bool laterThanOld)
{
    const int place = ownFilePlaceError(QFile::encodeName(path));
    if (place != 0 && place != ENOENT)
        throw failureFromErrno(place);
    if (const int err = replaceEntry(finalTarget(path), data, std::nullopt, laterThanOld))
        throw failureFromErrno(err);
}

} // namespace platform
