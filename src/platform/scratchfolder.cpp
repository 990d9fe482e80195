#include "platform/scratchfolder.h"
#include "platform/quitsignals.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// The first ending signal taken while a scratch folder exists; 0 for none.
std::atomic<int> notedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler sets the signal without a lock");

extern "C" void noteEndingSignal(int signalNumber)
{
    int none = 0;
    notedSignal.compare_exchange_strong(none, signalNumber);
}

} // namespace

ScratchFolder::ScratchFolder(const QStringList& candidates)
{
    notedSignal.store(0);
    for (size_t i = 0; i < kEndingSignals.size(); ++i)
        replaced_[i] = replaceSignalAction(kEndingSignals[i], &noteEndingSignal, previous_[i]);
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
        restoreSignals();
}

ScratchFolder::~ScratchFolder()
{
    if (path_.isEmpty())
        return;
    // Only what was made here: the folder is ours alone, and QDir does not
    // follow a link out of it.
    QDir(path_).removeRecursively();
    restoreSignals();
}

void ScratchFolder::restoreSignals()
{
    for (size_t i = 0; i < kEndingSignals.size(); ++i)
        if (replaced_[i])
            ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    replaced_ = {};
    if (const int noted = notedSignal.exchange(0); noted != 0)
        ::raise(noted);
}

QStringList ScratchFolder::defaultCandidates()
{
    QStringList candidates{QDir::tempPath()};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        candidates.append(runtime);
    return candidates;
}

int scratchFolderHeldSignal()
{
    return notedSignal.load();
}

} // namespace platform
