// The program's reading of the platforms Qt tries (QT_QPA_PLATFORM and Qt's
// own -platform argument), held to what Qt itself starts with the same
// values: qtplatformprobe starts Qt alone and says what it opened.
#include "platform/system/platformchoice.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QProcess>

#include <optional>
#include <vector>

namespace {

// Qt started with some arguments: the platform it opened, or none where it
// ended the program, and the arguments it left to the program.
struct QtStart {
    std::optional<QString> platform;
    QStringList left;
};

QtStart startQt(const QStringList& args, const std::optional<QByteArray>& variable)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(name);
    if (variable)
        env.insert("QT_QPA_PLATFORM", QString::fromUtf8(*variable));
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationDirPath() + "/qtplatformprobe", args);
    QtStart start;
    if (!probe.waitForFinished(60000)) {
        probe.kill();
        probe.waitForFinished();
        ADD_FAILURE() << "Qt did not end: " << args.join(' ').toStdString();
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
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QByteArray> bytes = {"qtplatformprobe"};
        for (const QString& arg : c.args)
            bytes.push_back(arg.toUtf8());
        std::vector<const char*> argv;
        for (const QByteArray& b : bytes)
            argv.push_back(b.constData());
        const platform::PlatformChoice choice = platform::readPlatformChoice(int(argv.size()), argv.data(), c.variable);
        EXPECT_EQ(predicted(choice), c.opened);

        const QtStart qt = startQt(c.args, c.variable);
        EXPECT_EQ(qt.platform, c.opened);
        if (choice.from != platform::PlatformChoice::From::Argument)
            continue;
        // The value the reading found is the one Qt reads: another platform
        // put there is the one Qt opens, and Qt leaves the same arguments.
        const QString other = c.opened == QLatin1String("offscreen") ? "minimal" : "offscreen";
        QStringList changed = c.args;
        changed[choice.argument - 1] = other;
        const QtStart again = startQt(changed, c.variable);
        EXPECT_EQ(again.platform, other);
        if (qt.platform) {
            EXPECT_EQ(again.left, qt.left);
        }
    }
}
