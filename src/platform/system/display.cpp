#include "platform/system/display.h"
#include "platform/system/signalhold.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cerrno>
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

// "xcb" of "xcb:option=value".
QString pluginKey(const QString& item)
{
    return item.section(QLatin1Char(':'), 0, 0).trimmed();
}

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
QString described(const QString& item)
{
    const QString key = pluginKey(item).toLower();
    const char* variable = key == QLatin1String("xcb")                ? "DISPLAY"
                           : key.startsWith(QLatin1String("wayland")) ? "WAYLAND_DISPLAY"
                                                                      : nullptr;
    QString text = shown(item);
    if (variable) {
        const QString name = QString::fromLatin1(variable);
        text += qEnvironmentVariableIsEmpty(variable)
                    ? QStringLiteral(" without ") + name
                    : QStringLiteral(" on ") + name + QLatin1Char('=') + shown(qEnvironmentVariable(variable));
    }
    return text;
}

// Whether Qt needs no trial run of the platforms `list` names before it
// reaches one that always opens: each of them gives way to the next where it
// cannot open.
bool triedSafely(const QByteArray& list)
{
    for (const QByteArray& item : list.split(';')) {
        const QByteArray key = item.split(':').constFirst().trimmed().toLower();
        if (key.isEmpty() || key == "xcb" || key.startsWith("wayland"))
            continue;
        return key == "offscreen" || key == "minimal";
    }
    return true;
}

// How long a wait for the child goes between looks at a signal that asks
// the program to end.
constexpr int kSignalLookMs = 200;

// Whether Qt, started on the platforms QT_QPA_PLATFORM names, opens one with
// a screen on which a window can be made: tried in a child process, which a
// platform that cannot open may abort. False where no child could be started,
// or where a signal asked the program to end before the child answered.
bool opensInChild()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // It ends with this program, and an abort leaves no core file.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        const rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // What Qt says on its way is the program's to say, or not.
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(null, STDERR_FILENO) < 0)
            ::_exit(1);
        bool opened = false;
        {
            int argc = 1;
            char name[] = "vexorren";
            char* argv[] = {name, nullptr};
            const QGuiApplication app(argc, argv);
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
    char answer = '0';
    bool heard = false; // the answer, or the end without one
    while (!heard && heldSignal() == 0) {
        pollfd ready{fds[0], POLLIN, 0};
        const int n = ::poll(&ready, 1, kSignalLookMs);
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

DisplayChoice::DisplayChoice()
{
    if (qEnvironmentVariableIsSet(kVariable))
        saved_ = qgetenv(kVariable);
    if (saved_ && !saved_->isEmpty()) {
        fromVariable_ = true;
        for (const QString& item : QString::fromLocal8Bit(*saved_).split(QLatin1Char(';')))
            if (!pluginKey(item).isEmpty())
                tried_.append(item);
    } else if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // Qt's own order: Wayland first in a Wayland session, X in any case.
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
            tried_.append(QStringLiteral("wayland"));
        tried_.append(QStringLiteral("xcb"));
    }
    // A list that names the offscreen platform already falls back where its
    // user wants it to.
    fallbackAdded_ = std::none_of(tried_.cbegin(), tried_.cend(), [](const QString& item) {
        return pluginKey(item).compare(kOffscreen, Qt::CaseInsensitive) == 0;
    });
    if (!fallbackAdded_)
        return;
    // The variable's own bytes are kept, whatever their encoding.
    QByteArray list = fromVariable_ ? *saved_ : tried_.join(QLatin1Char(';')).toLatin1();
    if (!list.isEmpty())
        list += ';';
    qputenv(kVariable, list + QByteArray(kOffscreen.data(), kOffscreen.size()));
}

void DisplayChoice::tryWhereQtMayAbort()
{
    const QByteArray list = qgetenv(kVariable);
    if (triedSafely(list) || opensInChild())
        return;
    qputenv(kVariable, QByteArray(kOffscreen.data(), kOffscreen.size()));
}

bool DisplayChoice::opened()
{
    if (saved_)
        qputenv(kVariable, *saved_);
    else
        qunsetenv(kVariable);
    return !fallbackAdded_ || QGuiApplication::platformName().compare(kOffscreen, Qt::CaseInsensitive) != 0;
}

QString DisplayChoice::problem() const
{
    if (!fromVariable_ && tried_.isEmpty())
        return QStringLiteral("no display found (DISPLAY and WAYLAND_DISPLAY are not set)");
    // A hand-made variable may list any number of names: the line stays short.
    constexpr qsizetype most = 8;
    QStringList parts;
    for (const QString& item : tried_.mid(0, most))
        parts.append(described(item));
    if (tried_.size() > most)
        parts.append(QStringLiteral("..."));
    if (!fromVariable_)
        return QStringLiteral("no display could be opened (tried ") + parts.join(QStringLiteral(", ")) +
               QLatin1Char(')');
    if (parts.isEmpty())
        return QStringLiteral("no display could be opened (QT_QPA_PLATFORM names no platform)");
    return QStringLiteral("no display could be opened (tried ") + parts.join(QStringLiteral(", ")) +
           QStringLiteral(", as QT_QPA_PLATFORM names)");
}

} // namespace platform
