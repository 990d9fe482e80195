#pragma once
#include "platform/system/scratchfolder.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace platform {

// Qt looks into its runtime folder while the application object is made, and
// makes one where $XDG_RUNTIME_DIR names none: the folder it names, or, where
// it is unset, a "runtime-<user>" folder in the temporary folder, or at the
// root of the file system where $TMPDIR names nothing (from cron), which then
// stays there and which no other user can make theirs, who are told so on
// every start. Made just before the application object and ended just after
// it, this gives Qt a private scratch folder to look into instead where the
// variable names nothing Qt takes (also a folder that is another user's, as
// after sudo -E, or open to others), so that nothing is made where the
// program does not work; then $XDG_RUNTIME_DIR is as it was, for Qt and for
// any program started. A folder that holds the socket of a Wayland display
// of the user's (a socket the effective user owns, named by $WAYLAND_DISPLAY
// there, or in full) stays as it is where Qt may open that display: the
// window needs it. On the offscreen or minimal platform nothing needs it.
// Made after the display choice, it reads the platforms Qt will try from
// $QT_QPA_PLATFORM. A name without its socket, or another user's socket (the
// desktop user's, after sudo -E), keeps nothing: the folder is replaced as
// any other that Qt would not take.
class QtRuntimeFolder {
public:
    QtRuntimeFolder();
    ~QtRuntimeFolder() { end(); }
    QtRuntimeFolder(const QtRuntimeFolder&) = delete;
    QtRuntimeFolder& operator=(const QtRuntimeFolder&) = delete;

    // Puts the variable back and removes the folder; again does nothing.
    void end();

private:
    std::unique_ptr<ScratchFolder> folder_;
    std::optional<QByteArray> saved_; // the variable's value; none when it was unset
};

} // namespace platform
