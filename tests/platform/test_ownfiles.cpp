#include "platform/system/failure.h"
#include "platform/system/ownfiles.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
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

namespace {

// Every way the program writes or makes one of its files, each given the path
// it writes to: true when it went through, false when it was refused.
const struct Writer {
    const char* name;
    std::function<bool(const QString& path)> write;
} writers[] = {
    {"a rewrite",
     [](const QString& path) {
         try {
             replaceOwnFile(path, "new");
             return true;
         } catch (const Failure&) {
             return false;
         }
     }},
    {"an append",
     [](const QString& path) {
         const int fd = openOwnFileForAppend(QFile::encodeName(path));
         if (fd < 0)
             return false;
         EXPECT_EQ(::write(fd, "new", 3), 3);
         ::close(fd);
         return true;
     }},
    {"an append again",
     [](const QString& path) {
         const int fd = reopenOwnFileForAppend(QFile::encodeName(path));
         if (fd < 0)
             return false;
         EXPECT_EQ(::write(fd, "new", 3), 3);
         ::close(fd);
         return true;
     }},
};

// A read of an own file (settings, lists): true when it was read.
const Writer reading = {"a read", [](const QString& path) {
                            QByteArray data;
                            return readOwnFile(QFile::encodeName(path), 1 << 20, data) == 0;
                        }};

} // namespace

