#include "platform/system/ownfiles.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace platform;

namespace {

constexpr uid_t user = 65534;
constexpr gid_t userGroup = 65534;
// Groups the user may or may not be in, made up for the test.
constexpr gid_t memberGroup = 4444;
constexpr gid_t otherGroup = 4242;

// Owner, group and mode (in octal) of an entry, as a triple that prints plainly.
using Owner = std::tuple<uid_t, gid_t, std::string>;
Owner owner(uid_t uid, gid_t gid, mode_t mode)
{
    return {uid, gid, QString::number(mode & 07777, 8).rightJustified(4, u'0').toStdString()};
}
Owner ownerOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return owner(st.st_uid, st.st_gid, st.st_mode);
}

void setOwner(const QString& path, uid_t uid, gid_t gid, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::lchown(native.constData(), uid, gid), 0) << path.toStdString();
    ASSERT_EQ(::chmod(native.constData(), mode), 0) << path.toStdString();
}

} // namespace

class OwnFilesTest : public TempEnv {
protected:
    void SetUp() override
    {
        TempEnv::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root may give files to another user";
        // The user reaches its own folder below the test's.
        ASSERT_EQ(::chmod(QFile::encodeName(root()).constData(), 0711), 0);
    }
    // A folder of the user's below work().
    QString usersFolder(const QString& name, gid_t group = userGroup) const
    {
        const QString folder = work() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        setOwner(folder, user, group, 0755);
        return folder;
    }
};

// Root's rewrite of a file (a run with the user's environment) gives the new
// file the old one's owner, group and mode, so the user can still read it.
TEST_F(OwnFilesTest, ARootRewriteKeepsTheOwnerGroupAndMode)
{
    const QString folder = usersFolder("user");
    const struct {
        const char* name;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        bool throughLink;
    } cases[] = {
        {"the user's file, private to its group", user, userGroup, 0640, false},
        {"a group root is not in", user, otherGroup, 0600, false},
        {"with the set-group bit, which a change of owner clears", user, userGroup, 02640, false},
        {"root's own file in the user's folder", 0, 0, 0644, false},
        {"the file a link leads to", user, memberGroup, 0640, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder + "/settings.ini";
        writeFileBytes(file, "old");
        setOwner(file, c.uid, c.gid, c.mode);
        QString written = file;
        if (c.throughLink) {
            written = work() + "/link.ini";
            ASSERT_TRUE(QFile::link(file, written));
        }
        replaceOwnFile(written, "new");
        EXPECT_EQ(fileBytes(file), "new");
        EXPECT_EQ(ownerOf(file), owner(c.uid, c.gid, c.mode));
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"settings.ini"});
        QFile::remove(file);
        QFile::remove(work() + "/link.ini");
    }
}

// What root newly makes in a folder of another user (a log, a settings file,
// a folder and those below it) is that user's, with the folder's group; what
// it makes in its own folder, and a file that was there, stay as they are.
TEST_F(OwnFilesTest, WhatRootMakesInAnotherUsersFolderIsThatUsers)
{
    const struct {
        const char* name;
        std::function<void(const QString& folder)> make;
        QStringList made; // below the folder
    } cases[] = {
        {"a file a rewrite makes",
         [](const QString& folder) { replaceOwnFile(folder + "/new.ini", "data"); },
         {"new.ini"}},
        {"a log opened for appending",
         [](const QString& folder) { ::close(openOwnFileForAppend(QFile::encodeName(folder + "/log.txt"))); },
         {"log.txt"}},
        {"a log opened again for appending",
         [](const QString& folder) { ::close(reopenOwnFileForAppend(QFile::encodeName(folder + "/log.txt"))); },
         {"log.txt"}},
        {"folders inside one another",
         [](const QString& folder) { EXPECT_EQ(makeOwnFolders(folder + "/a/b/c"), 0); },
         {"a", "a/b", "a/b/c"}},
        {"one folder",
         [](const QString& folder) { EXPECT_EQ(makeOwnFolder(QFile::encodeName(folder + "/d")), 0); },
         {"d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(work()).removeRecursively();
        const QString users = usersFolder("user", memberGroup);
        const QString roots = work() + "/root";
        ASSERT_TRUE(QDir().mkpath(roots));
        c.make(users);
        c.make(roots);
        for (const QString& made : c.made) {
            SCOPED_TRACE(made.toStdString());
            EXPECT_EQ(std::get<0>(ownerOf(users + "/" + made)), user);
            EXPECT_EQ(std::get<1>(ownerOf(users + "/" + made)), memberGroup);
            EXPECT_EQ(std::get<0>(ownerOf(roots + "/" + made)), 0u);
            EXPECT_EQ(std::get<1>(ownerOf(roots + "/" + made)), 0u);
        }
    }

    // A log root finds there already stays whose it is.
    const QString users = usersFolder("user");
    writeFileBytes(users + "/log.txt", "line\n");
    setOwner(users + "/log.txt", 0, 0, 0644);
    ::close(openOwnFileForAppend(QFile::encodeName(users + "/log.txt")));
    EXPECT_EQ(ownerOf(users + "/log.txt"), owner(0, 0, 0644));
}

// A user may not give a file away: the rewrite keeps the group where the user
// is in it, and otherwise goes through silently with what the system allows.
// As a user, what is made is the user's, whatever folder it is in.
TEST_F(OwnFilesTest, AUserKeepsWhatTheSystemAllowsAndTheWriteGoesThrough)
{
    const QString folder = usersFolder("user", memberGroup);
    const struct {
        const char* name;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        Owner after;
    } cases[] = {
        {"a group the user is in", user, memberGroup, 0640, owner(user, memberGroup, 0640)},
        {"a group the user is not in", user, otherGroup, 0640, owner(user, userGroup, 0640)},
        {"root's file that all may write", 0, 0, 0666, owner(user, userGroup, 0666)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder + "/settings.ini";
        writeFileBytes(file, "old");
        setOwner(file, c.uid, c.gid, c.mode);
        {
            const ActingUser acting(user, userGroup, {userGroup, memberGroup});
            ASSERT_TRUE(acting.ok());
            EXPECT_NO_THROW(replaceOwnFile(file, "new"));
        }
        EXPECT_EQ(fileBytes(file), "new");
        EXPECT_EQ(ownerOf(file), c.after);
        QFile::remove(file);
    }
    {
        const ActingUser acting(user, userGroup, {userGroup, memberGroup});
        ASSERT_TRUE(acting.ok());
        replaceOwnFile(folder + "/new.ini", "data");
        EXPECT_EQ(makeOwnFolders(folder + "/a/b"), 0);
    }
    EXPECT_EQ(std::get<1>(ownerOf(folder + "/new.ini")), userGroup);
    EXPECT_EQ(std::get<1>(ownerOf(folder + "/a/b")), userGroup);
}
