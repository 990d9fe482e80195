// A scratch folder is private, goes with everything in it, and a signal that
// ends the program never finds it there.
#include "platform/system/scratchfolder.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// What the handler saw: -1 before it ran, else whether the folder was there.
std::atomic<int> folderSeen{-1};
char watched[4096];

extern "C" void noteFolder(int)
{
    folderSeen.store(::access(watched, F_OK) == 0 ? 1 : 0);
}

} // namespace

class ScratchFolderTest : public TempEnv {
protected:
    static constexpr uid_t nobody = 65534;
    // A folder below work() with exactly `mode`, owned by `owner`.
    QString folder(const QString& relative, mode_t mode, uid_t owner = ::geteuid())
    {
        const QString path = makeDir(relative);
        const QByteArray name = QFile::encodeName(path);
        EXPECT_EQ(::chmod(name.constData(), mode), 0) << relative.toStdString();
        if (owner != ::geteuid()) {
            EXPECT_EQ(::chown(name.constData(), owner, owner), 0) << relative.toStdString();
        }
        return path;
    }
    QString link(const QString& relative, const QString& target)
    {
        const QString path = work() + "/" + relative;
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        return path;
    }
    // A candidate, and whether a folder is made in it (else in the next one).
    struct PlaceCase {
        const char* name;
        std::function<QString()> make;
        bool used;
    };
    void expectPlaces(const std::vector<PlaceCase>& cases)
    {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const QString candidate = cases[i].make();
            const QString fallback = folder(QStringLiteral("fallback-%1").arg(i), 0700);
            platform::ScratchFolder made({candidate, fallback});
            ASSERT_TRUE(made.isValid());
            const QString expected = QFileInfo(cases[i].used ? candidate : fallback).canonicalFilePath();
            EXPECT_EQ(QFileInfo(made.path()).path(), expected);
            platform::ScratchFolder alone({candidate});
            EXPECT_EQ(alone.isValid(), cases[i].used);
            if (!cases[i].used) {
                EXPECT_EQ(alone.error(), EACCES);
            }
        }
    }
};

// SIGTERM notes whether the watched folder is there when it comes.
class ScratchFolderSignalTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        struct sigaction note {};
        note.sa_handler = &noteFolder;
        sigemptyset(&note.sa_mask);
        ASSERT_EQ(::sigaction(SIGTERM, &note, &before_), 0);
        folderSeen.store(-1);
    }
    void TearDown() override
    {
        ::sigaction(SIGTERM, &before_, nullptr);
        ScratchFolderTest::TearDown();
    }
    static void watch(const platform::ScratchFolder& folder)
    {
        const QByteArray path = QFile::encodeName(folder.path());
        ASSERT_LT(size_t(path.size()), sizeof watched);
        std::copy(path.constData(), path.constData() + path.size() + 1, watched);
    }

private:
    struct sigaction before_ {};
};

TEST_F(ScratchFolderTest, APrivateFolderInTheFirstPlaceThatHoldsOneGoesWithItsFiles)
{
    const QString place = root() + "/place";
    ASSERT_TRUE(QDir().mkpath(place));
    QString made;
    {
        platform::ScratchFolder folder({"", "relative", root() + "/missing", writeFile("a-file"), place, root()});
        ASSERT_TRUE(folder.isValid());
        made = folder.path();
        EXPECT_EQ(QFileInfo(made).path(), place);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        writeFileBytes(folder.filePath("copy.ini"), "[x]\n");
        ASSERT_TRUE(QDir().mkpath(folder.filePath("sub")));
        writeFileBytes(folder.filePath("sub/lock"), "1");
        // A link out of it: the link goes, never what it points at.
        const QString outside = writeFile("outside", "keep");
        ASSERT_EQ(
            ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(folder.filePath("link")).constData()),
            0);
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(QDir(place).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(fileBytes(work() + "/outside"), "keep");

    platform::ScratchFolder none({root() + "/missing", writeFile("another-file")});
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.error(), ENOTDIR);
}

TEST_F(ScratchFolderSignalTest, ASignalThatEndsTheProgramWaitsUntilTheFolderIsGone)
{
    {
        platform::ScratchFolder folder({root()});
        ASSERT_TRUE(folder.isValid());
        watch(folder);
        writeFileBytes(folder.filePath("copy.ini"), "[x]\n");
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_EQ(folderSeen.load(), -1) << "the signal came while the folder was there";
    }
    EXPECT_EQ(folderSeen.load(), 0);
    // The signal mask is as it was.
    sigset_t now;
    pthread_sigmask(SIG_SETMASK, nullptr, &now);
    EXPECT_FALSE(sigismember(&now, SIGTERM));
}

// A signal sent to the program, not to one thread, while another thread runs
// (as Qt's own do, which take such a signal as soon as this one): it still
// waits until the folder is gone. A signal the program ignores stays ignored.
TEST_F(ScratchFolderSignalTest, ASignalToTheProgramWaitsWhileOtherThreadsRun)
{
    struct sigaction hangUpBefore {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &hangUpBefore), 0);
    std::atomic<bool> done{false};
    std::thread other([&done] {
        while (!done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    {
        platform::ScratchFolder folder({root()});
        ASSERT_TRUE(folder.isValid());
        watch(folder);
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        // Time for another thread to take it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(folderSeen.load(), -1) << "the signal came while the folder was there";
        struct sigaction hangUp {};
        ::sigaction(SIGHUP, nullptr, &hangUp);
        EXPECT_EQ(hangUp.sa_handler, SIG_IGN);
    }
    EXPECT_EQ(folderSeen.load(), 0);
    done.store(true);
    other.join();
    // The handlers are as they were.
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &noteFolder);
    ::sigaction(SIGHUP, &hangUpBefore, nullptr);
}

// A place where another user may rename what we make (so put their own folder
// in its place between our steps) is never used: the next candidate is.
TEST_F(ScratchFolderTest, APlaceOthersMayWriteIsPassedOver)
{
    expectPlaces({
        {"open to all", [&] { return folder("open", 0777); }, false},
        {"open to its group", [&] { return folder("group", 0770); }, false},
        {"below a folder open to all",
         [&] {
             folder("open-above", 0777);
             return folder("open-above/ours", 0700);
         },
         false},
        {"a link to a folder open to all", [&] { return link("to-open", folder("open-target", 0777)); }, false},
        // Anyone may swap that link; only a run as root minds it.
        {"a link in an open folder to a closed one",
         [&] {
             folder("open-with-link", 0777);
             return link("open-with-link/closed", folder("closed-target", 0700));
         },
         ::geteuid() != 0},
        {"ours, open to all with the sticky bit", [&] { return folder("sticky", 01777); }, true},
        {"ours, others may read", [&] { return folder("readable", 0755); }, true},
        {"ours below a folder with the sticky bit",
         [&] {
             folder("sticky-above", 01777);
             return folder("sticky-above/ours", 0700);
         },
         true},
        {"a link to a folder of ours", [&] { return link("to-ours", folder("ours-target", 0700)); }, true},
    });
}

// As root with a user's environment (sudo -E, su), a folder of that user is
// theirs to swap: only root's are used.
TEST_F(ScratchFolderTest, APlaceAnotherUserOwnsIsPassedOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give folders to another user";
    expectPlaces({
        {"another user's, closed", [&] { return folder("closed", 0700, nobody); }, false},
        {"another user's, others may read", [&] { return folder("readable", 0755, nobody); }, false},
        {"another user's, with the sticky bit", [&] { return folder("sticky", 01777, nobody); }, false},
        {"below another user's folder",
         [&] {
             folder("theirs-above", 0755, nobody);
             return folder("theirs-above/root", 0700);
         },
         false},
        {"another user's below a folder with the sticky bit",
         [&] {
             folder("sticky-above", 01777);
             return folder("sticky-above/theirs", 0755, nobody);
         },
         false},
        {"a link to another user's folder", [&] { return link("to-theirs", folder("theirs", 0700, nobody)); }, false},
        // The user may point their link at any folder of root's at any moment.
        {"another user's link to a folder of root's",
         [&] {
             const QString path = link("theirs-to-root", folder("root-target", 0700));
             EXPECT_EQ(::lchown(QFile::encodeName(path).constData(), nobody, nobody), 0);
             return path;
         },
         false},
        {"root's link to a folder of root's", [&] { return link("root-to-root", folder("root-own", 0700)); }, true},
        {"a folder of root's below another user's link",
         [&] {
             folder("root-above", 0700);
             folder("root-above/inner", 0700);
             const QString path = link("their-link-above", work() + "/root-above");
             EXPECT_EQ(::lchown(QFile::encodeName(path).constData(), nobody, nobody), 0);
             return path + "/inner";
         },
         false},
        {"root's below a folder with the sticky bit",
         [&] {
             folder("root-sticky-above", 01777);
             return folder("root-sticky-above/root", 0700);
         },
         true},
    });
}

// $TMPDIR first, then /tmp where it names another folder: a root run given a
// user's temporary folder still has a place. The program's own folders follow,
// then $XDG_RUNTIME_DIR.
TEST_F(ScratchFolderTest, TheDefaultPlacesAreTheTemporaryFolderThenTmp)
{
    const QString own = root() + "/own";
    const QString runtime = root() + "/runtime";
    const QString temporary = makeDir("tmp");
    struct Case {
        const char* name;
        std::optional<QByteArray> tmpdir, runtimeDir;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"no TMPDIR", std::nullopt, QFile::encodeName(runtime), {"/tmp", own, runtime}},
        {"TMPDIR is /tmp", QByteArray("/tmp/"), std::nullopt, {"/tmp", own}},
        {"TMPDIR elsewhere",
         QFile::encodeName(temporary),
         QFile::encodeName(runtime),
         {temporary, "/tmp", own, runtime}},
        // Qt's temporary folder is empty then.
        {"TMPDIR names nothing", QFile::encodeName(root() + "/missing"), std::nullopt, {"/tmp", own}},
        {"no runtime folder", QFile::encodeName(temporary), QByteArray(), {temporary, "/tmp", own}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VariableScope tmpdir("TMPDIR", c.tmpdir);
        const VariableScope runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        QStringList got = platform::ScratchFolder::defaultCandidates({own});
        for (QString& place : got)
            place = QDir::cleanPath(place);
        EXPECT_EQ(got, c.expected);
    }
    if (::geteuid() != 0)
        return;
    // Root given another user's temporary folder: /tmp.
    const QString theirs = folder("theirs", 01777, nobody);
    const VariableScope tmpdir("TMPDIR", QFile::encodeName(theirs));
    platform::ScratchFolder made(platform::ScratchFolder::defaultCandidates());
    ASSERT_TRUE(made.isValid());
    EXPECT_EQ(QFileInfo(made.path()).path(), QFileInfo("/tmp").canonicalFilePath());
}

// The folder's name holds the pid of the run that made it, and the run holds
// a lock on it while it lives: no run takes it for a leftover.
TEST_F(ScratchFolderTest, AFolderNamesItsRunAndIsLockedWhileItLives)
{
    const QString place = folder("place", 0700);
    QString made;
    {
        platform::ScratchFolder folder({place});
        ASSERT_TRUE(folder.isValid());
        made = folder.path();
        const QString name = QFileInfo(made).fileName();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.vexorren-%1-[A-Za-z0-9]{6}$").arg(::getpid()))
                        .match(name)
                        .hasMatch())
            << name.toStdString();
        const int fd = ::open(QFile::encodeName(made).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), -1);
        EXPECT_EQ(errno, EWOULDBLOCK);
        ::close(fd);
    }
    EXPECT_FALSE(QFileInfo::exists(made));
}

