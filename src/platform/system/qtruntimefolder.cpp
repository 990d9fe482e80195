#include "platform/system/qtruntimefolder.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char* const kVariable = "XDG_RUNTIME_DIR";

// Whether Qt may open a Wayland display: the platforms it will try (their
// names, as the display choice gives them) name Wayland before one that
// always opens. None given, Qt chooses by itself, and may choose Wayland.
bool waylandMayBeChosen(const QStringList& platforms)
{
    if (platforms.isEmpty())
        return true;
    for (const QString& name : platforms) {
        if (name.startsWith(QLatin1String("wayland")))
            return true;
        if (name == QLatin1String("offscreen") || name == QLatin1String("minimal"))
            return false;
    }
    return false;
}

// Whether a relative $WAYLAND_DISPLAY names a socket of the user's in the
// runtime folder `runtime`. Another user's socket, or a file of any other
// kind, names no display of ours; an absolute name is found without the
// runtime folder.
bool ownWaylandSocketIn(const QByteArray& runtime)
{
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty() || display.startsWith('/'))
        return false;
    const QByteArray socket = runtime + '/' + display;
    struct stat st {};
    return ::lstat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

// Whether the folder the variable names stays as it is: one Qt takes, or one
// that holds the socket of a Wayland display Qt may open, which the window
// needs. For any other folder Qt would make one of its own in the temporary
// folder.
bool keptAsItIs(const QStringList& platforms)
{
    const QByteArray path = qgetenv(kVariable);
    if (!path.startsWith('/'))
        return false;
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && isPrivateFolder(st))
        return true;
    return waylandMayBeChosen(platforms) && ownWaylandSocketIn(path);
}

} // namespace

QtRuntimeFolder::QtRuntimeFolder(const QStringList& platforms)
{
    if (keptAsItIs(platforms))
        return;
    folder_ = std::make_unique<ScratchFolder>(ScratchFolder::defaultCandidates());
    if (!folder_->isValid()) {
        // Qt does as it would have done.
        folder_.reset();
        return;
    }
    if (qEnvironmentVariableIsSet(kVariable))
        saved_ = qgetenv(kVariable);
    qputenv(kVariable, QFile::encodeName(folder_->path()));
}

void QtRuntimeFolder::end()
{
    if (!folder_)
        return;
    if (saved_)
        qputenv(kVariable, *saved_);
    else
        qunsetenv(kVariable);
    folder_.reset();
}

} // namespace platform
