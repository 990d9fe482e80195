#include "platform/system/scratchfolder.h"
#include "platform/system/arguments.h"
#include "platform/system/failure.h"
#include "platform/system/ownfiles.h"
#include "platform/system/places.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view namePrefix = ".vexorren-";
constexpr size_t nameSuffixLength = 6;
// Far deeper than anything made in a scratch folder.
constexpr int maxDepth = 8;

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The pid in the name of a scratch folder (".vexorren-<pid>-XXXXXX"); 0 for a
// name that is not one.
pid_t pidInName(std::string_view name)
{
    if (!name.starts_with(namePrefix))
        return 0;
    name.remove_prefix(namePrefix.size());
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 10 || name.size() != dash + 1 + nameSuffixLength ||
        name[0] == '0')
        return 0;
    long long pid = 0;
    for (const char c : name.substr(0, dash)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    for (const char c : name.substr(dash + 1))
        if (!isAsciiAlnum(c))
            return 0;
    return pid <= std::numeric_limits<pid_t>::max() ? pid_t(pid) : 0;
}

// Removes everything in the open folder `dir` without following a link: a
// link goes, never what it names. What is deeper than maxDepth stays.
void removeContents(int dir, int depth)
{
    const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* d = ::fdopendir(listed);
    if (d == nullptr) {
        ::close(listed);
        return;
    }
    // Names first: a folder changed while it is read may skip entries.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(d);
    for (const std::string& name : names) {
        if (::unlinkat(dir, name.c_str(), 0) == 0 || errno != EISDIR || depth >= maxDepth)
            continue;
        const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            continue;
        removeContents(sub, depth + 1);
        ::close(sub);
        ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
    }
}

// Removes the folders of ended runs from the safe place `place`.
void removeLeftoversIn(const QByteArray& place)
{
    const int placeFd = ::open(place.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (placeFd < 0)
        return;
    DIR* d = ::fdopendir(placeFd);
    if (d == nullptr) {
        ::close(placeFd);
        return;
    }
    const int dir = ::dirfd(d);
    std::vector<std::pair<std::string, pid_t>> found;
    for (int examined = 0; examined < ScratchFolder::maxLeftoverEntries; ++examined) {
        const dirent* e = ::readdir(d);
        if (e == nullptr)
            break;
        if (const pid_t pid = pidInName(e->d_name); pid > 0)
            found.emplace_back(e->d_name, pid);
    }
    for (const auto& [name, pid] : found) {
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !isPrivateFolder(st))
            continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        // A run that lives in another pid namespace still holds its lock.
        if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
            isPrivateFolder(opened) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removeContents(fd, 0);
            ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
        }
        ::close(fd);
    }
    ::closedir(d);
}

// Whether a candidate as given, or a place it resolves to, is looked at for
// the first time in this process.
enum class Look { Candidate, Place };
bool firstLook(Look kind, const QString& key)
{
    static std::mutex mutex;
    static std::set<QString> candidates, places;
    const std::lock_guard lock(mutex);
    return (kind == Look::Candidate ? candidates : places).insert(key).second;
}

// A candidate's path as a message shows it: escaped, and cut where a path
// of any use has long ended.
QString shownPath(const QString& path)
{
    constexpr qsizetype shownLength = 200;
    const QString shown = printableText(path.left(shownLength));
    return path.size() > shownLength ? shown + QStringLiteral("...") : shown;
}

// Why a folder could not be made in a place: the errno of the making.
QString whyNotMade(int err)
{
    if (err == EACCES || err == EPERM)
        return QStringLiteral("may not be written");
    if (err == EROFS)
        return QStringLiteral("is on a read-only file system");
    return failureFromErrno(err).description();
}

// Why a candidate is no safe place: the errno safePlace gave, and the level
// that others may change.
QString whyUnsafe(int err, const QString& changeable)
{
    if (err == EACCES && !changeable.isEmpty())
        return QStringLiteral("other users may change ") + shownPath(changeable);
    if (err == ENOENT)
        return QStringLiteral("names nothing");
    if (err == ENOTDIR)
        return QStringLiteral("is not a folder");
    return failureFromErrno(err).description();
}

// The last name of a made folder: the pid that made it, and six letters or
// digits nobody can guess.
QByteArray folderName()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name =
        QByteArray(namePrefix.data(), qsizetype(namePrefix.size())) + QByteArray::number(::getpid()) + '-';
    for (size_t i = 0; i < nameSuffixLength; ++i)
        name += letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    return name;
}

} // namespace

bool isPrivateFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

ScratchFolder::ScratchFolder(const QStringList& candidates)
{
    error_ = ENOENT;
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        if (!candidate.startsWith(u'/')) {
            passedOver_.append(shownPath(candidate) + QStringLiteral(": is not an absolute path"));
            continue;
        }
        int error = 0;
        QString changeable;
        const QString place = safePlace(candidate, error, &changeable);
        if (place.isEmpty()) {
            error_ = error;
            passedOver_.append(shownPath(candidate) + QStringLiteral(": ") + whyUnsafe(error, changeable));
            continue;
        }
        if (firstLook(Look::Place, place))
            removeLeftoversIn(QFile::encodeName(place));
        error_ = makeIn(place);
        if (error_ == 0)
            break;
        passedOver_.append(shownPath(candidate) + QStringLiteral(": ") + whyNotMade(error_));
    }
    if (path_.isEmpty())
        signalHold_.release();
}