// As root with a user's folders (sudo -E), a link that another user owns, or
// that lies in a folder another user may change, at any level of the path, is
// never followed to write or make a file: root's files stay as they are, none
// is made, and the reason names the link. The folder makers and the
// replacement of an entry (which never follows the entry itself) keep to the
// same rule for the levels above.
TEST_F(OwnFilesTest, ARootRunFollowsNoLinkAnotherUserMayChange)
{
    const QString rootOnly = work() + "/rootonly";
    const QString secret = rootOnly + "/secret.ini";
    // The user's link to root's folder, there in every case.
    const QString taborin = work() + "/user/Taborin";
    const QString never = rootOnly + "/made.ini";
    const QString refused = "; a run as root does not follow it";
    const struct {
        const char* name;
        QString link, to; // the link, and what it names (none: the user's Taborin)
        uid_t owner;      // of the link
        QString written;  // the path the program writes to
        QString text;     // of the refusal
    } cases[] = {
        {"the user's link to root's file", work() + "/user/own.ini", secret, user, work() + "/user/own.ini",
         work() + "/user/own.ini is a symbolic link owned by user 65534 in a folder another user may change"},
        {"the user's link in root's folder", work() + "/roots/own.ini", secret, user, work() + "/roots/own.ini",
         work() + "/roots/own.ini is a symbolic link owned by user 65534"},
        {"root's link in the user's folder", work() + "/user/own.ini", secret, 0, work() + "/user/own.ini",
         work() + "/user/own.ini is a symbolic link in a folder another user may change"},
        {"root's link in a folder all may write", work() + "/open/own.ini", secret, 0, work() + "/open/own.ini",
         work() + "/open/own.ini is a symbolic link in a folder another user may change"},
        {"a link into a root-owned folder, to a file not there", work() + "/user/own.ini", never, user,
         work() + "/user/own.ini",
         work() + "/user/own.ini is a symbolic link owned by user 65534 in a folder another user may change"},
        {"the user's folder link above root's file", QString(), QString(), user, work() + "/user/Taborin/secret.ini",
         work() + "/user/Taborin is a symbolic link owned by user 65534 in a folder another user may change"},
        {"the user's folder link above a file not there", QString(), QString(), user, work() + "/user/Taborin/made.ini",
         work() + "/user/Taborin is a symbolic link owned by user 65534 in a folder another user may change"},
        {"a link on the way to the user's folder link", work() + "/roots/way", work() + "/user", user,
         work() + "/roots/way/Taborin/secret.ini", work() + "/roots/way is a symbolic link owned by user 65534"},
    };
    for (const auto& c : cases) {
        std::vector<Writer> users(std::begin(writers), std::end(writers));
        users.push_back(reading);
        for (const Writer& w : users) {
            SCOPED_TRACE(std::string(c.name) + ", " + w.name);
            QDir(work()).removeRecursively();
            usersFolder("user");
            for (const char* folder : {"/rootonly", "/roots", "/open"})
                ASSERT_TRUE(QDir().mkpath(work() + folder));
            ASSERT_EQ(::chmod(QFile::encodeName(rootOnly).constData(), 0700), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(work() + "/open").constData(), 0777), 0);
            writeFileBytes(secret, "secret");
            ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
            ASSERT_TRUE(QFile::link(rootOnly, taborin));
            ASSERT_EQ(::lchown(QFile::encodeName(taborin).constData(), user, userGroup), 0);
            if (!c.link.isEmpty()) {
                ASSERT_TRUE(QFile::link(c.to, c.link));
                ASSERT_EQ(::lchown(QFile::encodeName(c.link).constData(), c.owner, c.owner), 0);
            }
            EXPECT_FALSE(w.write(c.written));
            EXPECT_EQ(refusedLinkText(EACCES), c.text + refused);
            EXPECT_EQ(fileBytes(secret), "secret");
            EXPECT_EQ(ownerOf(secret), owner(0, 0, 0600));
            EXPECT_FALSE(QFileInfo::exists(never));
            EXPECT_EQ(QDir(rootOnly).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"secret.ini"});
        }
    }

    // Folders are not made through such a link, and an entry's replacement
    // follows none above the entry.
    const QString link = taborin;
    const QString text = link + " is a symbolic link owned by user 65534 in a folder another user may change" + refused;
    QString unmade;
    EXPECT_EQ(makeOwnFolders(link + "/a/b", &unmade), EACCES);
    EXPECT_EQ(refusedLinkText(EACCES), text);
    EXPECT_EQ(makeOwnFolder(QFile::encodeName(link + "/a")), EACCES);
    EXPECT_EQ(refusedLinkText(EACCES), text);
    EXPECT_EQ(replaceEntry(QFile::encodeName(link + "/secret.ini"), "new"), EACCES);
    EXPECT_EQ(refusedLinkText(EACCES), text);
    EXPECT_EQ(QDir(rootOnly).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"secret.ini"});
    EXPECT_EQ(fileBytes(secret), "secret");
    // The failure that the callers show carries the reason.
    try {
        replaceOwnFile(link + "/secret.ini", "new");
        ADD_FAILURE() << "written through the user's link";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.errorText(), "Error 70 (Permission denied: " + text + ") ");
    }
    // Another failure names no link.
    EXPECT_EQ(openOwnFileForAppend(QFile::encodeName(work() + "/none/log.txt")), -1);
    EXPECT_EQ(refusedLinkText(errno), QString());
}

// A run appends a line per rename to a file it checked before: a link that the
// user puts in its place, or in the place of its folder, between two lines is
// still not followed.
TEST_F(OwnFilesTest, ARootRunsLaterLinesFollowNoLinkPutThereSince)
{
    const QString rootOnly = work() + "/rootonly";
    const QString secret = rootOnly + "/log.txt";
    const QString refused = "; a run as root does not follow it";
    const struct {
        const char* name;
        QString link, to; // what the user puts there after the first lines
        QString text;
    } cases[] = {
        {"the file", work() + "/user/data/log.txt", secret,
         work() + "/user/data/log.txt is a symbolic link owned by user 65534 in a folder another user may change"},
        {"its folder", work() + "/user/data", rootOnly,
         work() + "/user/data is a symbolic link owned by user 65534 in a folder another user may change"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(work()).removeRecursively();
        usersFolder("user");
        usersFolder("user/data");
        ASSERT_TRUE(QDir().mkpath(rootOnly));
        ASSERT_EQ(::chmod(QFile::encodeName(rootOnly).constData(), 0700), 0);
        writeFileBytes(secret, "secret");
        const QByteArray log = QFile::encodeName(work() + "/user/data/log.txt");
        for (int line = 0; line < 2; ++line) {
            const int fd = line == 0 ? openOwnFileForAppend(log) : reopenOwnFileForAppend(log);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::write(fd, "a\n", 2), 2);
            ::close(fd);
        }
        ASSERT_TRUE(QFileInfo(c.link).isDir() ? QDir().rename(c.link, c.link + ".old") : QFile::remove(c.link));
        ASSERT_TRUE(QFile::link(c.to, c.link));
        ASSERT_EQ(::lchown(QFile::encodeName(c.link).constData(), user, userGroup), 0);
        EXPECT_EQ(reopenOwnFileForAppend(log), -1);
        EXPECT_EQ(refusedLinkText(errno), c.text + refused);
        EXPECT_EQ(fileBytes(secret), "secret");
    }
}

