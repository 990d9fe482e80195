#include "platform/system/failure.h"
#include "platform/system/fileops.h"
#include "test_support.h"

#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace platform;

class FileOpsTest : public TempEnv {
protected:
    void changeInOpenDirectory();
    void dosBitsOfAnOpenFolder();
};

static int failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Failure& e) {
        return e.number();
    }
    return 0;
}

TEST_F(FileOpsTest, RenameNeverReplacesAnExistingEntry)
{
    const QString a = writeFile("a.txt", "A"), b = writeFile("b.txt", "B");
    BaseDirectory held;
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "a.txt", "b.txt"); }), failures::FileAlreadyExists);
    EXPECT_EQ(readText(a), "A");
    EXPECT_EQ(readText(b), "B");

    const QString empty = makeDir("emptydir");
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "a.txt", "emptydir"); }), failures::FileAlreadyExists);
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(QDir(empty).exists());
}

TEST_F(FileOpsTest, RenameAllowsCaseOnlyChangeAndMovesDirectories)
{
    writeFile("name.txt", "x");
    BaseDirectory held;
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "name.txt", "NAME.txt"); }), 0);
    EXPECT_TRUE(QFile::exists(work() + "/NAME.txt"));

    makeDir("dir");
    writeFile("dir/inner.txt", "i");
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "dir", "dir2"); }), 0);
    EXPECT_EQ(readText(work() + "/dir2/inner.txt"), "i");
}

TEST_F(FileOpsTest, RenameRefusesUnsafeTargets)
{
    const QString a = writeFile("a.txt", "A");
    const QString nul = QString("x") + QChar(0) + "y";
    BaseDirectory held;
    for (const QString& target : {QString(), nul, QString("../escape.txt"), QString("./a2.txt")}) {
        EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "a.txt", target); }), failures::InvalidCall)
            << target.toStdString();
    }
    EXPECT_EQ(readText(a), "A");
    // An empty component is harmless.
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "a.txt", "//b.txt"); }), 0);
    EXPECT_EQ(readText(work() + "/b.txt"), "A");
}

TEST_F(FileOpsTest, RenameReportsMissingSourceAndPath)
{
    BaseDirectory held;
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "none", "x"); }), failures::FileNotFound);
    writeFile("a.txt");
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "a.txt", "no/such/dir/x"); }), failures::FileNotFound);
}

TEST_F(FileOpsTest, MakeAndRemoveDirectory)
{
    BaseDirectory held;
    EXPECT_EQ(failureOf([&] { held.makeDirectory(work(), "new"); }), 0);
    EXPECT_EQ(failureOf([&] { held.makeDirectory(work(), "new"); }), failures::FileAlreadyExists);
    writeFile("new/f");
    EXPECT_EQ(failureOf([&] { held.removeDirectory(work(), "new"); }), failures::FileAlreadyExists);
    QFile::remove(work() + "/new/f");
    EXPECT_EQ(failureOf([&] { held.removeDirectory(work(), "new"); }), 0);
    EXPECT_FALSE(QFileInfo::exists(work() + "/new"));
}

TEST_F(FileOpsTest, ExistenceMasks)
{
    const QString f = writeFile("f");
    const QString d = makeDir("d");
    EXPECT_TRUE(entryExists(f, 0));
    EXPECT_TRUE(entryExists(f, 39));
    EXPECT_FALSE(entryExists(d, 39));
    EXPECT_TRUE(entryExists(d, 55));
    EXPECT_FALSE(entryExists(work() + "/none", 55));
    QFile::link(work() + "/none", work() + "/dangling");
    EXPECT_TRUE(entryExists(work() + "/dangling", 0)); // a link is an entry of its own
}