int ScratchFolder::makeIn(const QString& place)
{
    // The place held open: the folder is made, opened and removed in it by
    // its name alone.
    const int placeFd = ::open(QFile::encodeName(place).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (placeFd < 0)
        return errno;
    QByteArray name;
    {
        // Made without the right to enter it, which it gets once it is
        // locked: a run removing the folders of ended runs never takes it for
        // one between its making and its lock. The name is new or the folder
        // is not made: an existing one is never taken over.
        OwnerOnlyFiles ownerOnly;
        for (int attempt = 0;; ++attempt) {
            name = folderName();
            if (::mkdirat(placeFd, name.constData(), 0600) == 0)
                break;
            if (errno != EEXIST || attempt == 100) {
                const int err = errno;
                ::close(placeFd);
                return err;
            }
        }
    }
    const int fd = ::openat(placeFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        ::unlinkat(placeFd, name.constData(), AT_REMOVEDIR);
        ::close(placeFd);
        return err;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0600) {
        // Not the folder just made: left to whoever made it.
        ::close(fd);
        ::close(placeFd);
        return EACCES;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, 0700) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlinkat(placeFd, name.constData(), AT_REMOVEDIR);
        ::close(placeFd);
        return err;
    }
    fd_ = fd;
    placeFd_ = placeFd;
    name_ = name;
    path_ = QFile::decodeName(QFile::encodeName(place == QLatin1String("/") ? QString() : place) + '/' + name);
    return 0;
}

ScratchFolder::~ScratchFolder()
{
    if (path_.isEmpty())
        return;
    // Only what was made here, without following a link out of it; the lock
    // goes with the folder.
    removeContents(fd_, 0);
    ::unlinkat(placeFd_, name_.constData(), AT_REMOVEDIR);
    ::close(fd_);
    ::close(placeFd_);
    signalHold_.release();
}

QString ScratchFolder::safePlace(const QString& candidate, int& error, QString* changeable)
{
    if (candidate.isEmpty() || !candidate.startsWith(u'/')) {
        error = ENOENT;
        return {};
    }
    // As root, realpath must not follow what another user may swap meanwhile:
    // a link of theirs, or an entry in a folder they may change, could lead
    // it into any of root's folders, which would pass every check below. The
    // path is resolved along levels that stay instead.
    QByteArray given = QFile::encodeName(candidate);
    if (::geteuid() == 0) {
        const SteadyPath steady = pathOnlyUserOrRootMayChange(given, SteadyEnd::Folder, false);
        error = steady.error;
        if (error != 0) {
            if (changeable)
                *changeable = QFile::decodeName(steady.changeable);
            return {};
        }
        given = steady.resolved;
    }
    char* real = ::realpath(given.constData(), nullptr);
    if (real == nullptr) {
        error = errno;
        return {};
    }
    const QByteArray resolved(real);
    std::free(real);
    // Each level up to the root, the folder itself first.
    for (QByteArray level = resolved;;) {
        struct stat st {};
        if (::lstat(level.constData(), &st) != 0) {
            error = errno;
            return {};
        }
        if (!S_ISDIR(st.st_mode)) {
            error = ENOTDIR;
            return {};
        }
        if (!onlyUserOrRootMayChange(st)) {
            error = EACCES;
            if (changeable)
                *changeable = QFile::decodeName(level);
            return {};
        }
        if (level == "/")
            break;
        const qsizetype slash = level.lastIndexOf('/');
        level = slash > 0 ? level.left(slash) : QByteArray("/");
    }
    return QFile::decodeName(resolved);
}

QString ScratchFolder::whyNoneFits(const QStringList& candidates)
{
    // The candidates are a few places of the program's own; the reasons of a
    // longer list are cut, so the text stays a line.
    constexpr qsizetype shownReasons = 8;
    const ScratchFolder probe(candidates);
    if (probe.isValid())
        return {};
    QString why = probe.passedOver().mid(0, shownReasons).join(QStringLiteral("; "));
    if (probe.passedOver().size() > shownReasons)
        why += QStringLiteral("; ...");
    return why;
}

void ScratchFolder::removeLeftovers(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        if (!firstLook(Look::Candidate, candidate))
            continue;
        int error = 0;
        const QString place = safePlace(candidate, error);
        if (!place.isEmpty() && firstLook(Look::Place, place))
            removeLeftoversIn(QFile::encodeName(place));
    }
}

QStringList ScratchFolder::defaultCandidates(const QStringList& ownFolders)
{
    // /tmp as well: a root run with a user's environment may be given a
    // temporary folder that the user could change, which is never used.
    // Qt's temporary folder is empty where $TMPDIR names nothing.
    const QString temporary = QDir::tempPath();
    QStringList candidates;
    if (!temporary.isEmpty())
        candidates.append(temporary);
    if (QDir::cleanPath(temporary) != QLatin1String("/tmp"))
        candidates.append(QStringLiteral("/tmp"));
    candidates += ownFolders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        candidates.append(runtime);
    return candidates;
}

OwnerOnlyFiles::OwnerOnlyFiles() : previous_(::umask(077)) {}

OwnerOnlyFiles::~OwnerOnlyFiles()
{
    ::umask(previous_);
}

} // namespace platform
