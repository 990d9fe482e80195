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