TEST_F(FileOpsTest, AttributeRoundTripOnFileAndDirectory)
{
    const QString f = writeFile("f.txt", "x");
    EXPECT_EQ(getAttributes(f), 0);
    setAttributesOf(f, attr::ReadOnly | attr::Hidden | attr::System | attr::Archive);
    EXPECT_EQ(getAttributes(f), attr::ReadOnly | attr::Hidden | attr::System | attr::Archive);
    EXPECT_EQ(QFileInfo(f).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), 0);
    setAttributesOf(f, attr::Archive);
    EXPECT_EQ(getAttributes(f), attr::Archive);
    EXPECT_TRUE(QFileInfo(f).permissions() & QFile::WriteOwner);
    EXPECT_EQ(attributeText(attr::ReadOnly | attr::Archive), "[R--A]");

    const QString d = makeDir("d");
    EXPECT_EQ(getAttributes(d), attr::Directory);
    setAttributesOf(d, attr::ReadOnly | attr::System);
    EXPECT_EQ(getAttributes(d), attr::Directory | attr::ReadOnly | attr::System);
    setAttributesOf(d, 0);
    EXPECT_EQ(getAttributes(d), attr::Directory);
}

TEST_F(FileOpsTest, OtherDosBitsAreKeptAndDotNamesStayHidden)
{
    const QString f = writeFile("f.txt");
    const QByteArray p = QFile::encodeName(f);
    ASSERT_EQ(setxattr(p.constData(), "user.DOSATTRIB", "0x120", 5, 0), 0); // 0x100: a bit we do not own
    EXPECT_EQ(getAttributes(f), attr::Archive);
    setAttributesOf(f, attr::System);
    char buf[32] = {};
    getxattr(p.constData(), "user.DOSATTRIB", buf, sizeof buf - 1);
    EXPECT_STREQ(buf, "0x104");

    const QString dot = writeFile(".hidden");
    EXPECT_EQ(getAttributes(dot), attr::Hidden);
    EXPECT_NE(failureOf([&] { setAttributesOf(dot, 0); }), 0);
    EXPECT_EQ(failureOf([&] { setAttributesOf(dot, attr::Hidden | attr::Archive); }), 0);
    EXPECT_EQ(getAttributes(dot), attr::Hidden | attr::Archive);
}

namespace {

// The stored DOS attribute of a path exactly: nullopt when there is none.
std::optional<QByteArray> dosAttrib(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    QByteArray buf(70000, '\0');
    const ssize_t n = lgetxattr(p.constData(), "user.DOSATTRIB", buf.data(), size_t(buf.size()));
    if (n < 0)
        return std::nullopt;
    return buf.left(n);
}

bool userXattrsWork(const QString& dir)
{
    const QByteArray probe = QFile::encodeName(dir + "/.xattr-probe");
    QFile(QFile::decodeName(probe)).open(QIODevice::WriteOnly);
    const bool ok = setxattr(probe.constData(), "user.probe", "1", 1, 0) == 0;
    ::unlink(probe.constData());
    return ok;
}

} // namespace

