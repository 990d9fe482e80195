#include "platform/system/places.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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
