#include "platform/scratchfolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <pthread.h>

namespace platform {

ScratchFolder::ScratchFolder(const QStringList& candidates)
{
    sigset_t ending;
    sigemptyset(&ending);
    for (const int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
        sigaddset(&ending, s);
    pthread_sigmask(SIG_BLOCK, &ending, &previousMask_);
    error_ = ENOENT;
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty() || !candidate.startsWith(u'/'))
            continue;
        // mkdtemp gives the folder mode 0700 and a name no other program
        // chose, or fails: an existing name is never taken over.
        QByteArray pattern = QFile::encodeName(QDir::cleanPath(candidate)) + "/.vexorren-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = errno;
            continue;
        }
        path_ = QFile::decodeName(pattern);
        error_ = 0;
        break;
    }
    if (path_.isEmpty())
        pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

ScratchFolder::~ScratchFolder()
{
    if (path_.isEmpty())
        return;
    // Only what was made here: the folder is ours alone, and QDir does not
    // follow a link out of it.
    QDir(path_).removeRecursively();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

QStringList ScratchFolder::defaultCandidates()
{
    QStringList candidates{QDir::tempPath()};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        candidates.append(runtime);
    return candidates;
}

} // namespace platform