// A change records the extended attribute as it was, and restoring puts that
// back exactly: removed where there was none, the same bytes where there was
// one (another program's data after the bits included), whatever the change.
TEST_F(FileOpsTest, RestoringAttributesPutsBackTheStoredAttributeExactly)
{
    if (!userXattrsWork(work()))
        GTEST_SKIP() << "the file system of " << work().toStdString() << " keeps no user extended attributes";
    struct Case {
        const char* what;
        bool isDir;
        std::optional<QByteArray> stored;
        int change; // the attributes set
    };
    const QByteArray sambaLike = QByteArray("0x20\0", 5) + QByteArray::fromHex("0300030000001100000020000000e05b");
    const Case cases[] = {
        {"file without attribute", false, std::nullopt, attr::System | attr::Archive},
        {"file with plain bits", false, QByteArray("0x20"), attr::Hidden},
        {"file with another text form", false, QByteArray("0X00000020"), attr::ReadOnly | attr::System},
        {"file with data after the bits", false, sambaLike, 0},
        {"file with a long value", false, "0x4" + QByteArray(1000, ' '), attr::Archive},
        {"directory without attribute", true, std::nullopt, attr::ReadOnly | attr::Hidden},
        {"directory with bits", true, QByteArray("0x1"), 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.isDir ? makeDir("d" + QString::number(++n)) : writeFile("f" + QString::number(++n));
        if (c.stored) {
            ASSERT_EQ(setxattr(QFile::encodeName(path).constData(), "user.DOSATTRIB", c.stored->constData(),
                               size_t(c.stored->size()), 0),
                      0);
        }
        const int old = getAttributes(path) & attr::Changeable;
        const StoredDosAttrib before = setAttributesOf(path, c.change);
        EXPECT_TRUE(before.recorded);
        EXPECT_EQ(before.value, c.stored);
        EXPECT_EQ(getAttributes(path) & attr::Changeable, c.change);
        restoreAttributesOf(path, old, before);
        EXPECT_EQ(getAttributes(path) & attr::Changeable, old);
        EXPECT_EQ(dosAttrib(path), c.stored);
    }

    // A link has none to record; with nothing recorded, the bits are written.
    ASSERT_TRUE(QFile::link(work() + "/f1", work() + "/ln"));
    EXPECT_FALSE(setAttributesOf(work() + "/ln", 0).recorded);
    const QString plain = writeFile("plain");
    restoreAttributesOf(plain, attr::Archive, StoredDosAttrib{});
    EXPECT_EQ(dosAttrib(plain), QByteArray("0x20"));
}

// The query relative to an open directory answers what the query by path answers.
TEST_F(FileOpsTest, AttributesByNameInAnOpenDirectoryMatchThoseByPath)
{
    const QString f = writeFile("f.txt");
    setAttributesOf(f, attr::Hidden | attr::System | attr::Archive);
    const QString ro = writeFile("ro.txt");
    setAttributesOf(ro, attr::ReadOnly);
    const QString dot = writeFile(".dot");
    const QString d = makeDir("d");
    setAttributesOf(d, attr::ReadOnly | attr::System);
    const QString plain = writeFile("plain");
    const QString link = work() + "/link";
    ASSERT_EQ(::symlink("f.txt", QFile::encodeName(link).constData()), 0);
    const QByteArray prefix = QFile::encodeName(work()) + '/';
    const int fd = ::open(prefix.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {"f.txt", attr::Hidden | attr::System | attr::Archive},
        {"ro.txt", attr::ReadOnly},
        {".dot", attr::Hidden},
        {"d", attr::Directory | attr::ReadOnly | attr::System},
        {"plain", 0},
        {"link", 0}, // a link's own bits: the target's are never read through it
    };
    for (const auto& c : cases) {
        const QByteArray name(c.name);
        const auto info = entryInfoNative(name, fd);
        ASSERT_TRUE(info) << c.name;
        EXPECT_EQ(attributesAt(fd, name, *info), c.expected) << c.name;
        EXPECT_EQ(attributesNative(prefix + name, *info), c.expected) << c.name;
        EXPECT_EQ(attributesOfEntry(fd, name), c.expected) << c.name;
    }
    ::close(fd);
}

TEST_F(FileOpsTest, FileTimesWithNanosecondsAndBirthTime)
{
    const QString f = writeFile("t.txt", "x");
    const timespec when{1600000000, 123456789};
    setTimesOf(f, std::nullopt, when);
    auto info = entryInfo(f);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->modified.tv_sec, when.tv_sec);
    EXPECT_EQ(info->modified.tv_nsec, when.tv_nsec);
    // The creation time shown is the birth time, else the modified time.
    EXPECT_TRUE(createdTime(*info).isValid());
    EXPECT_EQ(failureOf([&] { setTimesOf(work() + "/none", when, when); }), failures::FileNotFound);
    EXPECT_EQ(fileSize(f), 1);
}

