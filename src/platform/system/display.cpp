#include "platform/system/display.h"
#include "platform/system/signalhold.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

const QLatin1String kOffscreen("offscreen");
const char* const kVariable = "QT_QPA_PLATFORM";

// A value from the environment as one bounded piece of a line: control
// characters escaped, long values cut.
QString shown(const QString& value)
{
    constexpr qsizetype limit = 64;
    QString text;
    for (const QChar c : QStringView(value).left(limit)) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            text += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    if (value.size() > limit)
        text += QStringLiteral("...");
    return text;
}

// "xcb on DISPLAY=:97": a platform with the variable that tells it where to connect.
QString described(const QByteArray& item)
{
    const QString name = platformName(item);
    const char* variable = name == QLatin1String("xcb")                ? "DISPLAY"
                           : name.startsWith(QLatin1String("wayland")) ? "WAYLAND_DISPLAY"
                                                                       : nullptr;
    QString text = shown(QString::fromLocal8Bit(item));
    if (variable) {
        const QString where = QString::fromLatin1(variable);
        text += qEnvironmentVariableIsEmpty(variable)
                    ? QStringLiteral(" without ") + where
                    : QStringLiteral(" on ") + where + QLatin1Char('=') + shown(qEnvironmentVariable(variable));
    }
    return text;
}

// Whether Qt needs no trial run of the platforms it is to try (their names,
// in order) before it reaches one that always opens: each of them gives way
// to the next where it cannot open.
bool triedSafely(const QStringList& names)
{
    for (const QString& name : names) {
        if (name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland")))
            continue;
        return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
    }
    return true;
}

// How long a wait for the child goes between looks at a signal that asks
// the program to end.
constexpr std::chrono::milliseconds kSignalLook{200};

// Whether Qt, started with the program's arguments on the platforms the
// choice names, opens one with a screen on which a window can be made: tried
// in a child process, which a platform that cannot open may abort, or hold
// up for ever. False where no child could be started, where it has not
// answered within `limit`, or where a signal asked the program to end before
// it answered.
bool opensInChild(int argc, char** argv, std::chrono::milliseconds limit)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // It ends with this program.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        // An abort leaves no core of any kind: a core file is kept off by the
        // limit, a handler the system pipes cores to only by the flag.
        ::prctl(PR_SET_DUMPABLE, 0);
        const rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // What Qt says on its way is the program's to say, or not.
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(null, STDERR_FILENO) < 0)
            ::_exit(1);
        bool opened = false;
        {
            // This process's own copy of the arguments, which Qt takes apart.
            int count = argc;
            const QGuiApplication app(count, argv);
            if (!QGuiApplication::screens().isEmpty()) {
                QWindow window;
                window.create();
                opened = window.handle() != nullptr;
            }
            // Ended here, so a platform that changed the console (linuxfb
            // puts it in graphics mode) puts it back before the program opens it.
        }
        const char answer = opened ? '1' : '0';
        const ssize_t written = ::write(fds[1], &answer, 1);
        ::_exit(written == 1 ? 0 : 1);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    char answer = '0';
    bool heard = false; // the answer, or the end without one
    while (!heard && heldSignal() == 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready{fds[0], POLLIN, 0};
        const int n = ::poll(&ready, 1, int(std::min(left, kSignalLook).count()));
        if (n < 0 && errno != EINTR)
            break;
        if (n <= 0)
            continue;
        const ssize_t got = ::read(fds[0], &answer, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        heard = true;
        if (got == 0)
            answer = '0';
    }
    ::close(fds[0]);
    // The answer is the child's last step; a child not heard is given up on.
    if (!heard)
        ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return heard && answer == '1';
}

} // namespace

