#include "platform/system/fileops.h"
#include "platform/system/failure.h"

#include <QFile>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace platform {

static QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

[[noreturn]] static void throwErrno(int err)
{
    throw failureFromErrno(err);
}

std::optional<EntryInfo> entryInfo(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    return entryInfoNative(native(path));
}

std::optional<EntryInfo> entryInfoNative(const QByteArray& p, int dirFd)
{
    if (p.isEmpty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    struct statx sx {};
    if (statx(dirFd, p.constData(), AT_SYMLINK_NOFOLLOW,
              STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    EntryInfo info;
    info.id = {quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor)), quint64(sx.stx_ino)};
    info.isDir = S_ISDIR(sx.stx_mode);
    info.isSymlink = S_ISLNK(sx.stx_mode);
    info.isRegular = S_ISREG(sx.stx_mode);
    info.size = static_cast<qint64>(sx.stx_size);
    info.mode = sx.stx_mode;
    info.modified = {static_cast<time_t>(sx.stx_mtime.tv_sec), static_cast<long>(sx.stx_mtime.tv_nsec)};
    info.accessed = {static_cast<time_t>(sx.stx_atime.tv_sec), static_cast<long>(sx.stx_atime.tv_nsec)};
    info.hasBirthTime = (sx.stx_mask & STATX_BTIME) != 0 && sx.stx_btime.tv_sec != 0;
    if (info.hasBirthTime)
        info.born = {static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
    return info;
}

bool entryExists(const QString& path, int attributeMask)
{
    const auto info = entryInfo(path);
    if (!info)
        return false;
    return (attributeMask & attr::Directory) != 0 || !info->isDir;
}

bool isDirectory(const QString& path)
{
    const auto info = entryInfo(path);
    return info && info->isDir;
}

qint64 fileSize(const QString& path)
{
    const auto info = entryInfo(path);
    return info ? info->size : 0;
}

std::optional<FileId> fileIdOf(int fd)
{
    // statx, as entryInfoNative asks: both give the device in one encoding.
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_INO, &sx) != 0)
        return std::nullopt;
    return FileId{quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor)), quint64(sx.stx_ino)};
}

QDateTime toDateTime(const timespec& ts)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

timespec toTimespec(const QDateTime& when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    if (ts.tv_nsec < 0) {
        ts.tv_nsec += 1000000000;
        ts.tv_sec -= 1;
    }
    return ts;
}

QDateTime createdTime(const EntryInfo& info)
{
    return toDateTime(info.hasBirthTime ? info.born : info.modified);
}

// The calls relative to an open directory take one entry of it: a name with
// a "/" would walk levels that may be links.
static void checkEntryName(const QByteArray& name)
{
    if (name.isEmpty() || name.contains('/') || name.contains('\0') || name == "." || name == "..")
        throw makeFailure(failures::InvalidCall);
}

void setFileTimesAt(int dirFd, const QByteArray& name, const std::optional<timespec>& accessed,
                    const std::optional<timespec>& modified)
{
    checkEntryName(name);
    timespec times[2];
    times[0] = accessed ? *accessed : timespec{0, UTIME_OMIT};
    times[1] = modified ? *modified : timespec{0, UTIME_OMIT};
    if (utimensat(dirFd, name.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throwErrno(errno);
}

static TimeSteps timeStepsOf(const struct statfs& fs)
{
    constexpr unsigned long kFat = 0x4d44;       // msdos and vfat
    constexpr unsigned long kExfat = 0x2011bab0; // the kernel's exfat
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (type == kFat)
        return {86400, 2};
    if (type == kExfat)
        return {2, 1};
    return {};
}

TimeSteps timeStepsAt(int dirFd)
{
    struct statfs fs {};
    if (fstatfs(dirFd, &fs) != 0)
        return {};
    return timeStepsOf(fs);
}

// True when the directory open as `dirFd` lists an entry named exactly `name`
// (byte for byte). Tells a case-insensitive mount's own entry apart from a
// second entry or a second hard link of the same file.
static bool listsExactName(int dirFd, const char* name)
{
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true; // cannot tell: treat the target as existing
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return true;
    }
    bool found = false;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, name) == 0) {
            found = true;
            break;
        }
    ::closedir(d);
    return found;
}

