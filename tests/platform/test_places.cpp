#include "platform/system/places.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <functional>
#include <optional>
#include <pwd.h>
#include <unistd.h>

class PlacesTest : public TempEnv {};

TEST_F(PlacesTest, ProgramFolderFollowsTheEnvironment)
{
    EXPECT_EQ(platform::programFolder(), programFolder());
    qunsetenv("VEXORREN_HOME");
    EXPECT_EQ(platform::programFolder(), root() + "/data/vexorren");
    EXPECT_TRUE(QDir(root() + "/data/vexorren").exists());
    EXPECT_EQ(platform::programFile("log.txt"), root() + "/data/vexorren/log.txt");
}

TEST_F(PlacesTest, ShippedHelpPageIsFound)
{
    EXPECT_TRUE(platform::shippedFile("help.html").endsWith("share/vexorren/help.html"));
    EXPECT_TRUE(platform::shippedFile("no-such-file").isEmpty());
}

// A HOME that is unset, empty or not absolute gives way to the user
// database's home folder, so nothing is looked for below "/"; an absolute
// one stays as it is.
TEST_F(PlacesTest, AHomeThatIsNotAbsoluteIsTheUserDatabases)
{
    const struct passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    const QString databaseHome = QFile::decodeName(entry->pw_dir);
    if (!QFileInfo(databaseHome).isDir() || QDir::cleanPath(databaseHome) == "/")
        GTEST_SKIP() << "the user database names no home folder for this user";
    const VariableScope config("XDG_CONFIG_HOME", std::nullopt);
    const VariableScope data("XDG_DATA_HOME", std::nullopt);
    const std::optional<QByteArray> values[] = {std::nullopt, QByteArray(), QByteArray("home"),
                                                QByteArray("relative/home")};
    for (const std::optional<QByteArray>& value : values) {
        SCOPED_TRACE(value ? value->constData() : "unset");
        const VariableScope home("HOME", value);
        EXPECT_EQ(platform::takeHomeFromUserDatabase().toStdString(), "");
        EXPECT_EQ(qgetenv("HOME"), QFile::encodeName(databaseHome));
        EXPECT_EQ(QDir::homePath(), QDir::cleanPath(databaseHome));
        // The settings, the logs and the file-manager files are looked for there.
        EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                  QDir::cleanPath(databaseHome) + "/.config");
        EXPECT_EQ(platform::xdgHome("XDG_DATA_HOME", ".local/share"), QDir::cleanPath(databaseHome) + "/.local/share");
    }
    const VariableScope home("HOME", QFile::encodeName(root() + "/home"));
    EXPECT_EQ(platform::takeHomeFromUserDatabase().toStdString(), "");
    EXPECT_EQ(qgetenv("HOME"), QFile::encodeName(root() + "/home"));
}

// As root, a file counts as steady only where no other user may change it or
// put another in its place: every folder on its way, every link to it and the
// file itself are root's and nobody else may write them (a folder may have
// the sticky bit instead). It then leads to the file by a path without links;
// any other leads nowhere.
TEST_F(PlacesTest, AsRootOnlyAFileNoOtherUserMayChangeIsSteady)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root looks at files other users may change";
    constexpr uid_t user = 65534;
    const auto mode = [](const QString& path, mode_t m) {
        return ::chmod(QFile::encodeName(path).constData(), m) == 0;
    };
    const auto theirs = [](const QString& path) {
        return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
    };
    const auto link = [](const QString& from, const QString& to) {
        return QFile::remove(from) && QFile::link(to, from);
    };
    struct Case {
        const char* name;
        // With `bin` holding the file `tool`, in `top`; `other` a folder of
        // root's beside it that holds such a file too.
        std::function<bool(const QString& top, const QString& bin, const QString& other)> make;
        const char* leadsTo; // "bin" or "other"; none where it does not pass
    };
    const Case cases[] = {
        {"root's", [](auto&, auto&, auto&) { return true; }, "bin"},
        {"in a sticky folder open to all", [&](auto&, auto& bin, auto&) { return mode(bin, 01777); }, "bin"},
        {"root's link to root's", [&](auto&, auto& bin, auto& other) { return link(bin + "/tool", other + "/tool"); },
         "other"},
        {"an entry that is root's link to root's folder",
         [&](auto&, auto& bin, auto& other) { return QDir(bin).removeRecursively() && QFile::link(other, bin); },
         "other"},
        {"in the user's folder", [&](auto&, auto& bin, auto&) { return theirs(bin); }, nullptr},
        {"below the user's folder", [&](auto& top, auto&, auto&) { return theirs(top); }, nullptr},
        {"in a folder open to all", [&](auto&, auto& bin, auto&) { return mode(bin, 0777); }, nullptr},
        {"in a folder its group may write", [&](auto&, auto& bin, auto&) { return mode(bin, 0775); }, nullptr},
        {"the user's, in a sticky folder",
         [&](auto&, auto& bin, auto&) { return mode(bin, 01777) && theirs(bin + "/tool"); }, nullptr},
        {"the user's", [&](auto&, auto& bin, auto&) { return theirs(bin + "/tool"); }, nullptr},
        {"others may write it", [&](auto&, auto& bin, auto&) { return mode(bin + "/tool", 0757); }, nullptr},
        {"the user's link to root's",
         [&](auto&, auto& bin, auto& other) { return link(bin + "/tool", other + "/tool") && theirs(bin + "/tool"); },
         nullptr},
        {"root's link to one in the user's folder",
         [&](auto&, auto& bin, auto& other) { return link(bin + "/tool", other + "/tool") && theirs(other); }, nullptr},
        {"an entry that is the user's link to root's folder",
         [&](auto&, auto& bin, auto& other) {
             return QDir(bin).removeRecursively() && QFile::link(other, bin) && theirs(bin);
         },
         nullptr},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString top = QDir(work()).absoluteFilePath(QStringLiteral("case%1").arg(++made));
        const QString bin = top + "/bin";
        const QString other = top + "/other";
        for (const QString& folder : {bin, other}) {
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile f(folder + "/tool");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            ASSERT_TRUE(mode(folder + "/tool", 0755));
        }
        ASSERT_TRUE(c.make(top, bin, other));
        const platform::SteadyPath steady =
            platform::pathOnlyUserOrRootMayChange(QFile::encodeName(bin + "/tool"), platform::SteadyEnd::File, false);
        const QString expected = c.leadsTo ? QFileInfo(top + "/" + c.leadsTo + "/tool").canonicalFilePath() : QString();
        EXPECT_EQ(QFile::decodeName(steady.resolved), expected);
    }
}
