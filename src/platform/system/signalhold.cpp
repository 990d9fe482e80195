/*
 * Holds back the program-ending signals. The constructor clears the note and installs
 * noteEndingSignal for each signal, keeping the old actions. release() puts those actions back,
 * then raises the first signal noted. The note is one process-wide atomic, which every hold
 * shares.
 */
#include "platform/system/signalhold.h"

#include <atomic>

namespace platform {

namespace {

// The first signal taken while a SignalHold lives; 0 for none.
std::atomic<int> notedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler sets the signal without a lock");

extern "C" void noteEndingSignal(int signalNumber)
{
    int none = 0;
    // Only a 0 is replaced, so the first signal wins and later ones are dropped.
    notedSignal.compare_exchange_strong(none, signalNumber);
}

} // namespace

SignalHold::SignalHold()
{
    notedSignal.store(0);
    for (size_t i = 0; i < kSignals.size(); ++i)
        replaced_[i] = replaceSignalAction(kSignals[i], &noteEndingSignal, previous_[i]);
}

void SignalHold::release()
{
    for (size_t i = 0; i < kSignals.size(); ++i)
        if (replaced_[i])
            ::sigaction(kSignals[i], &previous_[i], nullptr);
    // Cleared so that a later release, such as the destructor's after an explicit one, restores
    // nothing again.
    replaced_ = {};
    if (const int noted = notedSignal.exchange(0); noted != 0)
        ::raise(noted);
}

int heldSignal()
{
    return notedSignal.load();
}

bool replaceSignalAction(int signalNumber, void (*handler)(int), struct sigaction& previous)
{
    if (::sigaction(signalNumber, nullptr, &previous) != 0)
        return false;
    // An ignored signal is left alone, and false keeps release() from touching it.
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN)
        return false;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A file call the signal interrupts goes on rather than failing half done.
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, nullptr) == 0;
}

} // namespace platform
