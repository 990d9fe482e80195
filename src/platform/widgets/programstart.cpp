#include "platform/widgets/programstart.h"
#include "platform/system/places.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>

namespace platform {

ProgramStart::ProgramStart(int& argc, char** argv, QuitSignalsTaken quitSignals)
{
    ignoreRelativeXdgPlaces();
    qtMessages_.emplace();
    display_.emplace();
    // Qt makes a runtime folder of its own while it starts where the session
    // gives none: it looks into a private one of ours instead.
    runtimeFolder_.emplace();
    app_.emplace(argc, argv);
    runtimeFolder_->end();
    qtMessages_->platformChosen();
    if (quitSignals == QuitSignalsTaken::ThroughEventLoop) {
        quitSignals_.emplace();
        std::signal(SIGPIPE, SIG_IGN);
    }
    displayOpened_ = display_->opened();
}

bool ProgramStart::refusedWithoutDisplay(const char* before, const char* after,
                                         const std::function<bool()>& runsWithout) const
{
    if (displayOpened_ || (runsWithout && runsWithout()))
        return false;
    const QByteArray line = before + display_->problem().toLocal8Bit() + after;
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return true;
}

} // namespace platform
