#pragma once
#include <array>
#include <csignal>

namespace platform {

// While it lives, the signals that end the program (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM) are only noted, whichever of the program's threads takes one (Qt
// starts threads of its own, and a signal the main thread held off would go to
// one of them), so that a signal never ends the program while something must
// not be left behind (a scratch folder). Once released, the first one noted is
// raised again and handled as it would have been. A signal the program ignores
// stays ignored. One at a time, made and released by one thread.
class SignalHold {
public:
    SignalHold();
    ~SignalHold() { release(); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

    // Puts the previous actions back and raises the signal noted, if any;
    // again does nothing.
    void release();

private:
    static constexpr std::array<int, 4> kSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
    std::array<struct sigaction, kSignals.size()> previous_{};
    std::array<bool, kSignals.size()> replaced_{};
};

// The signal noted while a SignalHold lives and not yet raised again; 0 for
// none.
int heldSignal();

// Puts `handler` in place for `signalNumber`, the calls it interrupts going
// on, and keeps the action it replaced in `previous`. False, with nothing
// changed, where the program ignores the signal (nohup) or the call fails.
bool replaceSignalAction(int signalNumber, void (*handler)(int), struct sigaction& previous);

} // namespace platform