// The never-replacing rename of one entry between two open directories.
static void renameAt(int fromDir, const char* f, int toDir, const char* t)
{
    if (renameat2(fromDir, f, toDir, t, RENAME_NOREPLACE) == 0)
        return;
    int err = errno;
    // The source is looked at only when the plain call fails: a run renames
    // thousands of entries, and a missing one answers ENOENT all the same.
    struct stat src {};
    if (::fstatat(fromDir, f, &src, AT_SYMLINK_NOFOLLOW) != 0)
        throw makeFailure(failures::FileNotFound);
    if (err == EEXIST) {
        // A case-only change on a case-insensitive mount: the target is the
        // source's own entry. A second hard link of the same file is another
        // entry and stays an existing target.
        struct stat dst {};
        if (::fstatat(toDir, t, &dst, AT_SYMLINK_NOFOLLOW) == 0 && src.st_dev == dst.st_dev &&
            src.st_ino == dst.st_ino && QString::fromUtf8(f).compare(QString::fromUtf8(t), Qt::CaseInsensitive) == 0) {
            struct stat a {
            }, b{};
            const bool sameDir =
                ::fstat(fromDir, &a) == 0 && ::fstat(toDir, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
            if (sameDir && !listsExactName(toDir, t)) {
                if (::renameat(fromDir, f, toDir, t) == 0)
                    return;
                throwErrno(errno);
            }
        }
        throw makeFailure(failures::FileAlreadyExists);
    }
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP)
        throwErrno(err);
    // The file system refuses the flag: link+unlink never replaces a file.
    if (!S_ISDIR(src.st_mode)) {
        if (::linkat(fromDir, f, toDir, t, 0) == 0) {
            if (::unlinkat(fromDir, f, 0) != 0) {
                err = errno;
                ::unlinkat(toDir, t, 0);
                throwErrno(err);
            }
            return;
        }
        err = errno;
        if (err == EEXIST)
            throw makeFailure(failures::FileAlreadyExists);
        if (err != EPERM && err != ENOTSUP && err != EXDEV)
            throwErrno(err);
    }
    // Directories (and files where hard links are refused): a checked rename.
    struct stat dst {};
    if (::fstatat(toDir, t, &dst, AT_SYMLINK_NOFOLLOW) == 0)
        throw makeFailure(failures::FileAlreadyExists);
    if (::renameat(fromDir, f, toDir, t) != 0)
        throwErrno(errno);
}

