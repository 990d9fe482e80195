#include "platform/system/places.h"
#include "platform/system/arguments.h"
#include "platform/system/failure.h"
#include "platform/system/ownfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The home folder the user database names for `uid`; nullopt without an
// entry (or where the database cannot be read).
std::optional<QByteArray> databaseHome(uid_t uid)
{
    std::vector<char> buffer(1024);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int err = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        if (err == ERANGE && buffer.size() < (size_t(1) << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (err != 0 || found == nullptr || entry.pw_dir == nullptr)
            return std::nullopt;
        return QByteArray(entry.pw_dir);
    }
}

} // namespace

QString takeHomeFromUserDatabase()
{
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return QString();
    const uid_t uid = ::geteuid();
    const QString unset = home.isEmpty() ? QStringLiteral("HOME is not set") : QStringLiteral("HOME is not absolute");
    const std::optional<QByteArray> found = databaseHome(uid);
    if (!found)
        return unset + QStringLiteral(", and the user database has no entry for user %1").arg(uid);
    const QString shown = printableText(QFile::decodeName(*found));
    if (!found->startsWith('/') || QDir::cleanPath(QFile::decodeName(*found)) == QLatin1String("/"))
        return unset +
               QStringLiteral(", and the user database names no home folder for user %1 (\"%2\")").arg(uid).arg(shown);
    struct stat st {};
    const int err = ::stat(found->constData(), &st) == 0 ? 0 : errno;
    if (err != 0 || !S_ISDIR(st.st_mode)) {
        const QString why = err == 0 ? QStringLiteral("is not a folder")
                            : err == ENOENT || err == ENOTDIR
                                ? QStringLiteral("does not exist")
                                : QStringLiteral("cannot be used: ") + failureFromErrno(err).description();
        return unset + QStringLiteral(", and the home folder the user database names for user %1, %2, %3")
                           .arg(uid)
                           .arg(shown, why);
    }
    qputenv("HOME", *found);
    return QString();
}

SteadyPath pathOnlyUserOrRootMayChange(const QByteArray& nativePath, SteadyEnd end, bool everyoneMayRead)
{
    // Resolved by hand, a name at a time: each is looked at in a folder that
    // was found to be one only they may change, so what was looked at stays.
    constexpr int mostLinks = 40; // as the kernel allows
    const uid_t user = ::geteuid();
    const auto theirs = [user](const struct stat& st) { return st.st_uid == user || st.st_uid == 0; };
    const auto steadyFolder = [&](const struct stat& st) {
        return onlyUserOrRootMayChange(st) && (!everyoneMayRead || (st.st_mode & S_IXOTH) != 0);
    };
    SteadyPath out;
    const auto fail = [&out](int error, const QByteArray& level = {}) {
        out.error = error;
        out.changeable = level;
        return std::move(out);
    };
    struct stat st {};
    if (!nativePath.startsWith('/'))
        return fail(ENOENT);
    if (::lstat("/", &st) != 0)
        return fail(errno);
    if (!steadyFolder(st))
        return fail(EACCES, "/");
    QByteArrayList rest = nativePath.split('/');
    QByteArray at; // the folder reached, "" for the root
    int links = 0;
    while (!rest.isEmpty()) {
        const QByteArray name = rest.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            at.truncate(qMax<qsizetype>(at.lastIndexOf('/'), 0));
            continue;
        }
        const QByteArray next = at + '/' + name;
        if (::lstat(next.constData(), &st) != 0)
            return fail(errno);
        if (S_ISLNK(st.st_mode)) {
            if (!theirs(st))
                return fail(EACCES, next);
            if (++links > mostLinks)
                return fail(ELOOP);
            QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
            const ssize_t size = ::readlink(next.constData(), target.data(), size_t(target.size()));
            if (size <= 0 || size >= target.size())
                return fail(size < 0 ? errno : ENOENT);
            target.truncate(size);
            rest = target.split('/') + rest;
            if (target.startsWith('/'))
                at.clear();
            continue;
        }
        if (rest.isEmpty() && end == SteadyEnd::File) {
            if (!S_ISREG(st.st_mode))
                return fail(S_ISDIR(st.st_mode) ? EISDIR : ENODEV);
            if (!theirs(st) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
                (everyoneMayRead && (st.st_mode & S_IROTH) == 0))
                return fail(EACCES, next);
            out.resolved = next;
            return out;
        }
        // A folder, as anything followed by a name (or a "/") must be.
        if (!S_ISDIR(st.st_mode))
            return fail(ENOTDIR);
        if (!steadyFolder(st))
            return fail(EACCES, next);
        at = next;
    }
    if (end == SteadyEnd::File)
        return fail(EISDIR);
    out.resolved = at.isEmpty() ? QByteArray("/") : at;
    return out;
}

QString xdgHome(const char* variable, const QString& fallback)
{
    const QString place = qEnvironmentVariable(variable);
    return place.isEmpty() || QDir::isRelativePath(place) ? QDir::homePath() + QLatin1Char('/') + fallback : place;
}

void ignoreRelativeXdgPlaces()
{
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        if (!qEnvironmentVariableIsEmpty(variable) && QDir::isRelativePath(qEnvironmentVariable(variable)))
            qunsetenv(variable);
}

QString programFolder()
{
    QString folder = qEnvironmentVariable("VEXORREN_HOME");
    if (folder.isEmpty())
        folder = xdgHome("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/vexorren");
    makeOwnFolders(folder);
    return folder;
}

QString programFile(const QString& name)
{
    return programFolder() + QLatin1Char('/') + name;
}

QString shippedFilePlace(const QString& name)
{
    const QString bin = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return QDir::cleanPath(bin + QStringLiteral("/../share/vexorren/") + name);
}

QString shippedFile(const QString& name)
{
    const QFileInfo file(shippedFilePlace(name));
    return file.isFile() ? file.canonicalFilePath() : QString();
}

} // namespace platform
