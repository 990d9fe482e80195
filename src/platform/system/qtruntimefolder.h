#pragma once
#include "platform/system/scratchfolder.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

// Qt looks into its runtime folder while the application object is made, and
// makes one where $XDG_RUNTIME_DIR names none it takes: it takes only a
// folder of the effective user's whose permissions are 0700, and no link, not
// even one to such a folder. This keeps only what isPrivateFolder allows, which
// lets no sticky, setgid or setuid bit pass either: such a rare folder is
// replaced too, which Qt does not notice. Where the variable names nothing,
// Qt first makes that folder (its last level, mode 0700; a relative name in
// the current folder); where it cannot, where the variable is unset or empty,
// and where it names a folder Qt does not take, Qt makes a "runtime-<user>"
// folder in the temporary folder, or at the root of the file system where
// $TMPDIR names nothing (from cron), which then stays there and which no
// other user can make theirs, who are told so on every start. Made just
// before the application object and ended just after it, this gives Qt a
// private scratch folder to look into instead wherever the variable names no
// folder Qt takes (nothing, a link, another user's folder as after sudo -E,
// one open to others), so that nothing is made where the program does not
// work; then $XDG_RUNTIME_DIR is as it was, for Qt and for any program
// started.
// One other folder stays as it is: one that holds the socket of a Wayland
// display of the user's named by a relative $WAYLAND_DISPLAY, a socket the
// effective user owns, where Qt may open that display, for the display is
// found only there (where Qt does not take that folder it still makes its
// own: the display comes first). An absolute $WAYLAND_DISPLAY is found without the runtime
// folder and keeps nothing, and on the offscreen or minimal platform nothing
// needs the folder. A name without its socket, or another user's socket (the
// desktop user's, after sudo -E), keeps nothing.
class QtRuntimeFolder {
public:
    // `platforms`: the names of the platforms Qt will try, in order, as the
    // display choice gives them (DisplayChoice::platforms()); none: Qt
    // chooses by itself.
    explicit QtRuntimeFolder(const QStringList& platforms);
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
