#include "platform/system/ownfiles.h"
#include "platform/system/failure.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

static bool followsLinksWithCare();
static int openWalkedForRead(const QByteArray& nativePath);

namespace {

// What refusedLinkText() tells: set by a walk that refused a link.
thread_local QString refusedLink;

} // namespace

int openOwnFileForRead(const QByteArray& nativePath, qint64 maxBytes)
{
    refusedLink.clear();
    // Non-blocking, and the descriptor's own type decides: a FIFO that took the
    // file's place since any earlier query is closed unread.
    const int fd = followsLinksWithCare()
                       ? openWalkedForRead(nativePath)
                       : ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
    // As root the walk of the open decides, before anything is looked through.
    const int place = followsLinksWithCare() ? 0 : ownFilePlaceError(nativePath);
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

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.fd_, -1));
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

} // namespace

static bool followsLinksWithCare()
{
    return ::geteuid() == 0;
}

namespace {

// As root: why the link `link`, found as `shown` in `folder`, may not be
// followed to write; empty when it may.
QString linkRefusal(int folder, const struct stat& link, const QByteArray& shown)
{
    const QString why = rootLinkRefusal(folder, link);
    return why.isEmpty() ? why : QFile::decodeName(shown) + QLatin1Char(' ') + why;
}

// How a walk takes the last level of its path.
enum class Last {
    File,   // a file to write: a link there is followed as the rule allows
    Entry,  // the entry itself, never followed
    Folder, // a folder: it and the missing levels above it are made
    Into,   // a folder that is entered as every level above it, nothing made
};

// Where a walk ended: the held folder and the name of the entry in it (not a
// link, unless Last::Entry; possibly missing), or the folder itself
// (Last::Folder or Last::Into, `name` empty). `err` is 0 or why the walk stopped; `unmade`
// names a folder that could not be made.
struct Place {
    int err = 0;
    Descriptor folder;
    QByteArray name;
    QByteArray unmade;
};

constexpr int maxLinks = 40;
// A level that changes under the walk is looked at again, but not forever.
constexpr int maxRetries = 100;

// The levels of a path, last first, without empty ones and ".".
void pushLevels(std::vector<QByteArray>& todo, const QByteArray& path)
{
    const QList<QByteArray> levels = path.split('/');
    for (auto it = levels.crbegin(); it != levels.crend(); ++it)
        if (!it->isEmpty() && *it != ".")
            todo.push_back(*it);
}

QByteArray readLinkAt(int folder, const QByteArray& name)
{
    QByteArray target(PATH_MAX + 1, Qt::Uninitialized);
    const ssize_t n = ::readlinkat(folder, name.constData(), target.data(), size_t(target.size()));
    if (n < 0 || n > PATH_MAX)
        return QByteArray();
    target.resize(n);
    return target;
}

int makeFolderIn(int parent, const QByteArray& name);

// Resolves `path` as the system would, but one level at a time from held
// folders, following a link only where the rule at the top of the header
// allows it. Used as root only: a run of another user follows every link, and
// the system's own lookup does that at the cost of one call.
Place walkTo(const QByteArray& path, Last last)
{
    refusedLink.clear();
    Place place;
    const bool absolute = path.startsWith('/');
    Descriptor at(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    QByteArray shown = absolute ? QByteArray() : QByteArray(".");
    if (at.get() < 0) {
        place.err = errno;
        return place;
    }
    std::vector<QByteArray> todo;
    pushLevels(todo, path);
    const bool entersLast = last == Last::Folder || last == Last::Into;
    if (todo.empty() && !entersLast) {
        place.err = EISDIR;
        return place;
    }
    int links = 0, retries = 0;
    const auto stop = [&](int err) {
        place.err = err;
        return std::move(place);
    };
    while (!todo.empty()) {
        const QByteArray level = std::move(todo.back());
        todo.pop_back();
        const bool isLast = todo.empty() && !entersLast;
        if (level == "..") {
            at.reset(::openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (at.get() < 0 || isLast)
                return stop(at.get() < 0 ? errno : EISDIR);
            shown = folderOf(shown.isEmpty() ? QByteArray("/") : shown);
            if (shown == "/")
                shown.clear();
            continue;
        }
        const QByteArray levelShown = shown + '/' + level;
        struct stat st {};
        if (::fstatat(at.get(), level.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return stop(errno);
            if (isLast) {
                place.name = level;
                break;
            }
            if (last != Last::Folder)
                return stop(ENOENT);
            if (const int err = makeFolderIn(at.get(), level); err != 0 && err != EEXIST) {
                place.unmade = levelShown;
                return stop(err);
            }
            if (++retries > maxRetries)
                return stop(EAGAIN);
            todo.push_back(level);
            continue;
        }
        if (S_ISLNK(st.st_mode) && !(isLast && last == Last::Entry)) {
            if (QString why = linkRefusal(at.get(), st, levelShown); !why.isEmpty()) {
                refusedLink = std::move(why);
                return stop(EACCES);
            }
            // A folder is never made through a link that leads nowhere (as
            // mkdir -p refuses it); a file is, as the system would.
            struct stat target {};
            if (last == Last::Folder && ::fstatat(at.get(), level.constData(), &target, 0) != 0)
                return stop(errno);
            const QByteArray to = readLinkAt(at.get(), level);
            if (++links > maxLinks || to.isEmpty())
                return stop(to.isEmpty() ? ENOENT : ELOOP);
            if (to.startsWith('/')) {
                at.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (at.get() < 0)
                    return stop(errno);
                shown.clear();
            }
            pushLevels(todo, to);
            // A link to "/" or "." names the folder reached so far: a folder
            // entered there is that one, a file cannot be.
            if (todo.empty() && !entersLast)
                return stop(EISDIR);
            continue;
        }
        if (isLast) {
            place.name = level;
            break;
        }
        if (!S_ISDIR(st.st_mode))
            return stop(ENOTDIR);
        Descriptor next(::openat(at.get(), level.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (next.get() < 0 || ::fstat(next.get(), &opened) != 0 || !S_ISDIR(opened.st_mode)) {
            // Changed since it was looked at: looked at again.
            if (next.get() < 0 && errno != ENOTDIR && errno != ELOOP)
                return stop(errno);
            if (++retries > maxRetries)
                return stop(EAGAIN);
            todo.push_back(level);
            continue;
        }
        at = std::move(next);
        shown = levelShown;
    }
    place.folder = std::move(at);
    return place;
}

// The folder of `nativePath` and the name of its entry there, held while an
// entry is made in it, so that its owner is the one of the folder the entry
// is in, whatever takes its path meanwhile. O_PATH: no permission to read the
// folder is needed. As root the path is walked (walkTo), else the system
// looks the folder up.
Place placeOf(const QByteArray& nativePath, Last last)
{
    refusedLink.clear();
    if (followsLinksWithCare())
        return walkTo(nativePath, last);
    Place place;
    place.folder.reset(::open(folderOf(nativePath).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (place.folder.get() < 0)
        place.err = errno;
    place.name = nameOf(nativePath);
    return place;
}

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

// Makes the folder `name` in `parent`: 0, or the errno of mkdirat. As root,
// a folder made in another user's folder becomes that user's.
int makeFolderIn(int parent, const QByteArray& name)
{
    if (::mkdirat(parent, name.constData(), 0777) != 0)
        return errno;
    if (::geteuid() == 0) {
        // By a descriptor: a link put in the new folder's place is never
        // followed to another folder.
        const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            takeFolderOwner(fd, parent);
            ::close(fd);
        }
    }
    return 0;
}

// Opens for appending; a file it has to make is made with O_EXCL, so that
// only a file made here takes its folder's owner.
int openAppending(const QByteArray& nativePath)
{
    constexpr int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const bool careful = followsLinksWithCare();
    for (int round = 0; round < 3; ++round) {
        if (!careful) {
            const int fd = ::open(nativePath.constData(), flags);
            if (fd >= 0 || errno != ENOENT)
                return fd;
        }
        const Place place = placeOf(nativePath, Last::File);
        if (place.err != 0) {
            errno = place.err;
            return -1;
        }
        if (careful) {
            // The walk found no link in the last level; one put there since
            // is not followed, but walked again.
            const int fd = ::openat(place.folder.get(), place.name.constData(), flags | O_NOFOLLOW);
            if (fd >= 0 || (errno != ENOENT && errno != ELOOP))
                return fd;
            if (errno == ELOOP)
                continue;
        }
        const int fd = ::openat(place.folder.get(), place.name.constData(), flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            takeFolderOwner(fd, place.folder.get());
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    if (careful)
        return -1;
    // Still missing, yet something has the name: a link to a file not yet
    // there, which is made through it.
    return ::open(nativePath.constData(), flags | O_CREAT, 0666);
}

} // namespace

// As root: the file opened for reading where the walk to it followed no link
// it may not (else -1 with EACCES and the reason); anything but a regular file
// is refused before it is opened, so no device is ever opened.
static int openWalkedForRead(const QByteArray& nativePath)
{
    for (int round = 0; round < 3; ++round) {
        const Place place = walkTo(nativePath, Last::File);
        if (place.err != 0) {
            errno = place.err;
            return -1;
        }
        struct stat st {};
        if (::fstatat(place.folder.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return -1;
        if (S_ISLNK(st.st_mode))
            continue; // put there since the walk: walked again
        if (!S_ISREG(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
            return -1;
        }
        const int fd = ::openat(place.folder.get(), place.name.constData(),
                                O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
        if (fd >= 0 || errno != ELOOP)
            return fd;
    }
    // Only someone who may change the folder swaps a link in so often, and
    // the walk follows none of theirs.
    refusedLink =
        QFile::decodeName(nativePath) +
        QStringLiteral(" was a symbolic link again each time it was opened; a run as root does not follow it");
    errno = EACCES;
    return -1;
}

QString refusedLinkText(int err)
{
    return err == EACCES ? refusedLink : QString();
}

Failure ownFileFailure(int err)
{
    return ownFileFailure(err, refusedLinkText(err));
}

Failure ownFileFailure(int err, const QString& link)
{
    const Failure failure = failureFromErrno(err);
    return link.isEmpty() ? failure : Failure(failure.number(), failure.description() + QStringLiteral(": ") + link);
}

QString rootLinkRefusal(int folder, const struct stat& link)
{
    struct stat st {};
    const bool othersLink = link.st_uid != ::geteuid();
    const bool othersFolder = ::fstat(folder, &st) != 0 || !onlyUserOrRootMayChange(st);
    if (!othersLink && !othersFolder)
        return QString();
    QString why = QStringLiteral("is a symbolic link");
    if (othersLink)
        why += QStringLiteral(" owned by user %1").arg(link.st_uid);
    if (othersFolder)
        why += QStringLiteral(" in a folder another user may change");
    return why + QStringLiteral("; a run as root does not follow it");
}

bool onlyUserOrRootMayChange(const struct stat& folder)
{
    if (!S_ISDIR(folder.st_mode))
        return false;
    if (folder.st_uid != ::geteuid() && folder.st_uid != 0)
        return false;
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (folder.st_mode & S_ISVTX) != 0;
}

int checkWritePath(const QByteArray& nativePath)
{
    refusedLink.clear();
    if (!followsLinksWithCare())
        return 0;
    const Place place = walkTo(nativePath, Last::File);
    return place.err == EACCES && !refusedLink.isEmpty() ? EACCES : 0;
}

int openOwnFileForAppend(const QByteArray& nativePath)
{
    refusedLink.clear();
    // As root the walk to the file comes first: a link it may not follow is
    // not even looked through.
    const int place = followsLinksWithCare() ? 0 : ownFilePlaceError(nativePath);
    if (place != 0 && place != ENOENT) {
        errno = place;
        return -1;
    }
    // Non-blocking, so a FIFO that took the file's place since the query cannot
    // hold the open; the descriptor's own type then decides.
    const int fd = openAppending(nativePath);
    if (fd < 0) {
        // A FIFO without a reader answers ENXIO to a non-blocking open.
        if (errno == ENXIO)
            errno = ENODEV;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

namespace {

// The folder of the file last reopened as root, held: a run appends a line per
// rename, and a walk from the root for each would cost a run a fifth more.
struct HeldAppendFolder {
    QByteArray path;
    Descriptor folder;
};
thread_local HeldAppendFolder heldAppendFolder;

// Opens the file in the held folder while its path still leads to that very
// folder (then the write lands where a walk would lead too); -1 with errno 0
// where the held folder does not serve.
int openInHeldFolder(const QByteArray& nativePath)
{
    errno = 0;
    const HeldAppendFolder& held = heldAppendFolder;
    if (held.folder.get() < 0 || held.path != folderOf(nativePath))
        return -1;
    struct stat now {
    }, kept{};
    if (::stat(held.path.constData(), &now) != 0 || ::fstat(held.folder.get(), &kept) != 0 ||
        now.st_dev != kept.st_dev || now.st_ino != kept.st_ino)
        return -1;
    const int fd = ::openat(held.folder.get(), nameOf(nativePath).constData(),
                            O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        errno = 0; // a new or replaced entry: the walk decides
    return fd;
}

} // namespace

int reopenOwnFileForAppend(const QByteArray& nativePath)
{
    refusedLink.clear();
    if (followsLinksWithCare()) {
        if (const int fd = openInHeldFolder(nativePath); fd >= 0)
            return fd;
    }
    const int fd = openAppending(nativePath);
    if (fd >= 0 && followsLinksWithCare()) {
        Place place = walkTo(nativePath, Last::File);
        if (place.err == 0)
            heldAppendFolder = {folderOf(nativePath), std::move(place.folder)};
    }
    // A FIFO without a reader answers ENXIO to a non-blocking open.
    if (fd < 0 && errno == ENXIO)
        errno = ENODEV;
    return fd;
}

int openOwnFolderOf(const QByteArray& nativePath, QByteArray& name)
{
    Place place = placeOf(nativePath, Last::Entry);
    if (place.err != 0) {
        errno = place.err;
        return -1;
    }
    name = place.name;
    return place.folder.release();
}

int openFolderWithCare(const QByteArray& nativePath)
{
    refusedLink.clear();
    if (!followsLinksWithCare())
        return ::open(nativePath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    Place place = walkTo(nativePath, Last::Into);
    if (place.err != 0) {
        errno = place.err;
        return -1;
    }
    return place.folder.release();
}

int namedFolderWithCare(const QByteArray& nativePath, QByteArray& folder)
{
    refusedLink.clear();
    folder.clear();
    if (!nativePath.startsWith('/'))
        return EINVAL;
    // The folders reached, each below the one before it as the system finds
    // them, with the text that names each; ".." goes back one.
    struct Reached {
        Descriptor fd;
        QByteArray text;
    };
    std::vector<Reached> reached;
    reached.push_back({Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), QByteArray()});
    if (reached.back().fd.get() < 0)
        return errno;
    // A level to take, or (`named` set) the text for the folder a link led
    // to, once its target's levels are taken: the link's own.
    struct Step {
        QByteArray level;
        std::optional<QByteArray> named;
    };
    std::vector<Step> todo;
    const auto pushPath = [&todo](const QByteArray& path) {
        std::vector<QByteArray> levels;
        pushLevels(levels, path);
        for (QByteArray& level : levels)
            todo.push_back({std::move(level), std::nullopt});
    };
    pushPath(nativePath);
    int links = 0, retries = 0;
    while (!todo.empty()) {
        Step step = std::move(todo.back());
        todo.pop_back();
        if (step.named) {
            reached.back().text = std::move(*step.named);
            continue;
        }
        const QByteArray& level = step.level;
        if (level == "..") {
            if (reached.size() > 1)
                reached.pop_back();
            else
                reached.front().text.clear(); // above the root is the root
            continue;
        }
        const int at = reached.back().fd.get();
        const QByteArray shown = reached.back().text + '/' + level;
        struct stat st {};
        if (::fstatat(at, level.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (S_ISLNK(st.st_mode)) {
            if (followsLinksWithCare()) {
                if (QString why = linkRefusal(at, st, shown); !why.isEmpty()) {
                    refusedLink = std::move(why);
                    return EACCES;
                }
            }
            const QByteArray to = readLinkAt(at, level);
            if (++links > maxLinks || to.isEmpty())
                return to.isEmpty() ? ENOENT : ELOOP;
            if (to.startsWith('/'))
                reached.erase(reached.begin() + 1, reached.end());
            todo.push_back({QByteArray(), shown});
            pushPath(to);
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        Descriptor next(::openat(at, level.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (next.get() < 0 || ::fstat(next.get(), &opened) != 0 || !S_ISDIR(opened.st_mode)) {
            // Changed since it was looked at: looked at again.
            if (next.get() < 0 && errno != ENOTDIR && errno != ELOOP)
                return errno;
            if (++retries > maxRetries)
                return EAGAIN;
            todo.push_back(std::move(step));
            continue;
        }
        reached.push_back({std::move(next), shown});
    }
    folder = reached.back().text.isEmpty() ? QByteArray("/") : reached.back().text;
    return 0;
}

int removeOwnEntry(const QByteArray& nativePath)
{
    refusedLink.clear();
    if (!followsLinksWithCare())
        return ::unlink(nativePath.constData()) == 0 ? 0 : errno;
    const Place place = placeOf(nativePath, Last::Entry);
    if (place.err != 0)
        return place.err;
    return ::unlinkat(place.folder.get(), place.name.constData(), 0) == 0 ? 0 : errno;
}

int makeOwnFolder(const QByteArray& nativePath)
{
    const Place parent = placeOf(nativePath, Last::Entry);
    if (parent.err != 0)
        return parent.err;
    return makeFolderIn(parent.folder.get(), parent.name);
}

int makeOwnFolders(const QString& path, QString* unmade)
{
    refusedLink.clear();
    const QByteArray clean = QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    if (followsLinksWithCare()) {
        const Place place = walkTo(clean, Last::Folder);
        if (unmade && !place.unmade.isEmpty())
            *unmade = QFile::decodeName(place.unmade);
        return place.err;
    }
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

void makeOwnFoldersToWrite(const QString& path)
{
    QString unmade;
    const int err = makeOwnFolders(path, &unmade);
    if (unmade.isEmpty() || (err != EACCES && err != EPERM && err != EROFS))
        return;
    const Failure denied = failureFromErrno(err);
    throw Failure(denied.number(), denied.description() + QStringLiteral(": the folder ") + unmade +
                                       QStringLiteral(" could not be made"));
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

int replaceEntryIn(int folder, const QByteArray& name, const QByteArray& data, std::optional<mode_t> mode,
                   bool laterThanOld)
{
    // Private (0600, ours) until it has its owner and mode; a name no other
    // program chose, as mkstemp makes one.
    QByteArray temp;
    int fd = -1;
    for (int round = 0; round < 100 && fd < 0; ++round) {
        temp = "." + name + "." + QByteArray::number(QRandomGenerator::global()->generate64() % 2176782336u, 36);
        fd = ::openat(folder, temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    struct stat old {};
    const bool hadOld = ::fstatat(folder, name.constData(), &old, 0) == 0;
    if (!mode)
        mode = hadOld ? (old.st_mode & 07777) : (0666 & ~currentUmask());
    giveOwnerOfPlace(fd, folder, name);
    // Every write is checked here: a short write on a full disk must fail the
    // whole replacement, not leave a cut file behind.
    bool ok = ::fchmod(fd, *mode) == 0 && writeAll(fd, data) && (!laterThanOld || !hadOld || stampLaterThan(fd, old)) &&
              ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::renameat(folder, temp.constData(), folder, name.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlinkat(folder, temp.constData(), 0);
        return err != 0 ? err : EIO;
    }
    return 0;
}

int replaceEntry(const QByteArray& nativePath, const QByteArray& data, std::optional<mode_t> mode, bool laterThanOld)
{
    const Place place = placeOf(nativePath, Last::Entry);
    if (place.err != 0)
        return place.err;
    return replaceEntryIn(place.folder.get(), place.name, data, mode, laterThanOld);
}

void replaceOwnFile(const QString& path, const QByteArray& data, bool laterThanOld)
{
    refusedLink.clear();
    const QByteArray native = QFile::encodeName(path);
    if (!followsLinksWithCare()) {
        const int place = ownFilePlaceError(native);
        if (place != 0 && place != ENOENT)
            throw failureFromErrno(place);
        if (const int err = replaceEntry(finalTarget(path), data, std::nullopt, laterThanOld))
            throw failureFromErrno(err);
        return;
    }
    // The walk ends at the file a chain of links leads to, where the rule
    // lets it follow them; nothing of it is a link then.
    const Place place = walkTo(native, Last::File);
    if (place.err != 0)
        throw ownFileFailure(place.err);
    // A link put in the file's place since is replaced, never followed.
    struct stat st {};
    if (::fstatat(place.folder.get(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISLNK(st.st_mode))
        throw failureFromErrno(S_ISDIR(st.st_mode) ? EISDIR : ENODEV);
    if (const int err = replaceEntryIn(place.folder.get(), place.name, data, std::nullopt, laterThanOld))
        throw failureFromErrno(err);
}

} // namespace platform
