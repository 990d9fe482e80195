#include "platform/settingsfile/stalelock.h"
#include "platform/system/failure.h"
#include "platform/system/ownfiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The folder of a lock file, held as ownfiles.h reaches it, and the file's
// name there.
class LockPlace {
public:
    explicit LockPlace(const QByteArray& native) : fd_(openOwnFolderOf(native, name_)) {}
    ~LockPlace()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LockPlace(const LockPlace&) = delete;
    LockPlace& operator=(const LockPlace&) = delete;
    int folder() const { return fd_; }
    const QByteArray& name() const { return name_; }

private:
    QByteArray name_;
    int fd_;
};

// Whether `name` in `folder` is still the file `seen` (a link is never
// followed for this).
bool sameEntry(int folder, const QByteArray& name, const struct stat& seen)
{
    struct stat now {};
    return folder >= 0 && ::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           now.st_dev == seen.st_dev && now.st_ino == seen.st_ino;
}

// At most maxLockFileSize + 1 bytes of the open file: one more than allowed
// tells it is too long. Empty where it cannot be read.
std::optional<QByteArray> readHead(int fd)
{
    QByteArray data(qsizetype(maxLockFileSize + 1), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        done += n;
    }
    data.truncate(done);
    return data;
}

// The holder the open lock file names (see readLockInfo).
std::optional<LockInfo> lockInfoOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxLockFileSize)
        return std::nullopt;
    const std::optional<QByteArray> data = readHead(fd);
    // The file may have grown since fstat: its head alone names no holder.
    if (!data || data->size() > maxLockFileSize)
        return std::nullopt;
    const QList<QByteArray> lines = data->split('\n');
    bool number = false;
    LockInfo info;
    info.pid = lines.value(0).trimmed().toLongLong(&number);
    if (!number || info.pid <= 0)
        return std::nullopt;
    QByteArray program = lines.value(1);
    if (program.endsWith('\r'))
        program.chop(1);
    info.program = QString::fromUtf8(program);
    info.host = QString::fromUtf8(lines.value(2).trimmed());
    return info;
}

// The file name of the executable the process `pid` runs, as /proc shows
// it; empty where it cannot be looked at. Once that file was removed or
// replaced (a package upgrade), /proc adds " (deleted)" to its path: one
// such end is dropped, as QLockFile drops it, so a holder that still runs
// the program it named keeps its lock.
QByteArray executableName(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return QByteArray();
    QByteArray target(PATH_MAX + 1, Qt::Uninitialized);
    const ssize_t n =
        ::readlink(("/proc/" + QByteArray::number(pid) + "/exe").constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n > PATH_MAX)
        return QByteArray();
    target.truncate(n);
    if (target.endsWith(" (deleted)"))
        target.chop(qsizetype(sizeof(" (deleted)") - 1));
    return target.mid(target.lastIndexOf('/') + 1);
}

// Whether this system shows its processes in /proc at all (a chroot or a
// container may have none): QLockFile asks whether /proc/version is there.
bool processesShown()
{
    return ::access("/proc/version", F_OK) == 0;
}

// How long a lock file nobody holds an flock on stays untouched before it is
// taken over: QLockFile's default.
constexpr qint64 untouchedLockSeconds = 30;

// Whether the open lock file names a holder on this computer that does not
// run, read from where the file is read now.
bool namesEndedHolder(int fd)
{
    const std::optional<LockInfo> holder = lockInfoOf(fd);
    return holder && holder->onThisComputer() && !holder->holderRuns();
}

// A lock file judged as QLockFile judges one: read without a flock, so that a
// holder that has made its file and not yet taken its flock still gets it (a
// judge's flock in that moment would leave that live lock without one, for
// any run to take over once it is 30 seconds old). Only a file that names a
// holder that has ended is flocked, the very file read, and read again under
// the flock: none takes it over (and makes a lock of its own in its place)
// until this one lets it go, and what it names then decides. (A file its
// owner may not read is judged by its flock alone: see judgeUnreadable.)
class JudgedLock {
public:
    explicit JudgedLock(const LockPlace& place);
    ~JudgedLock()
    {
        if (fd_ >= 0) {
            if (restoreMode_)
                ::fchmod(fd_, st_.st_mode & 07777);
            ::close(fd_);
        }
    }
    JudgedLock(const JudgedLock&) = delete;
    JudgedLock& operator=(const JudgedLock&) = delete;
    bool ended() const { return ended_; }
    const struct stat& entry() const { return st_; }

private:
    void judgeUnreadable(const LockPlace& place);
    int fd_ = -1;
    bool ended_ = false;
    bool restoreMode_ = false;
    struct stat st_ {};
};

JudgedLock::JudgedLock(const LockPlace& place)
{
    if (place.folder() < 0)
        return;
    fd_ = ::openat(place.folder(), place.name().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno == EACCES)
            judgeUnreadable(place);
        return;
    }
    // A holder names itself only once it has tried for its flock, so a file
    // that names one that has ended is in no holder's moment before it.
    if (::fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode) || !namesEndedHolder(fd_) ||
        ::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        return;
    ended_ = ::lseek(fd_, 0, SEEK_SET) == 0 && namesEndedHolder(fd_);
}

