#include "platform/system/launcher.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// The watcher's one byte on the answer pipe.
constexpr char kOpened = '1';
constexpr char kFailed = '0';
// Where the watcher keeps the answer pipe; everything above it is closed.
constexpr int kAnswerFd = 3;

void setAction(int signalNumber, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigaction(signalNumber, &action, nullptr);
}

// Every descriptor from `first` on, without allocating (this runs after fork).
void closeFrom(int first)
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, static_cast<unsigned>(first), ~0U, 0U) == 0)
        return;
#endif
    struct rlimit limit {};
    int last = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        last = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
    for (int fd = first; fd < last; ++fd)
        ::close(fd);
}

// The middle process: it starts the launcher, waits for it and writes the
// outcome into the answer pipe. It is a copy of this program that never
// executes another, so only calls that are safe after fork in a threaded
// process are made here.
[[noreturn]] void watchLauncher(int answerFd, char* const argv[])
{
    // Its own session: a Ctrl+C or a hang-up meant for this program does not
    // reach the launcher, nor the browser it may keep running.
    ::setsid();
    // This program's handlers (the quit signals, the scratch folder's clean-up)
    // must not run in this copy of it; an ignored signal stays ignored.
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction was {};
        if (::sigaction(s, nullptr, &was) != 0)
            continue;
        if ((was.sa_flags & SA_SIGINFO) != 0 || (was.sa_handler != SIG_DFL && was.sa_handler != SIG_IGN))
            setAction(s, SIG_DFL);
    }
    struct sigaction pipeWas {};
    ::sigaction(SIGPIPE, nullptr, &pipeWas);
    // An answer nobody reads any more (the program has ended) is a failed write, not a kill.
    setAction(SIGPIPE, SIG_IGN);
    // waitpid needs its child kept until it is asked for.
    setAction(SIGCHLD, SIG_DFL);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // The standard streams on /dev/null (standard error carries only the
    // program's own lines), the answer pipe on 3 and nothing else: a lock or
    // a file of this program must not stay open for as long as the browser runs.
    const int answer = ::fcntl(answerFd, F_DUPFD_CLOEXEC, kAnswerFd);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (answer < 0 || null < 0)
        ::_exit(1);
    for (int fd = 0; fd < 3; ++fd)
        if (null == fd ? ::fcntl(fd, F_SETFD, 0) < 0 : ::dup2(null, fd) < 0)
            ::_exit(1);
    if (answer != kAnswerFd && ::dup3(answer, kAnswerFd, O_CLOEXEC) < 0)
        ::_exit(1);
    closeFrom(kAnswerFd + 1);
    // The folder the program was started in stays free (a stick can be
    // unmounted) while the launched program lives; the argument is absolute.
    if (::chdir("/") != 0)
        ::_exit(1);

    const pid_t launcher = ::fork();
    if (launcher == 0) {
        ::sigaction(SIGPIPE, &pipeWas, nullptr);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    char outcome = kFailed;
    if (launcher > 0) {
        int status = 0;
        pid_t ended;
        do
            ended = ::waitpid(launcher, &status, 0);
        while (ended < 0 && errno == EINTR);
        if (ended == launcher && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            outcome = kOpened;
    }
    ssize_t written;
    do
        written = ::write(kAnswerFd, &outcome, 1);
    while (written < 0 && errno == EINTR);
    ::_exit(0);
}

// Starts `program` with `argument` two forks away: the first child only forks
// the watcher and ends at once, so this process reaps it right here and never
// becomes the parent of anything that outlives it. The read end of the
// answer pipe, or -1 when nothing could be started.
int startWatched(const QByteArray& program, const QByteArray& argument)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    // Everything the children need is made before the fork: they must not allocate.
    char* const argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(argument.constData()), nullptr};
    const pid_t first = ::fork();
    if (first == 0) {
        const pid_t watcher = ::fork();
        if (watcher == 0)
            watchLauncher(fds[1], argv);
        ::_exit(watcher < 0 ? 1 : 0);
    }
    ::close(fds[1]);
    if (first < 0) {
        ::close(fds[0]);
        return -1;
    }
    // A failed second fork needs no status here: the pipe then ends without
    // an answer, which counts as a failure.
    int status = 0;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    return fds[0];
}

