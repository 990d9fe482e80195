#pragma once
#include "platform/system/display.h"
#include "platform/system/qtmessages.h"
#include "platform/system/qtruntimefolder.h"
#include "platform/system/quitsignals.h"

#include <QApplication>

#include <functional>
#include <optional>

namespace platform {

// The start both programs make, the first thing in main(), which makes the
// application object: a home folder from the user database where $HOME gives
// none, relative XDG places dropped before Qt reads them, Qt's
// messages held while it chooses its platform, the offscreen platform as the
// last resort where no display can be opened (Qt alone aborts; a plugin that
// may abort from within, or wait for ever, is tried in a child process
// first), read as Qt reads QT_QPA_PLATFORM and its own -platform argument
// (`argv` may then point into this object until it ends), and a private
// runtime folder for Qt to look into while it starts where the session's will
// not do. Lives until main() returns; what it holds goes in the reverse order.
class ProgramStart {
public:
    // How SIGTERM, SIGINT and SIGHUP are taken: as the system does, or
    // through the event loop (quitSignals()); then a standard error whose
    // reader has gone (a closed pipe) also fails a write instead of ending the
    // program between a rename and its log line.
    enum class QuitSignalsTaken { AsTheSystemDoes, ThroughEventLoop };
    ProgramStart(int& argc, char** argv, QuitSignalsTaken quitSignals);
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    QApplication& application() { return *app_; }
    // Null unless the signals come through the event loop.
    QuitSignals* quitSignals() { return quitSignals_ ? &*quitSignals_ : nullptr; }

    // True when there is no home folder (see takeHomeFromUserDatabase): the
    // line "<before><why><after>" has then gone to standard error, nothing else
    // was made (no application object), and the program ends with status 2
    // having done nothing. Asked first, before anything else here.
    bool refusedWithoutHome(const char* before, const char* after) const;

    // True when no display could be opened and `runsWithout` (asked only
    // then; none: nothing does) does not accept the offscreen platform. The
    // line "<before><why><after>" has then gone to standard error, and the
    // program ends with status 2 having done nothing. Also true, saying
    // nothing, after refusedWithoutHome().
    bool refusedWithoutDisplay(const char* before, const char* after,
                               const std::function<bool()>& runsWithout = nullptr) const;

private:
    QString noHome_; // why there is no home folder; empty when there is one
    std::optional<QtMessages> qtMessages_;
    std::optional<DisplayChoice> display_;
    std::optional<QtRuntimeFolder> runtimeFolder_;
    std::optional<QApplication> app_;
    std::optional<QuitSignals> quitSignals_;
    bool displayOpened_ = false;
};

} // namespace platform
