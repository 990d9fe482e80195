#pragma once
#include <functional>
#include <QByteArray>
#include <QUrl>

class QObject;

namespace platform {

// Hands `url` to the desktop's launcher (`xdg-open`, looked up in PATH's
// absolute entries; as root only where no other user may change it) and
// never waits for it: the launcher may take seconds,
// or run as long as the program it started. `done` hears the outcome later,
// from the event loop: true when the launcher ended with status 0; false
// when there is none, it could not be started, it was killed or it ended
// with another status. The answer is dropped once `context` is gone (without
// a context it goes to the application object), so it never reaches an
// object that no longer lives. The launcher runs two forks away in a session
// of its own: it belongs to neither this process nor its terminal, and
// nothing of this program ends it.
void launchUrl(const QUrl& url, QObject* context, std::function<void(bool opened)> done);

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