DisplayChoice::DisplayChoice(int argc, char** argv) : argc_(argc), argv_(argv)
{
    if (qEnvironmentVariableIsSet(kVariable))
        saved_ = qgetenv(kVariable);
    const QByteArray startList = qtStartList();
    choice_ = readPlatformChoice(argc, argv, saved_, startList);
    replaced_ = choice_.from != PlatformChoice::From::Qt ? choice_.list : startList;
    if (choice_.from != PlatformChoice::From::Qt) {
        tried_ = platformItems(choice_.list);
    } else if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // Qt's own order: Wayland first in a Wayland session, X in any case.
        tried_ = platformItems(startList);
    }
    // A list that names the offscreen platform already falls back where its
    // user wants it to.
    fallbackAdded_ = std::none_of(tried_.cbegin(), tried_.cend(),
                                  [](const QByteArray& item) { return platformName(item) == kOffscreen; });
    if (!fallbackAdded_)
        return;
    // The list's own bytes are kept, whatever their encoding.
    QByteArray list = choice_.from != PlatformChoice::From::Qt ? choice_.list : tried_.join(';');
    if (!list.isEmpty())
        list += ';';
    give(list + QByteArray(kOffscreen.data(), kOffscreen.size()));
}

void DisplayChoice::give(const QByteArray& list)
{
    given_ = list;
    // Qt reads a -geometry, -title or -icon after the list by whether the list
    // starts with "xcb": where the one replaced does, so does the one given,
    // or Qt would read them, and a -platform that was their value, anew. xcb
    // gives way to the next where it cannot open. (The other lists given start
    // as the ones they replace.)
    if (choice_.xcbOptionsRead && takesXcbOptions(replaced_) && !takesXcbOptions(given_))
        given_.prepend("xcb;");
    if (choice_.from == PlatformChoice::From::Argument) {
        // Qt reads the argument, not the variable; it takes the argument out
        // of argv itself, so what the program reads stays as Qt leaves it.
        argv_[choice_.argument] = given_.data();
        return;
    }
    qputenv(kVariable, given_);
    variableSet_ = true;
}

QStringList DisplayChoice::platforms() const
{
    if (!given_.isEmpty())
        return platformNames(given_);
    // Not changed: a list that names offscreen itself.
    return platformNames(choice_.list);
}

void DisplayChoice::tryWhereQtMayAbort(std::chrono::milliseconds limit)
{
    if (triedSafely(platforms()) || opensInChild(argc_, argv_, limit))
        return;
    give(QByteArray(kOffscreen.data(), kOffscreen.size()));
}

bool DisplayChoice::opened()
{
    if (variableSet_) {
        if (saved_)
            qputenv(kVariable, *saved_);
        else
            qunsetenv(kVariable);
    }
    return !fallbackAdded_ || QGuiApplication::platformName().compare(kOffscreen, Qt::CaseInsensitive) != 0;
}

QString DisplayChoice::problem() const
{
    if (choice_.from == PlatformChoice::From::Qt && tried_.isEmpty())
        return QStringLiteral("no display found (DISPLAY and WAYLAND_DISPLAY are not set)");
    // A hand-made list may name any number of platforms: the line stays short.
    constexpr qsizetype most = 8;
    QStringList parts;
    for (const QByteArray& item : tried_.mid(0, most))
        parts.append(described(item));
    if (tried_.size() > most)
        parts.append(QStringLiteral("..."));
    if (choice_.from == PlatformChoice::From::Qt)
        return QStringLiteral("no display could be opened (tried ") + parts.join(QStringLiteral(", ")) +
               QLatin1Char(')');
    const QString namer = choice_.from == PlatformChoice::From::Argument ? QStringLiteral("the -platform argument")
                                                                         : QStringLiteral("QT_QPA_PLATFORM");
    if (parts.isEmpty())
        return QStringLiteral("no display could be opened (") + namer + QStringLiteral(" names no platform)");
    return QStringLiteral("no display could be opened (tried ") + parts.join(QStringLiteral(", ")) +
           QStringLiteral(", as ") + namer + QStringLiteral(" names)");
}

} // namespace platform