// Folders left by runs that were killed go at the next run, and nothing that
// might be anything else: a run that lives (here or, holding its lock, in
// another pid namespace), another user's, another name, a link, another mode.
TEST_F(ScratchFolderTest, TheFoldersOfEndedRunsGoAndNothingElse)
{
    const QString place = folder("place", 0755);
    const QByteArray ended = QByteArray::number(endedPid());
    const QString outside = writeFile("outside/kept", "keep");
    const QString pointedAt = folder("pointed-at", 0700);
    writeFileBytes(pointedAt + "/kept", "keep");
    int lockFd = -1;
    struct Case {
        QByteArray name;
        std::function<void(const QString&)> make;
        bool kept;
    };
    const auto leftover = [&](mode_t mode) {
        return [this, mode, &outside](const QString& path) {
            ASSERT_TRUE(QDir().mkpath(path + "/sub/deeper"));
            writeFileBytes(path + "/section.ini", "[x]\n");
            writeFileBytes(path + "/sub/deeper/lines.ini", "[x]\n");
            ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(path + "/link").constData()),
                      0);
            ASSERT_EQ(::symlink(QFile::encodeName(QFileInfo(outside).path()).constData(),
                                QFile::encodeName(path + "/sub/folder-link").constData()),
                      0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        };
    };
    std::vector<Case> cases = {
        {".vexorren-" + ended + "-AbC123", leftover(0700), false},
        {".vexorren-" + ended + "-zzzzzz", leftover(0700), false},
        {".vexorren-" + QByteArray::number(::getpid()) + "-Alive1", leftover(0700), true},
        {".vexorren-1-Alive1", leftover(0700), true},
        {".vexorren-" + ended + "-Mode55", leftover(0755), true},
        {".vexorren-" + ended + "-Ab12", leftover(0700), true},
        {".vexorren-" + ended + "-AbC1234", leftover(0700), true},
        {".vexorren-" + ended + "-AbC.23", leftover(0700), true},
        {".vexorren-0" + ended + "-AbC123", leftover(0700), true},
        {".vexorren-" + ended + "x-AbC123", leftover(0700), true},
        {"vexorren-" + ended + "-AbC123", leftover(0700), true},
        {".vexorren-AbC123", leftover(0700), true},
        {".vexorren-" + ended + "-Link01",
         [&](const QString& path) {
             ASSERT_EQ(::symlink(QFile::encodeName(pointedAt).constData(), QFile::encodeName(path).constData()), 0);
         },
         true},
        {".vexorren-" + ended + "-File01", [&](const QString& path) { writeFileBytes(path, "x"); }, true},
        // A run in another pid namespace: its pid is none of ours, its lock holds.
        {".vexorren-" + ended + "-Lockd1",
         [&](const QString& path) {
             leftover(0700)(path);
             lockFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
             ASSERT_GE(lockFd, 0);
             ASSERT_EQ(::flock(lockFd, LOCK_EX | LOCK_NB), 0);
         },
         true},
    };
    if (::geteuid() == 0)
        cases.push_back({".vexorren-" + ended + "-Other1",
                         [&](const QString& path) {
                             leftover(0700)(path);
                             ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
                         },
                         true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_NO_FATAL_FAILURE(c.make(place + "/" + QString::fromLatin1(c.name)));
    }
    {
        platform::ScratchFolder made({place});
        ASSERT_TRUE(made.isValid());
        EXPECT_TRUE(QFileInfo::exists(made.path()));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name.toStdString());
            struct stat st {};
            const bool there =
                ::lstat(QFile::encodeName(place + "/" + QString::fromLatin1(c.name)).constData(), &st) == 0;
            EXPECT_EQ(there, c.kept);
        }
    }
    if (lockFd >= 0)
        ::close(lockFd);
    EXPECT_EQ(fileBytes(outside), "keep");
    EXPECT_EQ(fileBytes(pointedAt + "/kept"), "keep");
    EXPECT_EQ(QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
              qsizetype(std::count_if(cases.begin(), cases.end(), [](const Case& c) { return c.kept; })));
}