// Reads the watcher's answer when it comes. A child of the object the answer
// goes to, so it goes with it; the launcher and its watcher are left alone.
class AnswerReader : public QObject {
public:
    AnswerReader(int fd, std::function<void(Launch)> done, QObject* parent)
        : QObject(parent), fd_(fd), done_(std::move(done)), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read))
    {
        connect(notifier_, &QSocketNotifier::activated, this, &AnswerReader::read);
    }
    ~AnswerReader() override
    {
        delete notifier_;
        ::close(fd_);
    }

private:
    void read()
    {
        char byte = kFailed;
        ssize_t n;
        do
            n = ::read(fd_, &byte, 1);
        while (n < 0 && errno == EINTR);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // One answer: an end without a byte (the watcher was killed) is a
        // failure. It is given from a turn of the loop of its own, as what it
        // does (a message box) may run a loop in which this reader goes.
        notifier_->setEnabled(false);
        QTimer::singleShot(0, parent(), [done = std::move(done_), opened = n == 1 && byte == kOpened] {
            done(opened ? Launch::Opened : Launch::NotOpened);
        });
        deleteLater();
    }

    int fd_;
    std::function<void(Launch)> done_;
    QSocketNotifier* notifier_;
};

// The first "xdg-open" on PATH that is an executable regular file, empty
// where there is none. Only absolute entries are searched: a relative one
// (or an empty one, which stands for the current folder) would run whatever
// lies in the folder the program was started in.
QByteArray findLauncher()
{
    for (const QByteArray& entry : qgetenv("PATH").split(':')) {
        if (!entry.startsWith('/'))
            continue;
        const QByteArray candidate = entry + "/xdg-open";
        struct stat st {};
        if (::stat(candidate.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::faccessat(AT_FDCWD, candidate.constData(), X_OK, AT_EACCESS) == 0)
            return candidate;
    }
    return QByteArray();
}

} // namespace

QByteArray launcherArgument(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return QByteArray();
    QByteArray argument;
    if (url.isLocalFile() && url.host().isEmpty()) {
        // The bytes the address holds: a byte of a name that is not UTF-8
        // stays percent-encoded in it, where a decoded path would hold U+FFFD.
        const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!path.startsWith('/'))
            return QByteArray();
        argument = QByteArrayLiteral("file://") + path.toPercentEncoding("/");
    } else {
        argument = url.toEncoded();
    }
    // A scheme leads a valid address, so this only guards the rule itself.
    if (argument.isEmpty() || argument.startsWith('-'))
        return QByteArray();
    return argument;
}

QUrl localFileUrl(const QByteArray& nativePath)
{
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + nativePath.toPercentEncoding("/"), QUrl::StrictMode);
}

void launchUrl(const QUrl& url, QObject* context, std::function<void(Launch)> done)
{
    QObject* owner = context ? context : QCoreApplication::instance();
    const bool asRoot = ::geteuid() == 0;
    const QByteArray launcher = asRoot ? QByteArray() : findLauncher();
    const QByteArray argument = launcherArgument(url);
    const int answerFd = launcher.isEmpty() || argument.isEmpty() ? -1 : startWatched(launcher, argument);
    if (answerFd < 0) {
        // Told later, like the launcher's own answer, so a caller meets one order of events.
        if (done && owner)
            QTimer::singleShot(0, owner,
                               [done = std::move(done), asRoot] { done(asRoot ? Launch::AsRoot : Launch::NotOpened); });
        return;
    }
    if (!done || !owner) {
        // Nobody waits for the answer: the watcher's write fails and it ends.
        ::close(answerFd);
        return;
    }
    new AnswerReader(answerFd, std::move(done), owner);
}

} // namespace platform
