// A scratch folder is private, goes with everything in it, and a signal that
// ends the program never finds it there.
#include "platform/scratchfolder.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <csignal>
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

class ScratchFolderTest : public TempEnv {};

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
