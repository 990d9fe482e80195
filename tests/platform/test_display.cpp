// The platform list both programs give Qt before their application object
// exists, in QT_QPA_PLATFORM or in Qt's -platform argument, and the line they
// print when no display could be opened.
#include "platform/system/display.h"
#include "test_support.h"

#include <QGuiApplication>

#include <map>
#include <optional>
#include <vector>

namespace {

const char* const kVariables[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};

struct DisplayCase {
    const char* name;
    std::map<const char*, QByteArray> env; // set before the choice; the others unset
    std::optional<QByteArray> list;        // QT_QPA_PLATFORM while Qt starts
    QString problem;              // what the line says when Qt fell back; empty: the list has no fallback added
    QList<QByteArray> args = {};  // after the program's name
    QList<QByteArray> given = {}; // the arguments Qt is given, where they differ
};

void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

class DisplayChoiceTest : public ::testing::TestWithParam<DisplayCase> {
protected:
    void SetUp() override
    {
        for (const char* v : kVariables) {
            if (qEnvironmentVariableIsSet(v))
                saved_[v] = qgetenv(v);
            qunsetenv(v);
        }
    }
    void TearDown() override
    {
        for (const char* v : kVariables) {
            if (saved_.count(v))
                qputenv(v, saved_[v]);
            else
                qunsetenv(v);
        }
    }

private:
    std::map<const char*, QByteArray> saved_;
};

TEST_P(DisplayChoiceTest, QtTriesTheNamedPlatformsThenOffscreenAndTheVariableIsPutBack)
{
    const DisplayCase& c = GetParam();
    for (const auto& [variable, value] : c.env)
        qputenv(variable, value);
    const std::optional<QByteArray> before =
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? std::optional(qgetenv("QT_QPA_PLATFORM")) : std::nullopt;

    QList<QByteArray> args = {"vexorren"};
    args += c.args;
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    platform::DisplayChoice display(int(args.size()), argv.data());
    const std::optional<QByteArray> during =
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? std::optional(qgetenv("QT_QPA_PLATFORM")) : std::nullopt;
    EXPECT_EQ(during, c.list);
    QList<QByteArray> given;
    for (int i = 1; i < args.size(); ++i)
        given.append(QByteArray(argv[size_t(i)]));
    EXPECT_EQ(given, c.given.isEmpty() ? c.args : c.given);
    // This test program runs on one platform already: the choice reads it as
    // the platform Qt landed on.
    const bool onOffscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    const bool fellBack = !c.problem.isEmpty();
    EXPECT_EQ(display.opened(), !(fellBack && onOffscreen));
    const std::optional<QByteArray> after =
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? std::optional(qgetenv("QT_QPA_PLATFORM")) : std::nullopt;
    EXPECT_EQ(after, before) << "the programs started from here choose their own platform";
    if (fellBack) {
        EXPECT_EQ(display.problem(), c.problem);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayChoiceTest,
    ::testing::Values(
        DisplayCase{"nothing", {}, "offscreen", "no display found (DISPLAY and WAYLAND_DISPLAY are not set)"},
        DisplayCase{
            "x", {{"DISPLAY", ":97"}}, "xcb;offscreen", "no display could be opened (tried xcb on DISPLAY=:97)"},
        // Qt's own order: Wayland first when a Wayland display or session is named.
        DisplayCase{"wayland",
                    {{"WAYLAND_DISPLAY", "wayland-97"}},
                    "wayland;xcb;offscreen",
                    "no display could be opened (tried wayland on WAYLAND_DISPLAY=wayland-97, xcb without DISPLAY)"},
        DisplayCase{"wayland session",
                    {{"DISPLAY", ":97"}, {"XDG_SESSION_TYPE", "wayland"}},
                    "wayland;xcb;offscreen",
                    "no display could be opened (tried wayland without WAYLAND_DISPLAY, xcb on DISPLAY=:97)"},
        DisplayCase{"x session",
                    {{"DISPLAY", ":97"}, {"XDG_SESSION_TYPE", "x11"}},
                    "xcb;offscreen",
                    "no display could be opened (tried xcb on DISPLAY=:97)"},
        DisplayCase{"missing plugin",
                    {{"QT_QPA_PLATFORM", "nosuchplugin"}, {"DISPLAY", ":97"}},
                    "nosuchplugin;offscreen",
                    "no display could be opened (tried nosuchplugin, as QT_QPA_PLATFORM names)"},
        DisplayCase{"plugin list with options",
                    {{"QT_QPA_PLATFORM", "xcb:nograb;;nosuchplugin"}, {"DISPLAY", ":97"}},
                    "xcb:nograb;;nosuchplugin;offscreen",
                    "no display could be opened (tried xcb:nograb on DISPLAY=:97, nosuchplugin, as QT_QPA_PLATFORM "
                    "names)"},
        DisplayCase{"no name in the list",
                    {{"QT_QPA_PLATFORM", ";"}},
                    ";;offscreen",
                    "no display could be opened (QT_QPA_PLATFORM names no platform)"},
        // Qt reads the first part that is not empty as the name, and trims nothing.
        DisplayCase{"a name after a colon",
                    {{"QT_QPA_PLATFORM", ":minimalegl"}},
                    ":minimalegl;offscreen",
                    "no display could be opened (tried :minimalegl, as QT_QPA_PLATFORM names)"},
        DisplayCase{"offscreen after a blank",
                    {{"QT_QPA_PLATFORM", " offscreen"}},
                    " offscreen;offscreen",
                    "no display could be opened (tried  offscreen, as QT_QPA_PLATFORM names)"},
        // Qt's -platform argument wins over the variable: the list goes there.
        DisplayCase{"the argument",
                    {{"QT_QPA_PLATFORM", "offscreen"}},
                    "offscreen",
                    "no display could be opened (tried :minimalegl, as the -platform argument names)",
                    {"-platform", ":minimalegl", "/p", "x"},
                    {"-platform", ":minimalegl;offscreen", "/p", "x"}},
        DisplayCase{"the last argument with a value",
                    {{"DISPLAY", ":97"}},
                    std::nullopt,
                    "no display could be opened (tried xcb on DISPLAY=:97, as the -platform argument names)",
                    {"/p", "x", "-platform", "offscreen", "--platform", "xcb", "-platform"},
                    {"/p", "x", "-platform", "offscreen", "--platform", "xcb;offscreen", "-platform"}},
        DisplayCase{"an empty argument",
                    {},
                    std::nullopt,
                    "no display could be opened (the -platform argument names no platform)",
                    {"-platform", ""},
                    {"-platform", "offscreen"}},
        DisplayCase{
            "the argument naming offscreen", {{"QT_QPA_PLATFORM", "xcb"}}, "xcb", {}, {"--platform", "OffScreen"}},
        DisplayCase{"the value of another option",
                    {},
                    "offscreen",
                    "no display found (DISPLAY and WAYLAND_DISPLAY are not set)",
                    {"-qwindowtitle", "-platform", "minimalegl"}},
        // -geometry, -title and -icon take the next argument while the list so
        // far starts with xcb, and Qt's own start list does: the list given
        // starts with xcb too, so Qt reads them the same way.
        DisplayCase{"the value of a title on the start list",
                    {},
                    "xcb;offscreen",
                    "no display found (DISPLAY and WAYLAND_DISPLAY are not set)",
                    {"-title", "-platform", "minimalegl"}},
        DisplayCase{"the value of a geometry on xcb",
                    {{"QT_QPA_PLATFORM", "xcb"}},
                    "xcb;offscreen",
                    "no display could be opened (tried xcb without DISPLAY, as QT_QPA_PLATFORM names)",
                    {"/p", "x", "--geometry", "-platform", "minimalegl"}},
        DisplayCase{"the value of an icon after the argument naming xcb",
                    {},
                    std::nullopt,
                    "no display could be opened (tried xcb without DISPLAY, as the -platform argument names)",
                    {"-platform", "xcb", "-icon", "-platform", "minimalegl"},
                    {"-platform", "xcb;offscreen", "-icon", "-platform", "minimalegl"}},
        DisplayCase{"a title in a Wayland session",
                    {{"XDG_SESSION_TYPE", "wayland"}},
                    std::nullopt,
                    "no display could be opened (tried minimalegl, as the -platform argument names)",
                    {"-title", "-platform", "minimalegl"},
                    {"-title", "-platform", "minimalegl;offscreen"}},
        // A list that falls back on offscreen itself is the user's choice: kept as it is.
        DisplayCase{"offscreen named", {{"QT_QPA_PLATFORM", "xcb;Offscreen"}, {"DISPLAY", ":97"}}, "xcb;Offscreen", {}},
        DisplayCase{"offscreen alone", {{"QT_QPA_PLATFORM", "offscreen"}}, "offscreen", {}},
        // Hostile values reach one bounded line: control characters escaped, long values cut.
        DisplayCase{"hostile display",
                    {{"DISPLAY", ":97\n\x1b[2J" + QByteArray(100, 'x')}},
                    "xcb;offscreen",
                    "no display could be opened (tried xcb on DISPLAY=:97\\x0a\\x1b[2J" + QString(56, 'x') + "...)"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });
