// The signals that end the program reach it through the event loop, never
// inside a handler.
#include "platform/system/quitsignals.h"
#include "platform/system/scratchfolder.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>

namespace {

struct sigaction actionOf(int signalNumber)
{
    struct sigaction a {};
    ::sigaction(signalNumber, nullptr, &a);
    return a;
}

} // namespace

TEST(QuitSignals, EachSignalWaitsForTheEventLoopAndArrivesThere)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        platform::QuitSignals quit;
        QSignalSpy spy(&quit, &platform::QuitSignals::arrived);
        EXPECT_FALSE(platform::quitSignalPending());
        ASSERT_EQ(::raise(signalNumber), 0);
        // Handled, but not yet served.
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(quit.received(), 0);
        EXPECT_TRUE(platform::quitSignalPending());
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 5000));
        EXPECT_EQ(spy.at(0).at(0).toInt(), signalNumber);
        EXPECT_EQ(quit.received(), signalNumber);
        // Still pending after it was served: the program is on its way out.
        EXPECT_TRUE(platform::quitSignalPending());
        EXPECT_EQ(platform::signalExitStatus(signalNumber), 128 + signalNumber);
    }
}

TEST(QuitSignals, TheFirstSignalIsTheOneReceived)
{
    platform::QuitSignals quit;
    QSignalSpy spy(&quit, &platform::QuitSignals::arrived);
    ::raise(SIGINT);
    ::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 5000));
    EXPECT_EQ(quit.received(), SIGINT);
    EXPECT_EQ(spy.at(1).at(0).toInt(), SIGTERM);
}

// A file call a signal interrupts goes on; a signal ignored at the start
// (nohup) stays ignored; the handlers before come back afterwards.
TEST(QuitSignals, HandlersRestartCallsKeepAnIgnoredSignalAndComeBackAfterwards)
{
    const struct sigaction hangUpBefore = actionOf(SIGHUP);
    const struct sigaction termBefore = actionOf(SIGTERM);
    ::signal(SIGHUP, SIG_IGN);
    {
        platform::QuitSignals quit;
        EXPECT_EQ(actionOf(SIGHUP).sa_handler, SIG_IGN);
        for (const int signalNumber : {SIGTERM, SIGINT}) {
            const struct sigaction a = actionOf(signalNumber);
            EXPECT_NE(a.sa_handler, SIG_DFL) << signalNumber;
            EXPECT_NE(a.sa_handler, SIG_IGN) << signalNumber;
            EXPECT_TRUE(a.sa_flags & SA_RESTART) << signalNumber;
        }
        ::raise(SIGHUP);
        EXPECT_FALSE(platform::quitSignalPending());
    }
    EXPECT_EQ(actionOf(SIGHUP).sa_handler, SIG_IGN);
    EXPECT_EQ(actionOf(SIGTERM).sa_handler, termBefore.sa_handler);
    EXPECT_FALSE(platform::quitSignalPending());
    ::sigaction(SIGHUP, &hangUpBefore, nullptr);
}

// Every signal taken counts at once, served or not, and so does one that a
// scratch folder holds back until it is gone: work that must stop when the
// program is told to end sees it while it runs. drain() serves the pipe
// without the event loop, as main() does once the loop has stopped.
TEST(QuitSignals, EndingSignalsCountEachOneAlsoWhileAScratchFolderHoldsItBack)
{
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    platform::QuitSignals quit;
    QSignalSpy spy(&quit, &platform::QuitSignals::arrived);
    EXPECT_EQ(platform::endingSignals().count, 0);
    EXPECT_EQ(platform::endingSignals().first, 0);
    {
        platform::ScratchFolder folder({place.path()});
        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_FALSE(platform::quitSignalPending()) << "held back, not in the pipe";
        EXPECT_EQ(platform::endingSignals().count, 1);
        EXPECT_EQ(platform::endingSignals().first, SIGHUP);
    }
    // Raised again once the folder is gone: still the one signal.
    EXPECT_TRUE(platform::quitSignalPending());
    EXPECT_EQ(platform::endingSignals().count, 1);
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(platform::endingSignals().count, 2);
    EXPECT_EQ(platform::endingSignals().first, SIGHUP);

    quit.drain();
    EXPECT_EQ(quit.received(), SIGHUP);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), SIGTERM);
    // The count outlives serving; it starts again with the next QuitSignals.
    EXPECT_EQ(platform::endingSignals().count, 2);
}

TEST(QuitSignals, EndingSignalsStartAtNoneWithEachQuitSignals)
{
    {
        platform::QuitSignals quit;
        ASSERT_EQ(::raise(SIGINT), 0);
        EXPECT_EQ(platform::endingSignals().count, 1);
    }
    EXPECT_EQ(platform::endingSignals().count, 0);
    platform::QuitSignals again;
    EXPECT_EQ(platform::endingSignals().count, 0);
    EXPECT_EQ(platform::endingSignals().first, 0);
}
