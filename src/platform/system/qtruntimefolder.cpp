#include "platform/system/qtruntimefolder.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char* const kVariable = "XDG_RUNTIME_DIR";

// Whether Qt takes the folder the variable names as it is: ours, a folder,
// and for us alone; for any other folder it makes one of its own in the
// temporary folder. A folder a Wayland display is found in (WAYLAND_DISPLAY
// names a socket there, as after sudo -E from a Wayland desktop) stays,
// whoever's it is: without it no window could be shown.
bool keptAsItIs()
{
    const QByteArray path = qgetenv(kVariable);
    struct stat st {};
    if (!path.startsWith('/') || ::stat(path.constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700)
        return true;
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    return !wayland.isEmpty() && !wayland.startsWith('/');
}

} // namespace

QtRuntimeFolder::QtRuntimeFolder()
{
    if (keptAsItIs())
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
