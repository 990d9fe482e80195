#include "platform/system/platformchoice.h"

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

PlatformChoice readPlatformChoice(int argc, const char* const* argv, const std::optional<QByteArray>& variable)
{
    PlatformChoice choice;
    if (variable && !variable->isEmpty()) {
        choice.from = PlatformChoice::From::Variable;
        choice.list = *variable;
    }
    for (int i = 1; i < argc; ++i) {
        QByteArrayView option(argv[i], qsizetype(std::strlen(argv[i])));
        if (option.startsWith("--"))
            option = option.sliced(1);
        if (!takesValue(option))
            continue;
        if (++i == argc)
            break;
        if (option == QByteArrayView("-platform")) {
            choice.from = PlatformChoice::From::Argument;
            choice.list = QByteArray(argv[i]);
            choice.argument = i;
        }
    }
    return choice;
}

} // namespace platform
