/*
 * Builds the start in a fixed order: home folder, XDG places, captured Qt messages, the display
 * choice, a private runtime folder while QApplication is made, then quit signals. The refused
 * methods tell main() afterwards whether to stop.
 */
#include "platform/widgets/programstart.h"
#include "platform/system/places.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>

namespace platform {

ProgramStart::ProgramStart(int& argc, char** argv, QuitSignalsTaken quitSignals)
{
    noHome_ = takeHomeFromUserDatabase();
    // Without a home folder nothing else is made, so app_ stays empty and refusedWithoutDisplay
    // answers true in silence.
    if (!noHome_.isEmpty())
        return;
    ignoreRelativeXdgPlaces();
    qtMessages_.emplace();
    display_.emplace(argc, argv);
    // Qt makes a runtime folder of its own while it starts where the session
    // gives none: it looks into a private one of ours instead.
    runtimeFolder_.emplace(display_->platforms());
    display_->tryWhereQtMayAbort();
    app_.emplace(argc, argv);
    runtimeFolder_->end();
    qtMessages_->platformChosen();
    if (quitSignals == QuitSignalsTaken::ThroughEventLoop) {
        quitSignals_.emplace();
        // With signals through the event loop, a write to a closed pipe fails rather than ending
        // the program.
        std::signal(SIGPIPE, SIG_IGN);
    }
    displayOpened_ = display_->opened();
}

bool ProgramStart::refusedWithoutHome(const char* before, const char* after) const
{
    if (noHome_.isEmpty())
        return false;
    const QByteArray line = before + noHome_.toLocal8Bit() + after;
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return true;
}

bool ProgramStart::refusedWithoutDisplay(const char* before, const char* after,
                                         const std::function<bool()>& runsWithout) const
{
    if (!app_)
        return true;
    if (displayOpened_ || (runsWithout && runsWithout()))
        return false;
    const QByteArray line = before + display_->problem().toLocal8Bit() + after;
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return true;
}

} // namespace platform
