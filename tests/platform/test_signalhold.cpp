// A signal that ends the program waits while it is held back, and then comes
// as it would have.
#include "platform/system/signalhold.h"
#include "test_support.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> terms{0};
std::atomic<int> quits{0};

extern "C" void countSignal(int signalNumber)
{
    (signalNumber == SIGTERM ? terms : quits).fetch_add(1);
}

} // namespace

// Only the first signal noted comes again, once, at the release; the handlers
// are then those found, and a signal the program ignores stays ignored.
TEST(SignalHold, TheFirstSignalNotedComesOnceAtTheRelease)
{
    struct sigaction count {};
    count.sa_handler = &countSignal;
    sigemptyset(&count.sa_mask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction termBefore {
    }, quitBefore{}, hangUpBefore{};
    ASSERT_EQ(::sigaction(SIGTERM, &count, &termBefore), 0);
    ASSERT_EQ(::sigaction(SIGQUIT, &count, &quitBefore), 0);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &hangUpBefore), 0);
    terms = 0;
    quits = 0;
    {
        platform::SignalHold hold;
        EXPECT_EQ(platform::heldSignal(), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGQUIT), 0);
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_EQ(terms.load(), 0);
        EXPECT_EQ(quits.load(), 0);
        EXPECT_EQ(platform::heldSignal(), SIGTERM);
        hold.release();
        EXPECT_EQ(terms.load(), 1);
        EXPECT_EQ(quits.load(), 0);
        EXPECT_EQ(platform::heldSignal(), 0);
        // A second release, and the one at the end of the scope, do nothing.
        hold.release();
        ASSERT_EQ(::raise(SIGQUIT), 0);
        EXPECT_EQ(quits.load(), 1);
    }
    EXPECT_EQ(terms.load(), 1);
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &countSignal);
    ::sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ::sigaction(SIGTERM, &termBefore, nullptr);
    ::sigaction(SIGQUIT, &quitBefore, nullptr);
    ::sigaction(SIGHUP, &hangUpBefore, nullptr);
}