// A file of this user's that this user may not read names no holder. A live
// holder keeps a lock on its file from the moment it made it, and no holder
// of ours makes it so (QLockFile makes its file readable to its owner): it
// has ended where no program holds an flock on it. The flock tells, not the
// system's list of locks (made anew at each read of a page, so that a line
// goes unseen where another lock goes between two reads), and it keeps the
// file until it is removed: the file is made readable to its owner for that
// moment, through the entry held (never again by its name), and gets its
// mode back unless it goes.
void JudgedLock::judgeUnreadable(const LockPlace& place)
{
    const int entry = ::openat(place.folder(), place.name().constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0)
        return;
    const QByteArray held = "/proc/self/fd/" + QByteArray::number(entry);
    if (::fstat(entry, &st_) == 0 && S_ISREG(st_.st_mode) && st_.st_uid == ::geteuid() &&
        ::chmod(held.constData(), (st_.st_mode & 07777) | S_IRUSR) == 0) {
        fd_ = ::open(held.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        ended_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
        if (ended_)
            restoreMode_ = true;
        else
            ::chmod(held.constData(), st_.st_mode & 07777);
    }
    ::close(entry);
}

// A name from the user database as it may be shown, else the number.
QString userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name) {
        const QByteArray name(found->pw_name);
        const bool plain = !name.isEmpty() && name.size() <= 32 &&
                           std::all_of(name.cbegin(), name.cend(), [](char c) { return c > ' ' && c < 0x7f; });
        if (plain)
            return QString::fromLatin1(name);
    }
    return QString::number(uid);
}

QString lockOwnerText(const LockPlace& place)
{
    struct stat st {};
    if (place.folder() < 0 || ::fstatat(place.folder(), place.name().constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return QString();
    return QStringLiteral("it belongs to %1 (mode %2)")
        .arg(userName(st.st_uid))
        .arg(uint(st.st_mode & 07777), 4, 8, QLatin1Char('0'));
}

} // namespace

bool LockInfo::onThisComputer() const
{
    return host.isEmpty() || host == QSysInfo::machineHostName();
}

bool LockInfo::holderRuns() const
{
    if (!onThisComputer() || !processLives(pid))
        return false;
    // Without /proc no process's program can be told: a live pid holds the
    // lock whatever it names, as for QLockFile.
    if (!processesShown())
        return true;
    // Where /proc is there, an executable that cannot be looked at (another
    // user's process) is no program's, also not the one of an empty line.
    const QByteArray running = executableName(pid);
    return !running.isEmpty() && QString::fromUtf8(running) == program;
}

std::optional<LockInfo> readLockInfo(const QString& lockName)
{
    // As QLockFile, through a link (as root only one ownfiles.h follows),
    // and never blocking on a FIFO there.
    const int fd = openOwnFileForRead(QFile::encodeName(lockName), maxLockFileSize);
    if (fd < 0)
        return std::nullopt;
    std::optional<LockInfo> info = lockInfoOf(fd);
    ::close(fd);
    return info;
}

LockFile::LockFile(const QString& name, std::function<void()> beforeFlock) : beforeFlock_(std::move(beforeFlock))
{
    folder_ = openOwnFolderOf(QFile::encodeName(name), name_);
    folderError_ = folder_ < 0 ? errno : 0;
}

LockFile::~LockFile()
{
    if (fd_ >= 0) {
        removeOwn(fd_);
        ::close(fd_);
    }
    if (folder_ >= 0)
        ::close(folder_);
}

// Only our own file goes: one that took its place (after ours was taken
// over) is another's lock.
void LockFile::removeOwn(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && sameEntry(folder_, name_, st))
        ::unlinkat(folder_, name_.constData(), 0);
}

LockFile::Outcome LockFile::tryLock(int ms)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const Outcome outcome = tryOnce();
        const qint64 left = ms - timer.elapsed();
        if (outcome != Outcome::Held || left <= 0)
            return outcome;
        // A signal ends the nap early; the caller looks for it.
        const timespec nap{0, long(std::min<qint64>(left, 20)) * 1000 * 1000};
        ::nanosleep(&nap, nullptr);
    }
}

