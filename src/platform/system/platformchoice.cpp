#include "platform/system/platformchoice.h"

#include <QtGlobal>

#include <cstring>

namespace platform {

namespace {

// The options of Qt's that take the next argument as their value while Qt
// looks for its platform, written with one dash.
bool takesValue(QByteArrayView option)
{
    static const char* const options[] = {"-platform",        "-platformpluginpath", "-platformtheme",
                                          "-qwindowgeometry", "-qwindowtitle",       "-qwindowicon"};
    for (const char* o : options)
        if (option == QByteArrayView(o))
            return true;
    return false;
}

// The options of Qt's that take the next argument as their value only while
// the platform list so far starts with "xcb", written with one dash.
bool isXcbOption(QByteArrayView option)
{
    return option == QByteArrayView("-geometry") || option == QByteArrayView("-title") ||
           option == QByteArrayView("-icon");
}

// The parts of `text` between the separators, empty ones too.
QList<QByteArrayView> parts(QByteArrayView text, char separator)
{
    QList<QByteArrayView> found;
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, start)) {
        found.append(text.sliced(start, at - start));
        start = at + 1;
    }
    found.append(text.sliced(start));
    return found;
}

} // namespace

QString platformName(QByteArrayView item)
{
    for (const QByteArrayView part : parts(item, ':'))
        if (!part.isEmpty())
            return QString::fromLatin1(part).toLower();
    return {};
}

QList<QByteArray> platformItems(QByteArrayView list)
{
    QList<QByteArray> items;
    for (const QByteArrayView item : parts(list, ';'))
        if (!platformName(item).isEmpty())
            items.append(item.toByteArray());
    return items;
}

QStringList platformNames(QByteArrayView list)
{
    QStringList names;
    for (const QByteArray& item : platformItems(list))
        names.append(platformName(item));
    return names;
}

QByteArray qtStartList()
{
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        return "wayland;xcb";
    return "xcb";
}

bool takesXcbOptions(QByteArrayView list)
{
    return list.startsWith("xcb");
}

PlatformChoice readPlatformChoice(int argc, const char* const* argv, const std::optional<QByteArray>& variable,
                                  QByteArrayView startList)
{
    PlatformChoice choice;
    QByteArray soFar = startList.toByteArray();
    if (variable && !variable->isEmpty()) {
        choice.from = PlatformChoice::From::Variable;
        choice.list = *variable;
        soFar = *variable;
    }
    for (int i = 1; i < argc; ++i) {
        QByteArrayView option(argv[i], qsizetype(std::strlen(argv[i])));
        if (option.startsWith("--"))
            option = option.sliced(1);
        const bool xcbOption = isXcbOption(option);
        if (xcbOption)
            choice.xcbOptionsRead = true;
        if (!takesValue(option) && !(xcbOption && takesXcbOptions(soFar)))
            continue;
        if (++i == argc)
            break;
        if (option == QByteArrayView("-platform")) {
            choice.from = PlatformChoice::From::Argument;
            choice.list = QByteArray(argv[i]);
            choice.argument = i;
            soFar = choice.list;
            // Those before it were read by a list that is not changed.
            choice.xcbOptionsRead = false;
        }
    }
    return choice;
}

} // namespace platform
