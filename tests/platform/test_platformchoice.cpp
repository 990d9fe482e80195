// The program's reading of the platforms Qt tries (QT_QPA_PLATFORM and Qt's
// own -platform argument), held to what Qt itself starts with the same
// values: qtplatformprobe starts Qt alone and says what it opened.
#include "platform/system/platformchoice.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Qt started with some arguments: the platform it opened, or none where it
// ended the program, and the arguments it left to the program.
struct QtStart {
    std::optional<QString> platform;
    QStringList left;
};

// How Qt is started: without a display, in a Wayland session or not.
struct Probe {
    QStringList args;
    std::optional<QByteArray> variable; // QT_QPA_PLATFORM; none: unset
    bool waylandSession = false;
};

std::unique_ptr<QProcess> launch(const Probe& p)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(name);
    if (p.variable)
        env.insert("QT_QPA_PLATFORM", QString::fromUtf8(*p.variable));
    if (p.waylandSession)
        env.insert("XDG_SESSION_TYPE", "wayland");
    auto probe = std::make_unique<QProcess>();
    probe->setProcessEnvironment(env);
    probe->start(QCoreApplication::applicationDirPath() + "/qtplatformprobe", p.args);
    return probe;
}

QtStart finish(QProcess& probe, const Probe& p)
{
    QtStart start;
    if (!probe.waitForFinished(60000)) {
        probe.kill();
        probe.waitForFinished();
        ADD_FAILURE() << "Qt did not end: " << p.args.join(' ').toStdString();
        return start;
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return start;
    QList<QByteArray> out = probe.readAllStandardOutput().split('\0');
    out.removeLast(); // after the last NUL
    if (out.isEmpty()) {
        ADD_FAILURE() << "the probe said nothing";
        return start;
    }
    start.platform = QString::fromLatin1(out.takeFirst());
    for (const QByteArray& arg : out)
        start.left.append(QString::fromUtf8(arg));
    return start;
}

// Qt started for each probe, a few at a time.
std::vector<QtStart> startQt(const std::vector<Probe>& probes)
{
    constexpr size_t atOnce = 8;
    std::vector<QtStart> starts(probes.size());
    std::vector<std::unique_ptr<QProcess>> running(probes.size());
    for (size_t next = 0, done = 0; done < probes.size(); ++done) {
        for (; next < probes.size() && next < done + atOnce; ++next)
            running[next] = launch(probes[next]);
        starts[done] = finish(*running[done], probes[done]);
        running[done].reset();
    }
    return starts;
}

// What the reading says Qt opens where every name is offscreen, minimal or a
// plugin that does not exist: the first of the first two; none where it names
// neither, and Qt, finding no platform, ends the program.
std::optional<QString> predicted(const platform::PlatformChoice& choice)
{
    for (const QString& name : platform::platformNames(choice.list))
        if (name == QLatin1String("offscreen") || name == QLatin1String("minimal"))
            return name;
    return std::nullopt;
}

struct ChoiceCase {
    const char* name;
    std::optional<QByteArray> variable;
    QStringList args;
    std::optional<QString> opened; // what Qt opens; none: Qt ends the program
    bool waylandSession = false;   // XDG_SESSION_TYPE=wayland
};

} // namespace

