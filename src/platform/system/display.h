#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Qt aborts when none of the platforms it tries can be opened: a DISPLAY whose
// X server is gone, a compositor that quit, a plugin that is not installed.
// So a program gives Qt the platforms it would try anyway, in Qt's own order,
// with the offscreen platform last, and once the application object exists
// asks whether Qt had to fall back on that one. A platform whose plugin itself
// aborts where it cannot open is tried in a child process first.
class DisplayChoice {
public:
    // Before the application object exists: sets QT_QPA_PLATFORM to that list.
    DisplayChoice();
    // Qt goes on to the next platform of its list where xcb or Wayland cannot
    // open, and offscreen and minimal always open; any other plugin may end the
    // program from within where it cannot (linuxfb without a framebuffer, eglfs
    // without a DRM device, minimalegl without EGL: Qt aborts). Where the list
    // reaches such a platform, Qt is first started on it in a child process,
    // and where that child ends without a screen and a window made on it, Qt
    // is given the offscreen platform alone, as where no display can be
    // opened. Called after the runtime folder is in place (the child starts
    // Qt as the program would) and before the application object.
    void tryWhereQtMayAbort();
    // Once the application object exists: puts QT_QPA_PLATFORM back as it
    // was, so that the programs started from here choose their own, and tells
    // whether a platform the environment names was opened (false: Qt fell back
    // on the offscreen platform, or nothing named a display).
    bool opened();
    // Why not, naming what was tried, for one line on standard error.
    QString problem() const;

private:
    std::optional<QByteArray> saved_; // QT_QPA_PLATFORM as found; none when unset
    QStringList tried_;               // before the offscreen platform; empty when nothing names a display
    bool fromVariable_ = false;       // tried_ is what QT_QPA_PLATFORM names
    bool fallbackAdded_ = false;
};

} // namespace platform
