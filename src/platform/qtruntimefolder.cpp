#include "platform/qtruntimefolder.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char* const kVariable = "XDG_RUNTIME_DIR";

// Whether the variable names something Qt finds in place.
bool namesSomething()
{
    const QByteArray path = qgetenv(kVariable);
    struct stat st {};
    return path.startsWith('/') && ::stat(path.constData(), &st) == 0;
}

} // namespace

QtRuntimeFolder::QtRuntimeFolder()
{
    if (namesSomething())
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
