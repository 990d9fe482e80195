// While Qt starts, $XDG_RUNTIME_DIR names a folder: a private one of ours
// where it named none, so Qt makes none of its own; then it is as it was.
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
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(QFile::encodeName(othersFolder).constData(), 65534, 65534), 0);
    struct Case {
        const char* name;
        std::optional<QByteArray> value;
        bool replaced;
        std::optional<QByteArray> wayland = std::nullopt;
    };
    const std::vector<Case> cases = {
        {"unset", std::nullopt, true},
        {"empty", QByteArray(), true},
        {"relative", QByteArray("runtime"), true},
        {"naming nothing", QFile::encodeName(root() + "/missing/runtime"), true},
        {"naming a file", QFile::encodeName(writeFile("a-file") + "/runtime"), true},
        {"a folder of ours", QFile::encodeName(ownFolder), false},
        // Qt would not take these and would make one of its own beside them.
        {"a folder open to others", QFile::encodeName(openFolder), true},
        {"another user's folder", QFile::encodeName(othersFolder), true},
        // A Wayland client finds its display there: it stays, whoever's.
        {"a folder holding the Wayland display", QFile::encodeName(openFolder), false, "wayland-0"},
        {"a Wayland display named in full", QFile::encodeName(openFolder), true, "/run/wayland-0"},
    };
    const auto entries = [&] {
        return QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VariableScope variable("XDG_RUNTIME_DIR", c.value);
        const VariableScope wayland("WAYLAND_DISPLAY", c.wayland);
        QString given;
        {
            platform::QtRuntimeFolder runtime;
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
