#pragma once
#include "platform/system/platformchoice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace platform {

// Qt aborts when none of the platforms it tries can be opened: a DISPLAY whose
// X server is gone, a compositor that quit, a plugin that is not installed.
// So a program gives Qt the platforms it would try anyway, in Qt's own order,
// with the offscreen platform last, and once the application object exists
// asks whether Qt had to fall back on that one. A platform whose plugin itself
// aborts where it cannot open is tried in a child process first. Where Qt's
// -platform argument names the platforms, that list is the one read and
// changed, as Qt reads that one (platformchoice.h).
class DisplayChoice {
public:
    // How long a trial in a child process may take before the platform
    // counts as one that does not open.
    static constexpr std::chrono::milliseconds kTrialLimit{10'000};

    // Before the application object exists, given the arguments it is to be
    // made with: gives Qt that list, in QT_QPA_PLATFORM or in the value of the
    // -platform argument that counts (argv then points into this object,
    // which must outlive the application object).
    DisplayChoice(int argc, char** argv);
    DisplayChoice(const DisplayChoice&) = delete;
    DisplayChoice& operator=(const DisplayChoice&) = delete;

    // The names of the platforms Qt is to try, in order.
    QStringList platforms() const;
    // Qt goes on to the next platform of its list where xcb or Wayland cannot
    // open, and offscreen and minimal always open; any other plugin may end the
    // program from within where it cannot (linuxfb without a framebuffer, eglfs
    // without a DRM device, minimalegl without EGL: Qt aborts), or wait for
    // ever (eglfs reading a FIFO named as its configuration). Where the list
    // reaches such a platform, Qt is first started on it in a child process,
    // with the program's arguments, and where that child ends without a
    // screen and a window made on it, or has not answered within `limit`,
    // Qt is given the offscreen platform alone, as where no display can be
    // opened. Called after the runtime folder is in place (the child starts
    // Qt as the program would) and before the application object.
    void tryWhereQtMayAbort(std::chrono::milliseconds limit = kTrialLimit);
    // Once the application object exists: puts QT_QPA_PLATFORM back as it
    // was, so that the programs started from here choose their own, and tells
    // whether a platform the environment or the arguments name was opened
    // (false: Qt fell back on the offscreen platform, or nothing named a
    // display).
    bool opened();
    // Why not, naming what was tried, for one line on standard error.
    QString problem() const;

private:
    // Hands Qt `list` where it reads it.
    void give(const QByteArray& list);

    int argc_;
    char** argv_;
    PlatformChoice choice_;
    QByteArray replaced_;             // what given_ takes the place of: the list named, or Qt's start list
    std::optional<QByteArray> saved_; // QT_QPA_PLATFORM as found; none when unset
    QList<QByteArray> tried_;         // before the offscreen platform; empty when nothing names a display
    QByteArray given_;                // the list Qt is given
    bool variableSet_ = false;        // QT_QPA_PLATFORM holds given_
    bool fallbackAdded_ = false;
};

} // namespace platform