LockFile::Outcome LockFile::tryOnce()
{
    if (fd_ >= 0)
        return Outcome::Taken;
    if (folder_ < 0) {
        errno = folderError_;
        return Outcome::Unmade;
    }
    // Made in the held folder: no link is followed, at the file nor above.
    const auto make = [this] {
        return ::openat(folder_, name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                        0666);
    };
    int fd = make();
    if (fd < 0 && errno == EEXIST) {
        if (!takeOverUntouched())
            return Outcome::Held;
        fd = make();
    }
    if (fd < 0)
        return errno == EEXIST ? Outcome::Held : Outcome::Unmade;
    if (beforeFlock_)
        beforeFlock_();
    // Held before it names anyone: a judge that finds the file meanwhile
    // finds no holder in it, and the flock keeps it from taking the file
    // over once it does. A judge flocks only a file it read a holder that
    // has ended in (or one its owner may not read, as ours is under a umask
    // that takes the owner's reading away), but QLockFile's opens that file
    // again by its name to remove it, and may so meet ours for a moment; one
    // that holds it longer keeps the file from being ours. (A file system
    // without flocks leaves the file to its holder's name.)
    bool judged = true;
    for (int round = 0; round < 50 && judged; ++round) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
            judged = false;
        else {
            const timespec nap{0, 2 * 1000 * 1000};
            ::nanosleep(&nap, nullptr);
        }
    }
    if (judged) {
        removeOwn(fd);
        ::close(fd);
        return Outcome::Held;
    }
    // Such a judge that flocked our file before us has removed it under that
    // flock, and let it go only then: the flock we took is on no lock file,
    // and the name is another's lock, or none.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !sameEntry(folder_, name_, st)) {
        ::close(fd);
        return Outcome::Held;
    }
    // The executable's file name as a judge finds it for our pid, which is
    // what QLockFile writes: also after the executable was replaced, for a
    // name that ends as a replaced one's does, and without /proc (empty).
    const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n' + executableName(::getpid()) + '\n' +
                            QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                            QSysInfo::bootUniqueId() + '\n';
    qsizetype done = 0;
    int err = 0;
    while (done < text.size() && err == 0) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            err = n < 0 ? errno : EIO;
        else
            done += n;
    }
    if (err != 0) {
        // A lock that names nobody would stop every other run for seconds.
        removeOwn(fd);
        ::close(fd);
        errno = err;
        return Outcome::Unmade;
    }
    fd_ = fd;
    return Outcome::Taken;
}

bool LockFile::takeOverUntouched()
{
    const int fd = ::openat(folder_, name_.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool removed = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        std::llabs(qint64(::time(nullptr)) - qint64(st.st_mtime)) > untouchedLockSeconds &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameEntry(folder_, name_, st))
        removed = ::unlinkat(folder_, name_.constData(), 0) == 0;
    ::close(fd);
    return removed;
}

bool processLives(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool lockHolderEnded(const QString& lockName)
{
    const LockPlace place(QFile::encodeName(lockName));
    return JudgedLock(place).ended();
}

bool removeEndedLock(const QString& lockName, const std::function<void()>& beforeRemoval)
{
    const LockPlace place(QFile::encodeName(lockName));
    const JudgedLock judged(place);
    if (!judged.ended() || !sameEntry(place.folder(), place.name(), judged.entry()))
        return false;
    if (beforeRemoval)
        beforeRemoval();
    return ::unlinkat(place.folder(), place.name().constData(), 0) == 0;
}

QString whyLockStays(const QString& lockName)
{
    const LockPlace place(QFile::encodeName(lockName));
    const int placeError = place.folder() < 0 ? errno : 0;
    if (const QString link = refusedLinkText(placeError); !link.isEmpty())
        return link;
    const QString folder = QFileInfo(lockName).path();
    QString why = lockOwnerText(place);
    const auto add = [&why](const QString& part) {
        why += (why.isEmpty() ? QString() : QStringLiteral(" and ")) + part;
    };
    // The folder held, as the judge reached it: "." is that folder itself.
    if (placeError != 0 || ::faccessat(place.folder(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        const int err = placeError != 0 ? placeError : errno;
        add(err == EACCES || err == EPERM || err == EROFS
                ? QStringLiteral("the folder %1 may not be written").arg(folder)
                : QStringLiteral("the folder %1 cannot be used: %2").arg(folder, failureFromErrno(err).description()));
        return why;
    }
    // In a sticky folder only the file's owner, the folder's or root removes it.
    struct stat dir {
    }, lock{};
    const uid_t me = ::geteuid();
    if (me != 0 && ::fstat(place.folder(), &dir) == 0 && (dir.st_mode & S_ISVTX) && dir.st_uid != me &&
        ::fstatat(place.folder(), place.name().constData(), &lock, AT_SYMLINK_NOFOLLOW) == 0 && lock.st_uid != me)
        add(QStringLiteral("the folder %1 lets only the lock file's owner remove it").arg(folder));
    return why;
}

QString whyLockUnread(const QString& lockName)
{
    const QByteArray native = QFile::encodeName(lockName);
    const int fd = openOwnFileForRead(native, maxLockFileSize);
    if (fd >= 0)
        ::close(fd);
    else if (const QString link = refusedLinkText(errno); !link.isEmpty())
        return link;
    // Looked at in the folder held, following a link there as the read does.
    const LockPlace place(native);
    if (place.folder() < 0 || ::faccessat(place.folder(), place.name().constData(), R_OK, AT_EACCESS) == 0 ||
        errno != EACCES)
        return QString();
    const QString owner = lockOwnerText(place);
    return owner.isEmpty() ? QString() : owner + QStringLiteral(" and may not be read");
}

} // namespace platform
