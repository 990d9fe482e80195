// While Qt starts, $XDG_RUNTIME_DIR names a folder: a private one of ours
// where it named none Qt takes (a link to one is none), so Qt makes none of
// its own, unless it holds the socket of a Wayland display of ours, named by a
// relative $WAYLAND_DISPLAY, that Qt may open; then it is as it was.
#include "platform/system/platformchoice.h"
#include "platform/system/qtruntimefolder.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

class QtRuntimeFolderTest : public TempEnv {};

TEST_F(QtRuntimeFolderTest, QtIsGivenAPrivateFolderOnlyWhereTheVariableNamesNone)
{
    const QString temporary = makeDir("tmp");
    const VariableScope tmpdir("TMPDIR", QFile::encodeName(temporary));
    const QString ownFolder = makeDir("own");
    ASSERT_EQ(::chmod(QFile::encodeName(ownFolder).constData(), 0700), 0);
    const QString openFolder = makeDir("open");
    ASSERT_EQ(::chmod(QFile::encodeName(openFolder).constData(), 0755), 0);
    // Mode 0700 but not ours where the tests may give it away (as root).
    const QString othersFolder = makeDir("others");
    ASSERT_EQ(::chmod(QFile::encodeName(othersFolder).constData(), ::geteuid() == 0 ? 0700 : 0750), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(othersFolder).constData(), 65534, 65534), 0);
    }
    // Folders Qt would not take, each with what WAYLAND_DISPLAY may name in it.
    const QString withSocket = makeDir("with-socket");
    ASSERT_EQ(::chmod(QFile::encodeName(withSocket).constData(), 0755), 0);
    ASSERT_TRUE(makeUnixSocket(withSocket + "/wayland-0"));
    ASSERT_TRUE(makeUnixSocket(withSocket + "/elsewhere-0"));
    writeFile("with-socket/wayland-file");
    ASSERT_EQ(::symlink("wayland-0", QFile::encodeName(withSocket + "/wayland-link").constData()), 0);
    ASSERT_TRUE(makeUnixSocket(othersFolder + "/wayland-0"));
    // Links to folders Qt would take, and to one holding our display.
    ASSERT_EQ(::symlink("own", QFile::encodeName(work() + "/own-link").constData()), 0);
    ASSERT_EQ(::symlink("with-socket", QFile::encodeName(work() + "/socket-link").constData()), 0);
    const QString ownSocketFolder = makeDir("own-socket");
    ASSERT_EQ(::chmod(QFile::encodeName(ownSocketFolder).constData(), 0700), 0);
    ASSERT_TRUE(makeUnixSocket(ownSocketFolder + "/wayland-0"));
    if (::geteuid() == 0) {
        ASSERT_TRUE(makeUnixSocket(withSocket + "/theirs-0"));
        ASSERT_EQ(::lchown(QFile::encodeName(withSocket + "/theirs-0").constData(), 65534, 65534), 0);
    }
    struct Case {
        const char* name;
        std::optional<QByteArray> value;
        bool replaced;
        std::optional<QByteArray> wayland = std::nullopt;
        // The display choice's list in a Wayland session; none: Qt chooses.
        std::optional<QByteArray> platforms = QByteArray("wayland;xcb;offscreen");
    };
    std::vector<Case> cases = {
        {"unset", std::nullopt, true},
        {"empty", QByteArray(), true},
        {"relative", QByteArray("runtime"), true},
        {"naming nothing", QFile::encodeName(root() + "/missing/runtime"), true},
        {"naming a file", QFile::encodeName(writeFile("a-file") + "/runtime"), true},
        {"a folder of ours", QFile::encodeName(ownFolder), false},
        {"a folder of ours on the offscreen platform", QFile::encodeName(ownFolder), false, std::nullopt, "offscreen"},
        {"a folder of ours with our Wayland display", QFile::encodeName(ownSocketFolder), false, "wayland-0"},
        // Qt takes no link, not even one to a folder it would take.
        {"a link to a folder of ours", QFile::encodeName(work() + "/own-link"), true},
        {"a link to a folder of ours on the offscreen platform", QFile::encodeName(work() + "/own-link"), true,
         std::nullopt, "offscreen"},
        // Qt would not take these and would make one of its own beside them.
        {"a folder open to others", QFile::encodeName(openFolder), true},
        {"another user's folder", QFile::encodeName(othersFolder), true},
        // A Wayland client finds its display there: it stays, where it is a
        // socket of ours and Qt may open it.
        {"a folder holding our Wayland display", QFile::encodeName(withSocket), false, "wayland-0"},
        {"the same, the platform chosen by Qt", QFile::encodeName(withSocket), false, "wayland-0", std::nullopt},
        {"a link to a folder holding our Wayland display", QFile::encodeName(work() + "/socket-link"), false,
         "wayland-0"},
        // A name in full is found without the runtime folder, which then
        // stays only where Qt takes it.
        {"our Wayland display named in full", QFile::encodeName(openFolder), true,
         QFile::encodeName(withSocket + "/elsewhere-0")},
        {"the same in the folder named", QFile::encodeName(withSocket), true,
         QFile::encodeName(withSocket + "/wayland-0")},
        {"the same in a folder of ours", QFile::encodeName(ownFolder), false,
         QFile::encodeName(withSocket + "/wayland-0")},
        {"another user's folder holding our Wayland display", QFile::encodeName(othersFolder), false, "wayland-0"},
        {"the same on the offscreen platform", QFile::encodeName(withSocket), true, "wayland-0", "offscreen"},
        {"the same on the minimal platform", QFile::encodeName(withSocket), true, "wayland-0", "minimal"},
        {"the same, offscreen before Wayland", QFile::encodeName(withSocket), true, "wayland-0", "offscreen;wayland"},
        {"the same where Qt tries X only", QFile::encodeName(withSocket), true, "wayland-0", "xcb;offscreen"},
        // A name is not a display.
        {"a Wayland name without its socket", QFile::encodeName(openFolder), true, "wayland-0"},
        {"a Wayland name of a regular file", QFile::encodeName(withSocket), true, "wayland-file"},
        {"a Wayland name of a link to the socket", QFile::encodeName(withSocket), true, "wayland-link"},
        {"a Wayland name in full without its socket", QFile::encodeName(withSocket), true,
         QFile::encodeName(root() + "/gone/wayland-0")},
        {"a Wayland name in full of a regular file", QFile::encodeName(withSocket), true,
         QFile::encodeName(withSocket + "/wayland-file")},
    };
    if (::geteuid() == 0)
        cases.push_back({"another user's Wayland socket", QFile::encodeName(withSocket), true, "theirs-0"});
    const auto entries = [&] {
        return QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VariableScope variable("XDG_RUNTIME_DIR", c.value);
        const VariableScope wayland("WAYLAND_DISPLAY", c.wayland);
        QString given;
        {
            platform::QtRuntimeFolder runtime(c.platforms ? platform::platformNames(*c.platforms) : QStringList());
            given = qEnvironmentVariable("XDG_RUNTIME_DIR");
            if (c.replaced) {
                EXPECT_EQ(QFileInfo(given).path(), QFileInfo(temporary).canonicalFilePath());
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(given).constData(), &st), 0);
                EXPECT_TRUE(S_ISDIR(st.st_mode));
                EXPECT_EQ(st.st_uid, ::geteuid());
                EXPECT_EQ(st.st_mode & 07777, 0700u);
            } else {
                EXPECT_EQ(QFile::encodeName(given), *c.value);
                EXPECT_TRUE(entries().isEmpty());
            }
            runtime.end();
            EXPECT_EQ(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), c.value.has_value());
            if (c.value) {
                EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), *c.value);
            }
            EXPECT_TRUE(entries().isEmpty());
            runtime.end();
        }
        EXPECT_EQ(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), c.value.has_value());
        EXPECT_FALSE(QFileInfo::exists(root() + "/missing"));
    }
}