TEST_F(FileOpsTest, ASecondHardLinkIsAnExistingTargetAndLinksAreNeverEntered)
{
    const QString a = writeFile("a.txt", "A");
    BaseDirectory held;
    for (const QString& second : {work() + "/b.txt", work() + "/A.txt"}) {
        ASSERT_TRUE(::link(QFile::encodeName(a).constData(), QFile::encodeName(second).constData()) == 0);
        EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "a.txt", QFileInfo(second).fileName()); }),
                  failures::FileAlreadyExists)
            << second.toStdString();
        EXPECT_TRUE(QFile::exists(a)) << "both names stay";
        EXPECT_TRUE(QFile::exists(second));
        QFile::remove(second);
    }

    // Relative to the working directory: no level through a link, wherever it points.
    const QString outside = root() + "/outside";
    QDir().mkpath(outside);
    ASSERT_TRUE(QFile::link(outside, work() + "/out"));
    ASSERT_TRUE(QFile::link(work(), work() + "/self"));
    for (const QString& target : {QString("out/a.txt"), QString("self/x.txt"), QString("../a.txt")})
        EXPECT_NE(failureOf([&] { held.renameNoReplace(work(), "a.txt", target); }), 0) << target.toStdString();
    EXPECT_NE(failureOf([&] { held.makeDirectory(work(), "out/new"); }), 0);
    EXPECT_FALSE(held.entryInfoBelow(work(), "out/x").has_value());
    EXPECT_TRUE(held.entryInfoBelow(work(), "out").has_value()); // the link itself is an entry
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_EQ(readText(a), "A");

    makeDir("sub");
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "a.txt", "sub/a.txt"); }), 0);
    EXPECT_EQ(failureOf([&] { held.makeDirectory(work(), "sub/inner"); }), 0);
    EXPECT_EQ(readText(work() + "/sub/a.txt"), "A");

    // A link cannot be write protected; its target keeps its permissions.
    ASSERT_TRUE(QFile::link(work() + "/sub/a.txt", work() + "/ln"));
    EXPECT_EQ(failureOf([&] { setAttributesOf(work() + "/ln", attr::ReadOnly); }), failures::PermissionDenied);
    EXPECT_TRUE(QFileInfo(work() + "/sub/a.txt").permissions() & QFile::WriteOwner);
}

TEST_F(FileOpsTest, AHeldBaseDirectoryServesManyCallsAndNeverEntersALink)
{
    writeFile("a.txt", "A");
    writeFile("b.txt", "B");
    makeDir("sub");
    const QString outside = root() + "/outside";
    QDir().mkpath(outside);
    ASSERT_TRUE(QFile::link(outside, work() + "/out"));
    const QString sub = work() + "/sub";

    BaseDirectory held;
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "a.txt", "a2.txt"); }), 0);
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "b.txt", "a2.txt"); }), failures::FileAlreadyExists);
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "none.txt", "x.txt"); }), failures::FileNotFound);
    // Levels below the held directory: a link is never entered, a directory is.
    for (const QString& target : {QString("out/b.txt"), QString("../b.txt"), QString("out/../b.txt")})
        EXPECT_NE(failureOf([&] { held.renameNoReplace(work(), "b.txt", target); }), 0) << target.toStdString();
    EXPECT_NE(failureOf([&] { held.makeDirectory(work(), "out/new"); }), 0);
    EXPECT_FALSE(held.entryInfoBelow(work(), "out/x").has_value());
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_EQ(failureOf([&] { held.makeDirectory(work(), "sub//inner/"); }), 0);
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "b.txt", "sub/inner/b.txt"); }), 0);
    EXPECT_TRUE(held.entryInfoBelow(work(), "sub/inner/b.txt").has_value());

    // Another directory is served from then on; the first one comes back by its path.
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(sub, "inner/b.txt", "b3.txt"); }), 0);
    EXPECT_TRUE(held.entryInfoBelow(sub, "b3.txt").has_value());
    EXPECT_FALSE(held.entryInfoBelow(sub, "a2.txt").has_value());
    EXPECT_TRUE(held.entryInfoBelow(work(), "a2.txt").has_value());
    held.close();
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work() + "/none", "a.txt", "b.txt"); }), failures::FileNotFound);
    EXPECT_EQ(failureOf([&] { held.renameNoReplace(work(), "a2.txt", "a.txt"); }), 0);
    EXPECT_EQ(readText(work() + "/a.txt"), "A");
    EXPECT_EQ(readText(sub + "/b3.txt"), "B");
}

// Puts `replacement` in the place of `folder` at once, as a user racing a run does.
static void exchange(const QString& folder, const QString& replacement)
{
    ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(folder).constData(), AT_FDCWD,
                          QFile::encodeName(replacement).constData(), RENAME_EXCHANGE),
              0);
}