// Every candidate given is cleaned, not only the one a folder is made in: a
// run that could not use the temporary folder left its copy beside the
// settings file.
TEST_F(ScratchFolderTest, LeftoversGoFromEveryCandidateLookedAt)
{
    const QString first = folder("first", 0700);
    const QString second = folder("second", 0700);
    const QByteArray ended = QByteArray::number(endedPid());
    for (const QString& place : {first, second}) {
        const QString left = place + "/.vexorren-" + QString::fromLatin1(ended) + "-Left01";
        ASSERT_TRUE(QDir().mkpath(left));
        ASSERT_EQ(::chmod(QFile::encodeName(left).constData(), 0700), 0);
        writeFileBytes(left + "/section.ini", "[x]\n");
    }
    platform::ScratchFolder::removeLeftovers({root() + "/missing", first, second});
    EXPECT_TRUE(QDir(first).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(second).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// A place that others fill with names costs a run no more than a bounded
// look: of more leftovers than entries are looked at, those past the bound
// stay for a later run.
TEST_F(ScratchFolderTest, LeftoversAreLookedForAmongABoundedNumberOfEntries)
{
    const QString place = folder("place", 0700);
    const QString ended = QString::number(endedPid());
    const int made = platform::ScratchFolder::maxLeftoverEntries + 64;
    for (int i = 0; i < made; ++i) {
        const QByteArray left =
            QFile::encodeName(place + "/.vexorren-" + ended + QStringLiteral("-%1").arg(i, 6, 10, QLatin1Char('0')));
        ASSERT_EQ(::mkdir(left.constData(), 0700), 0);
        ASSERT_EQ(::chmod(left.constData(), 0700), 0);
    }
    platform::ScratchFolder::removeLeftovers({place});
    const qsizetype left =
        QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size();
    EXPECT_GE(left, made - platform::ScratchFolder::maxLeftoverEntries);
    EXPECT_LT(left, made);
}

// Files made in a scratch folder, QSettings' own among them, are the
// owner's alone; the mask is the process's, and comes back as it was.
TEST_F(ScratchFolderTest, FilesMadeMeanwhileAreTheOwnersAlone)
{
    const mode_t before = ::umask(022);
    {
        const platform::OwnerOnlyFiles ownerOnly;
        const QString file = writeFile("private", "x");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(::umask(before), mode_t(022));
}
