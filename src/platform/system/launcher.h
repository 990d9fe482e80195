#pragma once
#include <functional>
#include <QByteArray>
#include <QUrl>

class QObject;

namespace platform {

// What became of an address handed to the launcher.
enum class Launch {
    Opened,    // the launcher ended with status 0
    NotOpened, // there is none, it could not be started, was killed or ended with another status
    AsRoot,    // none was started: a run as root starts no other program
};

// The sentence a box and a log line give for Launch::AsRoot.
inline constexpr char kAsRootOpensNothing[] = "A run as root opens no other program.";

// Hands `url` to the desktop's launcher (`xdg-open`, looked up in PATH's
// absolute entries) and never waits for it: the launcher may take seconds,
// or run as long as the program it started. `done` hears the outcome later,
// from the event loop. The answer is dropped once `context` is gone (without
// a context it goes to the application object), so it never reaches an
// object that no longer lives. The launcher runs two forks away in a session
// of its own: it belongs to neither this process nor its terminal, and
// nothing of this program ends it. A run as root starts none: the launcher
// picks the program by PATH, $BROWSER and mimeapps.list, which su -m and
// sudo -E keep from the user who started it.
void launchUrl(const QUrl& url, QObject* context, std::function<void(Launch)> done);

// The one argument the launcher gets: a local file as a "file://" address
// with every byte of its path (as the address holds it, see localFileUrl)
// but letters, digits, "-._~" and "/" percent-encoded, any other address
// fully encoded. Plain ASCII without blanks, quotes or "*",
// and it begins with the scheme, never "-". Empty for an address the
// launcher must not be given (invalid, without a scheme).
QByteArray launcherArgument(const QUrl& url);

// The address of the file at `nativePath` (absolute), whatever its bytes: a
// name need not be UTF-8, and QUrl::fromLocalFile would put U+FFFD in place
// of such a byte.
QUrl localFileUrl(const QByteArray& nativePath);

} // namespace platform