namespace {

// An open directory descriptor, closed when it goes.
class DirFd {
public:
    explicit DirFd(int fd = -1) : fd_(fd) {}
    ~DirFd() { reset(); }
    DirFd(const DirFd&) = delete;
    DirFd& operator=(const DirFd&) = delete;
    DirFd(DirFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    DirFd& operator=(DirFd&& o) noexcept
    {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A folder of the command, opened by its path to be compared with the
// directory expected there: wherever the path leads, only that directory is
// acted in.
int openBase(const QString& dir)
{
    const int fd =
        ::open(native(dir.isEmpty() ? QStringLiteral(".") : dir).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throwErrno(errno);
    return fd;
}

// A name's bytes on disk, held on the stack for names of usual length: a run
// encodes two names per rename.
class NativeName {
public:
    explicit NativeName(QStringView name)
    {
        QStringEncoder encoder(QStringEncoder::Utf8);
        bytes_.resize(encoder.requiredSpace(name.size()) + 1);
        char* end = encoder.appendToBuffer(bytes_.data(), name);
        *end = 0;
        bytes_.resize(end - bytes_.data() + 1);
    }
    const char* get() const { return bytes_.data(); }

private:
    QVarLengthArray<char, 512> bytes_;
};

// The directory a last component lives in: the base itself (borrowed) or a
// level below it opened for the call (owned).
struct Parent {
    DirFd owned;
    int fd = -1;
    std::optional<NativeName> name;
};

// Where the last component of `relative` lives: its parent directory, reached
// from `base` one level at a time without following a symbolic link, and the
// component's own name. A level that is a link, a "." or ".." fails.
Parent parentBelow(int base, const QString& relative)
{
    Parent parent;
    parent.fd = base;
    qsizetype start = 0;
    for (;;) {
        while (start < relative.size() && relative.at(start) == QLatin1Char('/'))
            ++start;
        if (start == relative.size())
            break;
        qsizetype end = relative.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = relative.size();
        const QStringView part = QStringView(relative).mid(start, end - start);
        if (part == u"." || part == u"..")
            throw makeFailure(failures::InvalidCall);
        qsizetype next = end;
        while (next < relative.size() && relative.at(next) == QLatin1Char('/'))
            ++next;
        if (next == relative.size()) {
            parent.name.emplace(part);
            return parent;
        }
        // A level: entered only when it is a directory and not a link.
        const int fd = ::openat(parent.fd, NativeName(part).get(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // A link (to anything) answers ENOTDIR or ELOOP: never entered.
            throwErrno(errno == ELOOP ? ENOTDIR : errno);
        }
        parent.owned = DirFd(fd);
        parent.fd = fd;
        start = next;
    }
    throw makeFailure(failures::InvalidCall); // no component at all
}

} // namespace

BaseDirectory::~BaseDirectory()
{
    release();
}

void BaseDirectory::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
}

void BaseDirectory::close()
{
    release();
    expected_.clear();
    replaced_.clear();
}

void BaseDirectory::expect(const QString& dir, const std::optional<FileId>& id)
{
    const auto it = expected_.find(dir);
    if (!id) {
        // A folder already taken as it was found stays that one.
        if (it == expected_.end())
            expected_.insert(dir, std::nullopt);
        return;
    }
    if (it != expected_.end() && *it == id)
        return;
    expected_.insert(dir, id);
    // A descriptor held for that path that is not the directory expected is
    // let go: the next call opens the path again and compares.
    if (fd_ >= 0 && *id != held_ && dir == path_)
        release();
}

int BaseDirectory::open(const QString& dir)
{
    if (fd_ >= 0 && dir == path_)
        return fd_;
    const auto expected = expected_.find(dir);
    // Once the command names its folders, no other path is acted on.
    if (!expected_.isEmpty() && expected == expected_.end())
        throw makeFailure(failures::PathFileAccessError);
    release();
    if (replaced_.contains(dir))
        throw makeFailure(failures::PathFileAccessError);
    const int fd = openBase(dir);
    const std::optional<FileId> id = fileIdOf(fd);
    const bool checked = expected != expected_.end() && expected->has_value();
    if (!id || (checked && *id != **expected)) {
        ::close(fd);
        if (id)
            replaced_.insert(dir);
        throw makeFailure(failures::PathFileAccessError);
    }
    if (expected != expected_.end() && !checked)
        *expected = id;
    fd_ = fd;
    path_ = dir;
    held_ = *id;
    return fd_;
}

int BaseDirectory::descriptor(const QString& dir)
{
    return open(dir);
}

void BaseDirectory::removeDirectory(const QString& dir, const QString& relative)
{
    if (relative.isEmpty() || relative.contains(QChar(0)))
        throw makeFailure(failures::InvalidCall);
    const Parent parent = parentBelow(open(dir), relative);
    // A link in the place of the directory is not one: ENOTDIR, nothing removed.
    if (::unlinkat(parent.fd, parent.name->get(), AT_REMOVEDIR) != 0)
        throwErrno(errno);
}

void BaseDirectory::renameNoReplace(const QString& dir, const QString& from, const QString& to)
{
    if (to.isEmpty() || to.contains(QChar(0)) || from.isEmpty() || from.contains(QChar(0)))
        throw makeFailure(failures::InvalidCall);
    const int base = open(dir);
    const Parent source = parentBelow(base, from);
    const Parent target = parentBelow(base, to);
    renameAt(source.fd, source.name->get(), target.fd, target.name->get());
}

void BaseDirectory::makeDirectory(const QString& dir, const QString& relative)
{
    if (relative.contains(QChar(0)))
        throw makeFailure(failures::InvalidCall);
    const Parent parent = parentBelow(open(dir), relative);
    if (::mkdirat(parent.fd, parent.name->get(), 0777) != 0)
        throwErrno(errno);
}

std::optional<EntryInfo> BaseDirectory::entryInfoBelow(const QString& dir, const QString& relative)
{
    if (relative.isEmpty() || relative.contains(QChar(0)))
        return std::nullopt;
    try {
        const Parent parent = parentBelow(open(dir), relative);
        return entryInfoNative(QByteArray::fromRawData(parent.name->get(), qsizetype(std::strlen(parent.name->get()))),
                               parent.fd);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

static const char kDosAttrib[] = "user.DOSATTRIB";

// The DOS bits stored as text "0x..", as Samba writes them; absent gives 0.
static int parseDosBits(char* buf, ssize_t n, bool* present)
{
    *present = n > 0;
    if (n <= 0)
        return 0;
    buf[n] = 0;
    unsigned value = 0;
    if (std::sscanf(buf, "0x%x", &value) != 1 && std::sscanf(buf, "0X%x", &value) != 1)
        return 0;
    return static_cast<int>(value);
}

static int readDosBits(const QByteArray& p, bool* present)
{
    char buf[256];
    return parseDosBits(buf, lgetxattr(p.constData(), kDosAttrib, buf, sizeof buf - 1), present);
}

// getxattrat, setxattrat and removexattrat (Linux 6.13) take a name relative
// to an open directory, and fchmodat2 (Linux 6.6) a flag that follows no link.
// The C library does not wrap them yet, and older kernel headers do not name
// them. A call added since Linux 5.1 has one number on most architectures,
// but alpha adds 110 to it and MIPS its ABI's base (4000, 5000 or 6000), as
// ia64 added 1024: there, a call the headers do not name is not called at all
// (the other ways serve), elsewhere the common number is used.
#if defined(__linux__) && !defined(__alpha__) && !defined(__mips__) && !defined(__ia64__)
#ifndef SYS_getxattrat
#define SYS_getxattrat 464
#endif
#ifndef SYS_setxattrat
#define SYS_setxattrat 463
#endif
#ifndef SYS_removexattrat
#define SYS_removexattrat 466
#endif
#ifndef SYS_fchmodat2
#define SYS_fchmodat2 452
#endif
#endif
#if defined(__linux__) && defined(SYS_getxattrat)
constexpr long kGetxattrat = SYS_getxattrat;
#else
constexpr long kGetxattrat = -1;
#endif
#if defined(__linux__) && defined(SYS_setxattrat)
constexpr long kSetxattrat = SYS_setxattrat;
#else
constexpr long kSetxattrat = -1;
#endif
#if defined(__linux__) && defined(SYS_removexattrat)
constexpr long kRemovexattrat = SYS_removexattrat;
#else
constexpr long kRemovexattrat = -1;
#endif
#if defined(__linux__) && defined(SYS_fchmodat2)
constexpr long kFchmodat2 = SYS_fchmodat2;
#else
constexpr long kFchmodat2 = -1;
#endif
// A call without a known number (-1) answers as a kernel without it.
template <class... Args> static long callNumber(long number, Args... args)
{
    if (number < 0) {
        errno = ENOSYS;
        return -1;
    }
    return ::syscall(number, args...);
}

static std::atomic<bool> getxattratMissing{false};
static std::atomic<bool> xattrWritesAtMissing{false};
static std::atomic<bool> fchmodat2Missing{false};

// The call `number` where the kernel has it: its result (-1 with errno), or
// nullopt where the caller's other way must serve. An older kernel does not
// know the call (ENOSYS): it is not tried again. A sandbox may refuse a call
// it does not know (EPERM), which may also be the file's own answer: the
// other way then gives the file's answer, and where `refusedMeansMissing` (a
// read, which a file does not refuse so) the call is not tried again either.
template <class... Args>
static std::optional<long> callWhereKnown(std::atomic<bool>& missing, bool refusedMeansMissing, long number,
                                          Args... args)
{
    if (missing.load(std::memory_order_relaxed))
        return std::nullopt;
    const long r = callNumber(number, args...);
    if (r >= 0 || (errno != ENOSYS && errno != EPERM))
        return r;
    if (errno == ENOSYS || refusedMeansMissing)
        missing.store(true, std::memory_order_relaxed);
    return std::nullopt;
}

// What the *xattrat calls take besides the names.
struct XattrArgs {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

// getxattrat for the attribute of the entry `name` of `dirFd`, the entry itself never followed.
static std::optional<long> getxattratCall(int dirFd, const QByteArray& name, char* buf, size_t size)
{
    XattrArgs args{reinterpret_cast<std::uintptr_t>(buf), std::uint32_t(size), 0};
    return callWhereKnown(getxattratMissing, true, kGetxattrat, dirFd, name.constData(), AT_SYMLINK_NOFOLLOW,
                          kDosAttrib, &args, sizeof args);
}

// The entry `name` of the open directory `dirFd` as a path for the calls that
// have no form relative to a directory: the kernel resolves the descriptor's
// own entry in /proc to that very directory, whatever its path leads to now.
static QByteArray throughDescriptor(int dirFd, const QByteArray& name)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(dirFd) + '/' + name;
}

// Where a call through /proc failed: whether that is because the system
// shows no /proc (a chroot or a container without it). A missing attribute
// is the entry's own answer (the listing meets it for most entries).
static bool withoutProcFds(long result)
{
    if (result >= 0 || errno == ENODATA)
        return false;
    const int err = errno;
    const bool missing = ::access("/proc/self/fd", F_OK) != 0;
    errno = err;
    return missing;
}

// The last way, for an older kernel without /proc: `call` on a descriptor of
// the entry `name` of `dirFd` itself, opened without following it, and only
// a regular file or a directory (a device is never opened). A link, and any
// other kind of entry, fails with EOPNOTSUPP, as the C library's calls that
// follow no link answer for a link.
template <class Call> static long onOpenedEntry(int dirFd, const QByteArray& name, Call&& call)
{
    const auto plain = [](mode_t m) { return S_ISREG(m) || S_ISDIR(m); };
    struct stat st {};
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!plain(st.st_mode)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    long r = -1;
    if (::fstat(fd, &st) == 0) {
        if (plain(st.st_mode))
            r = call(fd);
        else
            errno = EOPNOTSUPP;
    }
    const int err = errno;
    ::close(fd);
    errno = err;
    return r;
}

// The attribute of the entry `name` of `dirFd`, the entry itself never followed.
static ssize_t getDosAttribAt(int dirFd, const QByteArray& name, char* buf, size_t size)
{
    if (const std::optional<long> n = getxattratCall(dirFd, name, buf, size))
        return ssize_t(*n);
    const ssize_t n = lgetxattr(throughDescriptor(dirFd, name).constData(), kDosAttrib, buf, size);
    if (!withoutProcFds(n))
        return n;
    return ssize_t(onOpenedEntry(dirFd, name, [&](int fd) { return long(fgetxattr(fd, kDosAttrib, buf, size)); }));
}

// The DOS bits of the entry `name` of `dirFd`, read as getDosAttribAt reads
// them: never by a path, so a folder or entry swapped in since the folder was
// opened is never read.
static int readDosBitsAt(int dirFd, const QByteArray& name, bool* present)
{
    char buf[256];
    return parseDosBits(buf, getDosAttribAt(dirFd, name, buf, sizeof buf - 1), present);
}

static int setDosAttribAt(int dirFd, const QByteArray& name, const char* value, size_t size)
{
    XattrArgs args{reinterpret_cast<std::uintptr_t>(value), std::uint32_t(size), 0};
    if (const std::optional<long> r = callWhereKnown(xattrWritesAtMissing, false, kSetxattrat, dirFd, name.constData(),
                                                     AT_SYMLINK_NOFOLLOW, kDosAttrib, &args, sizeof args))
        return int(*r);
    const int r = lsetxattr(throughDescriptor(dirFd, name).constData(), kDosAttrib, value, size, 0);
    if (!withoutProcFds(r))
        return r;
    return int(onOpenedEntry(dirFd, name, [&](int fd) { return long(fsetxattr(fd, kDosAttrib, value, size, 0)); }));
}

static int removeDosAttribAt(int dirFd, const QByteArray& name)
{
    if (const std::optional<long> r = callWhereKnown(xattrWritesAtMissing, false, kRemovexattrat, dirFd,
                                                     name.constData(), AT_SYMLINK_NOFOLLOW, kDosAttrib))
        return int(*r);
    const int r = lremovexattr(throughDescriptor(dirFd, name).constData(), kDosAttrib);
    if (!withoutProcFds(r))
        return r;
    return int(onOpenedEntry(dirFd, name, [](int fd) { return long(fremovexattr(fd, kDosAttrib)); }));
}

// The mode of the entry `name` of `dirFd`; a link there is refused, never followed.
static int chmodAt(int dirFd, const QByteArray& name, mode_t mode)
{
    if (const std::optional<long> r =
            callWhereKnown(fchmodat2Missing, false, kFchmodat2, dirFd, name.constData(), mode, AT_SYMLINK_NOFOLLOW))
        return int(*r);
    // The C library follows no link with this flag either (it goes through /proc).
    const int r = ::fchmodat(dirFd, name.constData(), mode, AT_SYMLINK_NOFOLLOW);
    if (!withoutProcFds(r))
        return r;
    return int(onOpenedEntry(dirFd, name, [mode](int fd) { return long(::fchmod(fd, mode)); }));
}

static void writeDosBitsAt(int dirFd, const QByteArray& name, int bits)
{
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(bits));
    if (setDosAttribAt(dirFd, name, buf, static_cast<size_t>(n)) != 0)
        throwErrno(errno);
}

int getAttributes(const QString& path)
{
    const auto info = entryInfo(path);
    if (!info)
        throw makeFailure(failures::FileNotFound);
    return attributesNative(native(path), *info);
}

// The bits from the stored DOS bits, the entry's information and whether its name starts with a dot.
static int attributesFrom(int dos, bool dotName, const EntryInfo& info)
{
    int a = 0;
    if (info.isDir) {
        a |= attr::Directory;
        a |= dos & attr::ReadOnly;
    } else if (!info.isSymlink && (info.mode & 0222) == 0) {
        a |= attr::ReadOnly;
    }
    if (dotName || (dos & attr::Hidden))
        a |= attr::Hidden;
    a |= dos & (attr::System | attr::Archive);
    return a;
}

int attributesNative(const QByteArray& nativePath, const EntryInfo& info)
{
    bool present = false;
    const int dos = info.isSymlink ? 0 : readDosBits(nativePath, &present);
    const qsizetype slash = nativePath.lastIndexOf('/');
    const bool dotName = nativePath.size() > slash + 1 && nativePath.at(slash + 1) == '.';
    return attributesFrom(dos, dotName, info);
}

int attributesAt(int dirFd, const QByteArray& name, const EntryInfo& info)
{
    bool present = false;
    const int dos = info.isSymlink ? 0 : readDosBitsAt(dirFd, name, &present);
    return attributesFrom(dos, name.startsWith('.'), info);
}

int attributesOfEntry(int dirFd, const QByteArray& name)
{
    checkEntryName(name);
    const auto info = entryInfoNative(name, dirFd);
    if (!info)
        throw makeFailure(failures::FileNotFound);
    char buf[256];
    bool present = false;
    const int dos = info->isSymlink ? 0 : parseDosBits(buf, getDosAttribAt(dirFd, name, buf, sizeof buf - 1), &present);
    return attributesFrom(dos, name.startsWith('.'), *info);
}

// The attribute exactly as stored: its bytes, or none when the entry has none
// or its file system keeps no user attributes. Not recorded when it cannot be
// read (no read permission, say). A value that grows between the query of its
// size and the read is asked for again.
static StoredDosAttrib readDosAttribExactAt(int dirFd, const QByteArray& name)
{
    StoredDosAttrib stored;
    QByteArray value(256, Qt::Uninitialized);
    for (;;) {
        ssize_t n = getDosAttribAt(dirFd, name, value.data(), size_t(value.size()));
        if (n >= 0) {
            value.resize(qsizetype(n));
            stored.value = value;
            break;
        }
        if (errno == ERANGE)
            n = getDosAttribAt(dirFd, name, nullptr, 0);
        if (n < 0) {
            stored.recorded = errno == ENODATA || errno == ENOTSUP;
            return stored;
        }
        // The kernel keeps no value above 64 KiB.
        constexpr qsizetype largest = 65536;
        if (value.size() >= largest)
            return stored;
        value.resize(qsizetype(std::min<ssize_t>(std::max<ssize_t>(n, value.size() + 1), largest)));
    }
    stored.recorded = true;
    return stored;
}

static int dosBitsOf(const std::optional<QByteArray>& value)
{
    if (!value)
        return 0;
    char buf[256];
    const qsizetype n = std::min<qsizetype>(value->size(), qsizetype(sizeof buf) - 1);
    std::memcpy(buf, value->constData(), size_t(n));
    bool present = false;
    return parseDosBits(buf, ssize_t(n), &present);
}

// Puts the attribute back as `before` holds it: removed when the entry had
// none, else its exact old bytes.
static void writeDosAttribExactAt(int dirFd, const QByteArray& name, const StoredDosAttrib& current,
                                  const std::optional<QByteArray>& before)
{
    if (current.recorded && current.value == before)
        return;
    if (!before) {
        if (removeDosAttribAt(dirFd, name) != 0 && errno != ENODATA)
            throwErrno(errno);
        return;
    }
    if (setDosAttribAt(dirFd, name, before->constData(), size_t(before->size())) != 0)
        throwErrno(errno);
}

// setAttributesAt, and with `restore` the Undo of a change: the extended
// attribute is then put back exactly as recorded instead of from the bits.
static StoredDosAttrib changeAttributesAt(int dirFd, const QByteArray& name, int attributes,
                                          const StoredDosAttrib* restore)
{
    checkEntryName(name);
    const auto info = entryInfoNative(name, dirFd);
    if (!info)
        throw makeFailure(failures::FileNotFound);
    const bool wantReadOnly = attributes & attr::ReadOnly;
    const bool wantHidden = attributes & attr::Hidden;
    const bool dotName = name.startsWith('.');
    if (dotName && !wantHidden)
        throw makeFailure(failures::PermissionDenied); // a dot-name cannot stop being hidden

    // A link has no user attributes: its stored bits are none.
    const StoredDosAttrib before = info->isSymlink ? StoredDosAttrib{} : readDosAttribExactAt(dirFd, name);
    const int oldDos = dosBitsOf(before.value);
    int dosMask = attr::System | attr::Archive | attr::Hidden;
    if (info->isDir)
        dosMask |= attr::ReadOnly;
    int newDos = (oldDos & ~dosMask) | (attributes & dosMask);
    if (dotName)
        newDos = (newDos & ~attr::Hidden) | (oldDos & attr::Hidden); // implied by the name
    const bool exact = restore && restore->recorded && !info->isSymlink;

    // A link has no write permission of its own to take away: write protecting
    // it would change nothing on disk.
    if (info->isSymlink && wantReadOnly)
        throw makeFailure(failures::PermissionDenied);
    // An attribute that cannot be read cannot be put back by an Undo: it is
    // not written over.
    if (!exact && newDos != oldDos && !info->isSymlink && !before.recorded)
        throw makeFailure(failures::PermissionDenied);
    const bool fileReadOnlyNow = !info->isDir && (info->mode & 0222) == 0;
    const bool changeMode = !info->isDir && !info->isSymlink && wantReadOnly != fileReadOnlyNow;
    const mode_t perm = info->mode & 07777;
    // Clearing read-only first and setting it last keeps the entry writable
    // while its extended attribute is changed.
    if (changeMode && !wantReadOnly && chmodAt(dirFd, name, perm | S_IWUSR) != 0)
        throwErrno(errno);
    if (exact) {
        writeDosAttribExactAt(dirFd, name, before, restore->value);
    } else if (newDos != oldDos) {
        if (info->isSymlink)
            throw makeFailure(failures::PermissionDenied);
        writeDosBitsAt(dirFd, name, newDos);
    }
    if (changeMode && wantReadOnly && chmodAt(dirFd, name, perm & ~mode_t(0222)) != 0)
        throwErrno(errno);
    return before;
}

StoredDosAttrib setAttributesAt(int dirFd, const QByteArray& name, int attributes)
{
    return changeAttributesAt(dirFd, name, attributes, nullptr);
}

void restoreAttributesAt(int dirFd, const QByteArray& name, int attributes, const StoredDosAttrib& before)
{
    changeAttributesAt(dirFd, name, attributes, &before);
}

QString attributeText(int a)
{
    QString s = QStringLiteral("[");
    s += (a & attr::ReadOnly) ? QLatin1Char('R') : QLatin1Char('-');
    s += (a & attr::Hidden) ? QLatin1Char('H') : QLatin1Char('-');
    s += (a & attr::System) ? QLatin1Char('S') : QLatin1Char('-');
    s += (a & attr::Archive) ? QLatin1Char('A') : QLatin1Char('-');
    s += QLatin1Char(']');
    return s;
}

} // namespace platform