// Dotfiles stay: root follows its own links in folders no other user may
// change (a sticky folder included) at every level, also to make a file, and a
// user who runs the program follows every link as the system does.
TEST_F(OwnFilesTest, RootFollowsItsOwnLinksAndAUserAnyLink)
{
    const struct {
        const char* name;
        const char* linkFolder; // below work(), root's
        mode_t mode;            // of that folder
        const char* to;         // below work()
        const char* written;    // below the link's folder
        const char* result;     // below work(), the file that gets the data
    } cases[] = {
        {"root's link to a file", "roots", 0755, "target/file.ini", "own.ini", "target/file.ini"},
        {"root's link in a sticky folder", "sticky", 01777, "target/file.ini", "own.ini", "target/file.ini"},
        {"root's link to a file not yet there", "roots", 0755, "target/new.ini", "own.ini", "target/new.ini"},
        {"root's folder link", "roots", 0755, "target", "own.ini/file.ini", "target/file.ini"},
        {"root's relative link", "roots", 0755, "../target/file.ini", "own.ini", "target/file.ini"},
    };
    for (const auto& c : cases) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(c.name) + ", " + w.name);
            QDir(work()).removeRecursively();
            const QString folder = work() + "/" + c.linkFolder;
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
            writeFileBytes(work() + "/target/file.ini", "old");
            const QString to = QString(c.to).startsWith("..") ? QString(c.to) : work() + "/" + c.to;
            ASSERT_TRUE(QFile::link(to, folder + "/own.ini"));
            EXPECT_TRUE(w.write(folder + "/" + c.written)) << refusedLinkText(EACCES).toStdString();
            const QByteArray data = fileBytes(work() + "/" + c.result);
            EXPECT_TRUE(data == "new" || data == "oldnew") << data.toStdString();
            EXPECT_TRUE(QFileInfo(folder + "/own.ini").isSymLink());
        }
    }
    // Root reads through its own links too.
    QByteArray read;
    EXPECT_EQ(readOwnFile(QFile::encodeName(work() + "/roots/own.ini"), 1 << 20, read), 0);
    EXPECT_FALSE(read.isEmpty());
    // Folders are made through root's own folder link.
    ASSERT_TRUE(QFile::link(work() + "/target", work() + "/roots/folder"));
    ASSERT_EQ(makeOwnFolders(work() + "/roots/folder/a/b"), 0);
    EXPECT_TRUE(QFileInfo(work() + "/target/a/b").isDir());

    // The user's own links to their own files, and links of others: a user's
    // run follows them as the system does.
    QDir(work()).removeRecursively();
    const QString users = usersFolder("user");
    const QString usersFile = users + "/dotfiles/settings.ini";
    writeFileBytes(usersFile, "old");
    ASSERT_TRUE(QDir().mkpath(work() + "/roots"));
    for (const QString& entry : {users + "/dotfiles", usersFile})
        ASSERT_EQ(::chown(QFile::encodeName(entry).constData(), user, userGroup), 0);
    ASSERT_TRUE(QFile::link(usersFile, users + "/own.ini"));
    ASSERT_EQ(::lchown(QFile::encodeName(users + "/own.ini").constData(), user, userGroup), 0);
    ASSERT_TRUE(QFile::link(usersFile, work() + "/roots/roots.ini"));
    for (const QString& link : {users + "/own.ini", work() + "/roots/roots.ini"}) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(link.toStdString() + ", " + w.name);
            writeFileBytes(usersFile, "old");
            ASSERT_EQ(::chown(QFile::encodeName(usersFile).constData(), user, userGroup), 0);
            {
                const ActingUser acting(user, userGroup, {userGroup});
                ASSERT_TRUE(acting.ok());
                EXPECT_TRUE(w.write(link));
            }
            const QByteArray data = fileBytes(usersFile);
            EXPECT_TRUE(data == "new" || data == "oldnew") << data.toStdString();
            EXPECT_TRUE(QFileInfo(link).isSymLink());
        }
    }
}