TEST(PlatformChoiceTest, ReadsThePlatformsAsQtDoes)
{
    const QByteArray capitalIs = "M\xc4\xb0N\xc4\xb0MAL"; // "MİNİMAL" in UTF-8
    const std::vector<ChoiceCase> cases = {
        // The name is the first part of an item that is not empty.
        {"a colon first", ":minimal", {}, "minimal"},
        {"two colons first", "::minimal", {}, "minimal"},
        {"an empty item, then a colon first", ";:minimal", {}, "minimal"},
        {"an item of a colon alone", ":;offscreen", {}, "offscreen"},
        {"options and capitals", "MINIMAL:option=1", {}, "minimal"},
        {"no platform there", "nosuch;minimal", {}, "minimal"},
        {"nothing named", ";", {}, std::nullopt},
        {"colons alone", "::", {}, std::nullopt},
        // Nothing trimmed, and only Latin-1 capitals folded.
        {"a blank before", " minimal;offscreen", {}, "offscreen"},
        {"a blank after", "minimal ;offscreen", {}, "offscreen"},
        {"capitals beyond Latin-1", capitalIs + ";offscreen", {}, "offscreen"},
        // The argument wins over the variable, wherever it stands.
        {"the argument first", "minimal", {"-platform", "offscreen", "/p", "x"}, "offscreen"},
        {"the argument with two dashes last", "offscreen", {"/p", "x", "/x", "--platform", ":minimal"}, "minimal"},
        {"the argument without the variable", std::nullopt, {"-platform", ":offscreen:option"}, "offscreen"},
        {"the argument after two dashes", "minimal", {"--", "-platform", "offscreen"}, "offscreen"},
        {"the argument naming a list", "minimal", {"-platform", "nosuch;offscreen"}, "offscreen"},
        {"the last argument counts", "minimal", {"-platform", "minimal", "--platform", "offscreen"}, "offscreen"},
        {"the last argument without a value", "offscreen", {"-platform", "minimal", "-platform"}, "minimal"},
        {"an argument without a value alone", "offscreen", {"a", "-platform"}, "offscreen"},
        {"an empty argument", "offscreen", {"-platform", ""}, std::nullopt},
        {"an argument taking the next", "offscreen", {"-platform", "-platform", "minimal"}, std::nullopt},
        // Not the argument.
        {"with an equals sign", "minimal", {"-platform=offscreen"}, "minimal"},
        {"with three dashes", "minimal", {"---platform", "offscreen"}, "minimal"},
        {"in capitals", "minimal", {"-Platform", "offscreen"}, "minimal"},
        {"the value of another option", "minimal", {"-qwindowtitle", "-platform", "offscreen"}, "minimal"},
        {"the value of another option with two dashes",
         "minimal",
         {"--platformpluginpath", "-platform", "offscreen"},
         "minimal"},
        {"after another option's equals sign", "minimal", {"-platformtheme=x", "-platform", "offscreen"}, "offscreen"},
        {"after an option of the widgets", "minimal", {"-style", "-platform", "offscreen"}, "offscreen"},
        // -geometry, -title and -icon take the next argument as their value
        // while the list so far starts with "xcb".
        {"the value of a title on xcb", "xcb;offscreen", {"-title", "-platform", "minimal"}, "offscreen"},
        {"the value of a geometry with two dashes on xcb",
         "xcb;offscreen",
         {"--geometry", "-platform", "minimal"},
         "offscreen"},
        {"the value of an icon on xcb", "xcb;offscreen", {"-icon", "-platform", "minimal"}, "offscreen"},
        {"the value of a title with two dashes on xcb",
         "xcb;offscreen",
         {"--title", "-platform", "minimal"},
         "offscreen"},
        {"the value of a title on Qt's start list", std::nullopt, {"-title", "-platform", "offscreen"}, std::nullopt},
        {"the value of an icon on an empty variable", "", {"--icon", "-platform", "offscreen"}, std::nullopt},
        {"the value of a geometry on xcb with options",
         "xcb:x=1;offscreen",
         {"-geometry", "-platform", "minimal"},
         "offscreen"},
        {"the value of a title on a name starting with xcb",
         "xcbx;offscreen",
         {"-title", "-platform", "minimal"},
         "offscreen"},
        {"the value of a title that took a title",
         "xcb;offscreen",
         {"-title", "-title", "-platform", "minimal"},
         "minimal"},
        {"the value of an icon after two dashes",
         "xcb;offscreen",
         {"--", "-icon", "-platform", "minimal"},
         "offscreen"},
        {"the values of two titles",
         "xcb;offscreen",
         {"-title", "-platform", "minimal", "-icon", "-platform", "minimal"},
         "offscreen"},
        {"a title ending the arguments", "offscreen", {"-platform", "xcb;minimal", "--title"}, "minimal"},
        // Not on a list so far that does not start with "xcb".
        {"a title in a Wayland session", std::nullopt, {"-title", "-platform", "offscreen"}, "offscreen", true},
        {"a title on xcb in a Wayland session", "xcb;offscreen", {"-title", "-platform", "minimal"}, "offscreen", true},
        {"a geometry on xcb second", "offscreen;xcb", {"-geometry", "-platform", "minimal"}, "minimal"},
        {"an icon on xcb in capitals", "XCB;offscreen", {"-icon", "-platform", "minimal"}, "minimal"},
        {"a title on xcb after a colon", ":xcb;offscreen", {"-title", "-platform", "minimal"}, "minimal"},
        {"a title on xcb after a blank", " xcb;offscreen", {"-title", "-platform", "minimal"}, "minimal"},
        // Each -platform value read is the list so far from there on.
        {"a title after a platform that is not xcb",
         "xcb;offscreen",
         {"-platform", "offscreen", "-title", "-platform", "minimal"},
         "minimal"},
        {"a title after a platform that is xcb",
         "offscreen",
         {"-platform", "xcb;offscreen", "-title", "-platform", "minimal"},
         "offscreen"},
        {"an icon after an empty platform",
         "xcb;offscreen",
         {"-platform", "", "-icon", "-platform", "minimal"},
         "minimal"},
        {"a title before a platform that is xcb",
         "offscreen",
         {"-title", "-platform", "minimal", "-platform", "xcb;offscreen", "-title", "-platform", "minimal"},
         "offscreen"},
        // Not these options.
        {"a title with an equals sign", "xcb;offscreen", {"-title=x", "-platform", "minimal"}, "minimal"},
        {"a title with three dashes", "xcb;offscreen", {"---title", "-platform", "minimal"}, "minimal"},
        {"a title in capitals", "xcb;offscreen", {"-Title", "-platform", "minimal"}, "minimal"},
        {"a display", "xcb;offscreen", {"-display", "-platform", "minimal"}, "minimal"},
    };
    std::vector<platform::PlatformChoice> choices;
    std::vector<Probe> probes;
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VariableScope wayland("WAYLAND_DISPLAY", std::nullopt);
        const VariableScope session("XDG_SESSION_TYPE",
                                    c.waylandSession ? std::optional<QByteArray>("wayland") : std::nullopt);
        std::vector<QByteArray> bytes = {"qtplatformprobe"};
        for (const QString& arg : c.args)
            bytes.push_back(arg.toUtf8());
        std::vector<const char*> argv;
        for (const QByteArray& b : bytes)
            argv.push_back(b.constData());
        choices.push_back(
            platform::readPlatformChoice(int(argv.size()), argv.data(), c.variable, platform::qtStartList()));
        EXPECT_EQ(predicted(choices.back()), c.opened);
        probes.push_back({c.args, c.variable, c.waylandSession});
    }
    const std::vector<QtStart> started = startQt(probes);

    // The value the reading found is the one Qt reads: another platform put
    // there is the one Qt opens, and Qt leaves the same arguments. Where Qt
    // took a -geometry, -title or -icon after it with a value, as on xcb, xcb
    // stays first (it cannot open here).
    std::vector<size_t> changedCases;
    std::vector<Probe> changed;
    for (size_t i = 0; i < cases.size(); ++i) {
        const ChoiceCase& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(started[i].platform, c.opened);
        const platform::PlatformChoice& choice = choices[i];
        if (choice.from != platform::PlatformChoice::From::Argument)
            continue;
        const QString other = c.opened == QLatin1String("offscreen") ? "minimal" : "offscreen";
        const bool xcbFirst = choice.xcbOptionsRead && platform::takesXcbOptions(choice.list);
        Probe p = probes[i];
        p.args[choice.argument - 1] = xcbFirst ? "xcb;" + other : other;
        changedCases.push_back(i);
        changed.push_back(p);
    }
    const std::vector<QtStart> again = startQt(changed);
    for (size_t k = 0; k < changed.size(); ++k) {
        const size_t i = changedCases[k];
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(again[k].platform, changed[k].args[choices[i].argument - 1].section(';', -1));
        if (started[i].platform) {
            EXPECT_EQ(again[k].left, started[i].left);
        }
    }
}
