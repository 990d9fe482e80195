#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Which platforms Qt tries as it starts, read the way Qt 6.4 reads them. Qt
// offers no call that says so before it starts, so these rules were found by
// running it with such values; tests/platform/test_platformchoice.cpp holds
// them to what Qt itself starts.
//
// A platform list (QT_QPA_PLATFORM, or the value of -platform):
// - Its items are separated by ";". Within an item, ":" separates the
//   plugin's name from options for the plugin, and the name is the first part
//   that is not empty: ":minimalegl" and "::minimalegl" name minimalegl.
// - An item without a name (empty, or ":" alone) is passed over; a list of no
//   name at all has Qt try nothing and end the program.
// - Nothing is trimmed: " xcb" names a plugin that does not exist.
// - The name is taken in lower case, its bytes read as Latin-1: only A-Z and
//   the Latin-1 capitals fold, so "OffScreen" is offscreen and a UTF-8
//   "MİNİMAL" is no name Qt knows.
// Qt goes through the items in order and stays on the first that opens.
//
// Qt's own arguments (after the program's name, wherever they stand, also
// after "--"):
// - "-platform LIST" or "--platform LIST" gives the list, and QT_QPA_PLATFORM
//   is then not read. The next argument is the value whatever it holds (an
//   empty one names no platform); "-platform=LIST", "---platform" and
//   "-Platform" are none. Of several, the last that has a value counts; one
//   that ends the arguments has none and changes nothing. Qt takes each of
//   them, with its value, out of the arguments the program reads.
// - Some other options of Qt's take the next argument as their value the same
//   way, so a "-platform" there is no option: "-platformpluginpath",
//   "-platformtheme", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon",
//   with one dash or two.
// - "-geometry", "-title" and "-icon", with one dash or two, do so only while
//   the platform list so far starts with the bytes "xcb" ("xcb;offscreen",
//   even "xcbx", but not "XCB" or ":xcb"); otherwise Qt leaves them to the
//   program as they are. Qt reads the arguments once, in order: the list so
//   far is QT_QPA_PLATFORM, or Qt's start list where it is unset or empty,
//   and each -platform value read replaces it, an empty one too. Where the
//   last argument is such an option, Qt takes it out with no value.
//
// Without the argument, an unset or empty QT_QPA_PLATFORM leaves the choice to
// Qt, which starts from "wayland;xcb" where WAYLAND_DISPLAY is set (even
// empty) or XDG_SESSION_TYPE is "wayland", and from "xcb" otherwise.

// The name an item gives ("minimalegl" of ":MinimalEGL:option"); empty for an
// item that names none.
QString platformName(QByteArrayView item);
// The items of a list that name a platform, in the order Qt tries them, each
// as it was given.
QList<QByteArray> platformItems(QByteArrayView list);
// Their names.
QStringList platformNames(QByteArrayView list);

struct PlatformChoice {
    enum class From {
        Qt,       // nothing names a list: Qt chooses by itself
        Variable, // QT_QPA_PLATFORM
        Argument, // a -platform argument
    };
    From from = From::Qt;
    QByteArray list;   // what it names; empty for From::Qt
    int argument = -1; // for From::Argument: the index in argv of the value that counts
    // Whether a -geometry, -title or -icon stands as an option (not as a
    // value) where the list that counts, or Qt's start list where none does,
    // is the list so far: Qt reads what follows it by whether that list
    // starts with "xcb", so a list put in its place must keep that.
    bool xcbOptionsRead = false;
};

// Qt's start list where nothing names one, as the environment leaves it.
QByteArray qtStartList();

// Whether Qt takes -geometry, -title and -icon with a value while `list` is
// the platform list so far.
bool takesXcbOptions(QByteArrayView list);

// The choice Qt will make its start from with the arguments argv[0] to
// argv[argc - 1], the value of QT_QPA_PLATFORM (none: unset) and Qt's start
// list (qtStartList()).
PlatformChoice readPlatformChoice(int argc, const char* const* argv, const std::optional<QByteArray>& variable,
                                  QByteArrayView startList);

} // namespace platform