// The folder a path with ".." levels names is the one the system enters for
// it, written from the levels typed and the links' own texts: a ".." above a
// link goes above what the link names, a link no ".." passes keeps its name.
class NamedFolderTest : public TempEnv {};

TEST_F(NamedFolderTest, EachDotDotIsTakenAsTheSystemTakesIt)
{
    const QString work = TempEnv::work();
    const auto link = [&](const char* to, const char* at) {
        ASSERT_TRUE(QFile::link(QString::fromUtf8(to).replace("WORK", work), work + "/" + at)) << at;
    };
    writeFile("a/b/file");
    writeFile("c/d/file");
    ASSERT_NO_FATAL_FAILURE(link("../c/d", "a/rel"));
    ASSERT_NO_FATAL_FAILURE(link("WORK/c/d", "a/abs"));
    ASSERT_NO_FATAL_FAILURE(link(".", "a/dot"));
    ASSERT_NO_FATAL_FAILURE(link("/", "a/root"));
    ASSERT_NO_FATAL_FAILURE(link("rel", "a/chain"));
    ASSERT_NO_FATAL_FAILURE(link("loop", "a/loop"));
    ASSERT_NO_FATAL_FAILURE(link("nowhere", "a/dangling"));
    const struct {
        const char* path;  // "WORK" is work()
        const char* named; // null: fails with `err`
        int err;
    } cases[] = {
        {"WORK/a/b/..", "WORK/a", 0},
        {"WORK//a/./b//../.", "WORK/a", 0},
        {"WORK/a/b", "WORK/a/b", 0},
        {"WORK/a/rel", "WORK/a/rel", 0},
        {"WORK/a/rel/..", "WORK/c", 0},
        {"WORK/a/rel/../d/..", "WORK/c", 0},
        {"WORK/a/rel/../../a", "WORK/a", 0},
        {"WORK/a/abs/..", "WORK/c", 0},
        {"WORK/a/chain/..", "WORK/c", 0},
        {"WORK/a/dot/..", "WORK", 0},
        {"WORK/a/root/..", "/", 0},
        {"WORK/a/root", "WORK/a/root", 0},
        {"/..", "/", 0},
        {"/../..", "/", 0},
        {"WORK/a/loop/..", nullptr, ELOOP},
        {"WORK/a/dangling/..", nullptr, ENOENT},
        {"WORK/a/missing/..", nullptr, ENOENT},
        {"WORK/a/b/file/..", nullptr, ENOTDIR},
        {"a/b/..", nullptr, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QByteArray path = QFile::encodeName(QString::fromUtf8(c.path).replace("WORK", work));
        QByteArray named;
        const int err = namedFolderWithCare(path, named);
        if (!c.named) {
            EXPECT_EQ(err, c.err);
            continue;
        }
        ASSERT_EQ(err, 0) << std::strerror(err);
        EXPECT_EQ(named, QFile::encodeName(QString::fromUtf8(c.named).replace("WORK", work)));
        // The very folder the system enters for the path.
        struct stat system {};
        struct stat found {};
        ASSERT_EQ(::stat(path.constData(), &system), 0);
        ASSERT_EQ(::stat(named.constData(), &found), 0);
        EXPECT_EQ(system.st_dev, found.st_dev);
        EXPECT_EQ(system.st_ino, found.st_ino);
    }
}

// As root, a link another user may change is not followed to name a folder,
// and the refusal names it; the user follows it as the system does.
TEST_F(OwnFilesTest, ANamedFolderFollowsNoLinkAnotherUserMayChange)
{
    writeFileBytes(work() + "/target/inner/file", "x");
    const QString users = usersFolder("user");
    ASSERT_TRUE(QFile::link(work() + "/target/inner", users + "/theirs"));
    ASSERT_EQ(::lchown(QFile::encodeName(users + "/theirs").constData(), user, userGroup), 0);
    ASSERT_TRUE(QFile::link(work() + "/target/inner", work() + "/mine"));
    const QByteArray theirs = QFile::encodeName(users + "/theirs/..");
    QByteArray named;
    EXPECT_EQ(namedFolderWithCare(theirs, named), EACCES);
    EXPECT_EQ(refusedLinkText(EACCES), users + "/theirs is a symbolic link owned by user 65534 in a folder another "
                                               "user may change; a run as root does not follow it");
    EXPECT_TRUE(named.isEmpty());
    EXPECT_EQ(namedFolderWithCare(QFile::encodeName(work() + "/mine/.."), named), 0);
    EXPECT_EQ(named, QFile::encodeName(work() + "/target"));
    {
        const ActingUser acting(user, userGroup, {userGroup});
        ASSERT_TRUE(acting.ok());
        EXPECT_EQ(namedFolderWithCare(theirs, named), 0);
    }
    EXPECT_EQ(named, QFile::encodeName(work() + "/target"));
}

// Root's own link whose target is "/" or "." (or ends there) names a folder as
// the system reads it: the folder is entered there, as a working folder or as
// one a file is made in, not refused as a file.
TEST_F(OwnFilesTest, RootEntersItsOwnLinkToTheRootOrToItsOwnFolder)
{
    const QString roots = work() + "/roots";
    ASSERT_TRUE(QDir().mkpath(roots + "/sub"));
    const QString link = roots + "/ln";
    const struct {
        const char* target;
        QString folder; // the folder the link names
    } cases[] = {
        {"/", "/"}, {"//", "/"}, {"/.", "/"}, {".", roots}, {"./", roots}, {"./.", roots}, {"sub/..", roots},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        QFile::remove(link);
        ASSERT_EQ(::symlink(c.target, QFile::encodeName(link).constData()), 0);
        struct stat expected {};
        ASSERT_EQ(::stat(QFile::encodeName(c.folder).constData(), &expected), 0);
        for (const QString& named : {link, link + "/"}) {
            const int fd = openFolderWithCare(QFile::encodeName(named));
            ASSERT_GE(fd, 0) << named.toStdString() << ": " << std::strerror(errno);
            struct stat reached {};
            EXPECT_EQ(::fstat(fd, &reached), 0);
            ::close(fd);
            EXPECT_EQ(std::make_pair(reached.st_dev, reached.st_ino), std::make_pair(expected.st_dev, expected.st_ino))
                << named.toStdString();
        }
        EXPECT_EQ(makeOwnFolders(link), 0);
        if (c.folder == "/")
            continue; // nothing is made in the machine's own root
        EXPECT_EQ(makeOwnFolders(link + "/made"), 0);
        EXPECT_TRUE(QFileInfo(c.folder + "/made").isDir());
        ::rmdir(QFile::encodeName(c.folder + "/made").constData());
    }
}