// Where the directory expected at a path is no longer there (a link or another
// folder swapped in), every call for that path is refused and nothing is done
// in what took its place, also once the directory is back, until the command
// ends. A directory held before the swap is still the one acted in.
TEST_F(FileOpsTest, ABaseDirectoryActsOnlyInTheDirectoryExpectedThere)
{
    // The folder as a run names it, ending in "/", and its entry.
    const QString entry = work() + "/listed", listed = entry + "/";
    const QString outside = root() + "/outside", spare = root() + "/spare";
    for (const QString& dir : {listed, outside + "/"}) {
        QDir().mkpath(dir + "empty");
        QFile f(dir + "x.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const FileId id = entryInfo(listed)->id;
    ASSERT_NE(id, entryInfo(outside)->id);
    const auto calls = std::vector<std::pair<const char*, std::function<void(BaseDirectory&)>>>{
        {"look at an entry",
         [&](BaseDirectory& b) {
             if (!b.entryInfoBelow(listed, "x.txt"))
                 throw makeFailure(failures::FileNotFound);
         }},
        {"attributes", [&](BaseDirectory& b) { setAttributesAt(b.descriptor(listed), "x.txt", attr::ReadOnly); }},
        {"times",
         [&](BaseDirectory& b) {
             setFileTimesAt(b.descriptor(listed), "x.txt", timespec{1, 0}, std::nullopt);
         }},
        {"make a directory", [&](BaseDirectory& b) { b.makeDirectory(listed, "new"); }},
        {"remove a directory", [&](BaseDirectory& b) { b.removeDirectory(listed, "empty"); }},
        {"rename", [&](BaseDirectory& b) { b.renameNoReplace(listed, "x.txt", "y.txt"); }},
    };
    const auto stateOf = [](const QString& dir) {
        QStringList out = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const auto info = entryInfo(dir + "/x.txt");
        if (info)
            out << QString::number(info->mode & 0777, 8) << QString::number(qint64(info->accessed.tv_sec));
        return out;
    };
    const QStringList outsideBefore = stateOf(outside);
    for (const bool link : {true, false}) {
        for (const auto& [what, call] : calls) {
            SCOPED_TRACE(std::string(what) + (link ? ", a link swapped in" : ", a folder swapped in"));
            QFile::remove(spare);
            QDir(spare).removeRecursively();
            if (link)
                ASSERT_TRUE(QFile::link(outside, spare));
            else
                ASSERT_TRUE(QDir().mkpath(spare));
            const QStringList swappedInBefore = stateOf(spare);
            const QStringList listedBefore = stateOf(listed);
            BaseDirectory base;
            base.expect(listed, id);
            ASSERT_NO_FATAL_FAILURE(exchange(entry, spare));
            EXPECT_NE(failureOf([&] { call(base); }), 0);
            EXPECT_TRUE(base.replaced(listed));
            EXPECT_EQ(stateOf(listed), swappedInBefore) << "what took its place";
            EXPECT_EQ(stateOf(outside), outsideBefore);
            ASSERT_NO_FATAL_FAILURE(exchange(entry, spare));
            EXPECT_EQ(stateOf(listed), listedBefore);
            // Back in place, it stays refused for the command.
            EXPECT_NE(failureOf([&] { call(base); }), 0);
            EXPECT_EQ(stateOf(listed), listedBefore);
            base.close();
            EXPECT_FALSE(base.replaced(listed));
        }
    }

    // Held before the swap: the calls go on in the very directory, wherever its path leads.
    BaseDirectory base;
    base.expect(listed, id);
    ASSERT_EQ(failureOf([&] { base.descriptor(listed); }), 0);
    EXPECT_EQ(base.heldId(), id);
    ASSERT_NO_FATAL_FAILURE(exchange(entry, spare));
    for (const auto& [what, call] : calls)
        EXPECT_EQ(failureOf([&] { call(base); }), 0) << what;
    EXPECT_EQ(stateOf(outside), outsideBefore);
    EXPECT_EQ(stateOf(listed), QStringList()) << "what took its place";
    EXPECT_TRUE(QFile::exists(spare + "/y.txt"));
    EXPECT_TRUE(QDir(spare + "/new").exists());
    EXPECT_FALSE(QDir(spare + "/empty").exists());
}

// Every folder expected during a command is compared whenever it is called
// for, not only the one named last; once folders are expected, a path that
// never was is not acted on; and a folder expected without a recorded
// identity is held to the directory first found there.
TEST_F(FileOpsTest, ABaseDirectoryComparesEveryFolderExpectedAndRefusesAnyOther)
{
    const QString outside = root() + "/outside", spare = root() + "/spare";
    const QString firstEntry = work() + "/first", first = firstEntry + "/", second = work() + "/second/",
                  other = work() + "/other/";
    using Call = std::function<void(BaseDirectory&, const QString&)>;
    const std::vector<std::pair<const char*, Call>> calls{
        {"look at an entry",
         [](BaseDirectory& b, const QString& dir) {
             if (!b.entryInfoBelow(dir, "x.txt"))
                 throw makeFailure(failures::FileNotFound);
         }},
        {"attributes",
         [](BaseDirectory& b, const QString& dir) { setAttributesAt(b.descriptor(dir), "x.txt", attr::ReadOnly); }},
        {"times",
         [](BaseDirectory& b, const QString& dir) {
             setFileTimesAt(b.descriptor(dir), "x.txt", timespec{1, 0}, std::nullopt);
         }},
        {"make a directory", [](BaseDirectory& b, const QString& dir) { b.makeDirectory(dir, "new"); }},
        {"remove a directory", [](BaseDirectory& b, const QString& dir) { b.removeDirectory(dir, "empty"); }},
        {"rename", [](BaseDirectory& b, const QString& dir) { b.renameNoReplace(dir, "x.txt", "y.txt"); }},
    };
    const auto stateOf = [](const QString& dir) {
        QStringList out = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (const auto info = entryInfo(dir + "/x.txt"))
            out << QString::number(info->mode & 0777, 8) << QString::number(qint64(info->accessed.tv_sec));
        return out;
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        for (const QString& dir : {first, second, other, outside + "/"}) {
            QDir(dir).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(dir + "empty"));
            writeFileBytes(dir + "x.txt", "x");
        }
        QFile::remove(spare);
        ASSERT_TRUE(QFile::link(outside, spare));
        const QStringList outsideBefore = stateOf(outside), otherBefore = stateOf(other);

        // The first folder expected, then another: the first one swapped for a link is still refused.
        BaseDirectory base;
        base.expect(first, entryInfo(first)->id);
        base.expect(second, entryInfo(second)->id);
        ASSERT_EQ(failureOf([&] { base.descriptor(second); }), 0);
        ASSERT_NO_FATAL_FAILURE(exchange(firstEntry, spare));
        EXPECT_NE(failureOf([&] { call(base, first); }), 0);
        EXPECT_TRUE(base.replaced(first));
        EXPECT_EQ(stateOf(outside), outsideBefore);
        ASSERT_NO_FATAL_FAILURE(exchange(firstEntry, spare));

        // A folder never expected in the command.
        EXPECT_NE(failureOf([&] { call(base, other); }), 0);
        EXPECT_FALSE(base.replaced(other));
        EXPECT_EQ(stateOf(other), otherBefore);
        EXPECT_EQ(failureOf([&] { call(base, second); }), 0) << "an expected folder is served";
        base.close();

        // Without a recorded identity: the directory found at the first call, and no other after it.
        base.expect(other, std::nullopt);
        base.expect(second, std::nullopt);
        ASSERT_EQ(failureOf([&] { base.descriptor(other); }), 0);
        ASSERT_EQ(failureOf([&] { base.descriptor(second); }), 0);
        QFile::remove(spare);
        ASSERT_TRUE(QFile::link(outside, spare));
        ASSERT_NO_FATAL_FAILURE(exchange(work() + "/other", spare));
        base.expect(other, std::nullopt);
        EXPECT_NE(failureOf([&] { call(base, other); }), 0);
        EXPECT_TRUE(base.replaced(other));
        EXPECT_EQ(stateOf(outside), outsideBefore);
        ASSERT_NO_FATAL_FAILURE(exchange(work() + "/other", spare));
        EXPECT_EQ(stateOf(other), otherBefore);
    }
}

// The changes relative to an open directory take one entry of it and follow
// no link: a link in the entry's place is refused or changed itself, never
// what it leads to, and a name with levels is refused.
void FileOpsTest::changeInOpenDirectory()
{
    const QString outside = root() + "/outside";
    QDir().mkpath(outside);
    const QString target = outside + "/t.txt";
    writeFileBytes(target, "t");
    const timespec old{1500000000, 0};
    setTimesOf(target, old, old);
    const QString f = writeFile("f.txt", "f");
    ASSERT_TRUE(QFile::link(target, work() + "/ln"));
    ASSERT_TRUE(QFile::link(outside, work() + "/out"));
    const int fd = ::open(QFile::encodeName(work()).constData(), O_PATH | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const auto targetState = [&] {
        const auto info = entryInfo(target);
        return std::make_tuple(info->mode & 0777, qint64(info->modified.tv_sec), dosAttrib(target));
    };
    const auto before = targetState();

    const StoredDosAttrib stored = setAttributesAt(fd, "f.txt", attr::ReadOnly | attr::System);
    EXPECT_EQ(attributesOfEntry(fd, "f.txt"), attr::ReadOnly | attr::System);
    EXPECT_EQ(entryInfo(f)->mode & 0222, 0u);
    restoreAttributesAt(fd, "f.txt", 0, stored);
    EXPECT_EQ(attributesOfEntry(fd, "f.txt"), 0);
    EXPECT_EQ(dosAttrib(f), std::nullopt) << "none before, none after";
    setFileTimesAt(fd, "f.txt", std::nullopt, old);
    EXPECT_EQ(entryInfo(f)->modified.tv_sec, old.tv_sec);

    EXPECT_EQ(failureOf([&] { setAttributesAt(fd, "ln", attr::ReadOnly); }), failures::PermissionDenied);
    EXPECT_EQ(failureOf([&] { setAttributesAt(fd, "ln", attr::System); }), failures::PermissionDenied);
    EXPECT_EQ(failureOf([&] { setFileTimesAt(fd, "ln", std::nullopt, timespec{1600000000, 0}); }), 0);
    EXPECT_EQ(entryInfoNative("ln", fd)->modified.tv_sec, 1600000000) << "the link's own time";
    for (const QByteArray& name : {QByteArray("out/t.txt"), QByteArray(".."), QByteArray()}) {
        EXPECT_EQ(failureOf([&] { setAttributesAt(fd, name, attr::ReadOnly); }), failures::InvalidCall) << name.data();
        EXPECT_EQ(failureOf([&] { setFileTimesAt(fd, name, std::nullopt, old); }), failures::InvalidCall);
    }
    EXPECT_EQ(targetState(), before);
    ::close(fd);
}

TEST_F(FileOpsTest, ChangesInAnOpenDirectoryFollowNoLink)
{
    if (!userXattrsWork(work()))
        GTEST_SKIP() << "no user extended attributes here";
    changeInOpenDirectory();
}

namespace {

// Has the system calls newer than Linux 6.1 that take a name relative to a
// directory (fchmodat2, setxattrat, getxattrat, removexattrat) answer ENOSYS
// in this thread, as an older kernel does.
bool refuseNewerCalls()
{
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const unsigned number : {452u, 463u, 464u, 466u}) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

// Run by the test below in a process of its own without /proc.
TEST_F(FileOpsTest, DISABLED_ChangesInAnOpenDirectoryOnAnOlderKernelWithoutProc)
{
    ASSERT_FALSE(QFileInfo::exists("/proc/self/fd"));
    ASSERT_TRUE(refuseNewerCalls());
    ASSERT_EQ(::syscall(452, AT_FDCWD, ".", 0755, AT_SYMLINK_NOFOLLOW), -1);
    ASSERT_EQ(errno, ENOSYS);
    if (!userXattrsWork(work()))
        GTEST_SKIP() << "no user extended attributes here";
    changeInOpenDirectory();
}

// An older kernel (Linux 6.1 has none of the calls relative to a directory
// that follow no link) in a chroot or a container without /proc: the changes
// are still made, and still follow no link.
TEST_F(FileOpsTest, ChangesInAnOpenDirectoryOnAnOlderKernelWithoutProc)
{
#ifdef __SANITIZE_ADDRESS__
    // A sanitizer build finds no bounds of the stack without /proc, and takes
    // the unwinding of a failure for an overflow.
    GTEST_SKIP() << "not under a sanitizer";
#endif
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare";
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(unshare,
                withoutProcArguments(
                    {QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
                     "--gtest_filter=FileOpsTest.DISABLED_ChangesInAnOpenDirectoryOnAnOlderKernelWithoutProc"}));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAll();
    if (child.exitCode() == 77 || out.startsWith("unshare:"))
        GTEST_SKIP() << "no mount namespace here: " << out.toStdString();
    EXPECT_TRUE(child.exitCode() == 0 && out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

// The DOS bits a listing reads (they decide which entries it lists) come from
// the folder it opened, on every kernel: after the folder was swapped for
// another holding the same names, the listing still reads its own entries'.
void FileOpsTest::dosBitsOfAnOpenFolder()
{
    const auto setBits = [](const QString& path, const char* bits) {
        ASSERT_EQ(lsetxattr(QFile::encodeName(path).constData(), "user.DOSATTRIB", bits, std::strlen(bits), 0), 0)
            << path.toStdString();
    };
    for (const char* folder : {"listed", "other"}) {
        writeFile(QString(folder) + "/f.txt", "f");
        makeDir(QString(folder) + "/d");
        writeFile(QString(folder) + "/plain.txt", "p");
    }
    ASSERT_NO_FATAL_FAILURE(setBits(work() + "/listed/f.txt", "0x20"));
    ASSERT_NO_FATAL_FAILURE(setBits(work() + "/listed/d", "0x4"));
    for (const char* name : {"/f.txt", "/d", "/plain.txt"})
        ASSERT_NO_FATAL_FAILURE(setBits(work() + "/other" + name, "0x6"));
    ASSERT_TRUE(QFile::link(work() + "/other/plain.txt", work() + "/listed/link"));
    const int fd = ::open(QFile::encodeName(work() + "/listed").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(work() + "/listed").constData(), AT_FDCWD,
                          QFile::encodeName(work() + "/other").constData(), RENAME_EXCHANGE),
              0);
    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {"f.txt", attr::Archive},
        {"d", attr::Directory | attr::System},
        {"plain.txt", 0},
        {"link", 0}, // a link's own bits: none, whatever it names
    };
    for (const auto& c : cases) {
        const auto info = entryInfoNative(c.name, fd);
        ASSERT_TRUE(info) << c.name;
        EXPECT_EQ(attributesAt(fd, c.name, *info), c.expected) << c.name;
    }
    ::close(fd);
}

// Run by the test below in a process of its own, as an older kernel without getxattrat.
TEST_F(FileOpsTest, DISABLED_DosBitsOfAnOpenFolderOnAnOlderKernel)
{
    ASSERT_TRUE(refuseNewerCalls());
    ASSERT_EQ(::syscall(464, AT_FDCWD, ".", AT_SYMLINK_NOFOLLOW, "user.x", nullptr, 0), -1);
    ASSERT_EQ(errno, ENOSYS);
    if (!userXattrsWork(work()))
        GTEST_SKIP() << "no user extended attributes here";
    dosBitsOfAnOpenFolder();
}

// The same here, and on an older kernel with /proc and without it.
TEST_F(FileOpsTest, DosBitsOfAnOpenFolderAreItsOwnOnEveryKernel)
{
    if (!userXattrsWork(work()))
        GTEST_SKIP() << "no user extended attributes here";
    dosBitsOfAnOpenFolder();

    const QStringList child{QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
                            "--gtest_filter=FileOpsTest.DISABLED_DosBitsOfAnOpenFolderOnAnOlderKernel"};
    const auto passes = [](QProcess& p, const QString& program, const QStringList& arguments) {
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.readAll();
    };
    QProcess withProc;
    const QByteArray out = passes(withProc, child.first(), child.mid(1));
    EXPECT_TRUE(withProc.exitCode() == 0 && out.contains("[  PASSED  ] 1 test")) << out.toStdString();

#ifndef __SANITIZE_ADDRESS__
    // A sanitizer build finds no bounds of the stack without /proc.
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        return;
    QProcess withoutProc;
    const QByteArray out2 = passes(withoutProc, unshare, withoutProcArguments(child));
    if (withoutProc.exitCode() == 77 || out2.startsWith("unshare:"))
        return; // no mount namespace here
    EXPECT_TRUE(withoutProc.exitCode() == 0 && out2.contains("[  PASSED  ] 1 test")) << out2.toStdString();
#endif
}
