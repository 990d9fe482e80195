#include "platform/system/quitsignals.h"
#include "platform/system/signalhold.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The pipe's end as the handler sees it; -1 while no QuitSignals lives. A
// handler can reach nothing but such a value.
std::atomic<int> handlerFd{-1};
// The signals the handler took, and the first of them, 0 before any.
std::atomic<int> arrivedCount{0};
std::atomic<int> arrivedFirst{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the pipe's end without a lock");

extern "C" void onQuitSignal(int signalNumber)
{
    // Only what is safe in a handler: lock-free atomics and one write, errno
    // kept for the code it interrupted.
    const int savedErrno = errno;
    // The first before the count, so that a count above 0 always has one.
    int none = 0;
    arrivedFirst.compare_exchange_strong(none, signalNumber);
    arrivedCount.fetch_add(1);
    const int fd = handlerFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    int fds[2];
    // Non-blocking at both ends: a full pipe never blocks the handler (a byte
    // already waiting is enough), and the drain stops when it is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // no pipe: the signals keep their default actions
    readFd_ = fds[0];
    writeFd_ = fds[1];
    handlerFd.store(writeFd_);
    arrivedCount.store(0);
    arrivedFirst.store(0);
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);

    for (size_t i = 0; i < kSignals.size(); ++i)
        installed_[i] = replaceSignalAction(kSignals[i], &onQuitSignal, previous_[i]);
}

QuitSignals::~QuitSignals()
{
    for (size_t i = 0; i < kSignals.size(); ++i)
        if (installed_[i])
            ::sigaction(kSignals[i], &previous_[i], nullptr);
    handlerFd.store(-1);
    arrivedCount.store(0);
    arrivedFirst.store(0);
    delete notifier_;
    if (readFd_ >= 0)
        ::close(readFd_);
    if (writeFd_ >= 0)
        ::close(writeFd_);
}

void QuitSignals::drain()
{
    if (readFd_ < 0)
        return;
    // The pipe is emptied before anyone hears of it: a listener may serve the
    // event loop again (a box on the way out) and must find nothing left here.
    std::vector<int> served;
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(readFd_, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        served.insert(served.end(), bytes, bytes + n);
    }
    for (const int signalNumber : served) {
        if (first_ == 0)
            first_ = signalNumber;
        emit arrived(signalNumber);
    }
}

bool quitSignalPending()
{
    return arrivedCount.load(std::memory_order_relaxed) != 0;
}

EndingSignals endingSignals()
{
    EndingSignals now{arrivedCount.load(), arrivedFirst.load()};
    // Held back (by a scratch folder): it reaches the handler above only once
    // the hold is released.
    if (const int held = heldSignal(); held != 0) {
        ++now.count;
        if (now.first == 0)
            now.first = held;
    }
    return now;
}

} // namespace platform
