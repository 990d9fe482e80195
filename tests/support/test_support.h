#pragma once
#include "platform/system/fileops.h"
#include "platform/widgets/uiservice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFont>
#include <QProcessEnvironment>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <thread>
#include <vector>

class QScrollArea;

#include <sys/resource.h>
#include <sys/types.h>

// gtest prints QString as bytes without this.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// A rectangle as its corner and size, not as bytes.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

// A symbolic link at `at` to `target`, owned by `owner` where one is given
// (the user who races a run as root).
void makeLink(const QString& target, const QString& at, std::optional<uid_t> owner = std::nullopt);
// Swaps the entries `a` and `b` in one step, as such a user does.
void exchangeEntries(const QString& a, const QString& b);

// Clicks a check box on its indicator (a click at its centre can miss it).
QPoint indicatorPoint(const QCheckBox* cb);
// Clicks a button as the user does: a check box on its indicator, any other at its centre.
void clickButton(QAbstractButton* b);

// `c` as the user sees it, in global coordinates.
QRect onScreen(const QWidget* c);
// Whether all of `c` is in sight: inside the view of `area` (a scroll area
// it lies in), inside its window and on the window's screen.
bool inSight(const QWidget* c, const QScrollArea* area);
// Scrolls `area` with clicks on its scroll bars, as a user does, until `c` is
// in sight; false when the bars cannot bring it there.
bool scrollIntoSight(QWidget* c, QScrollArea* area);

// Turns the mouse wheel by `notches` (positive: away from the user) with the
// pointer over the centre of `c`, as the window system delivers a turn: to the
// widget under the pointer, from which an event it leaves goes on to its parents.
void turnWheelOver(QWidget* c, int notches);

// A stop of the Tab chain as the user meets it.
struct TabStop {
    QString name;             // object name, else class name
    bool usable = false;      // visible and enabled
    bool answersKeys = false; // a button, a text field or a list, not a frame or an area
    bool showsFocus = false;  // looks otherwise with the focus than once Tab moved on
};
// Presses Tab from the focused control on round the window's chain until the
// focus is back there (at most `limit` stops); the stops in that order.
std::vector<TabStop> walkTabChain(int limit = 100);
// The names of the stops, for a failure's message.
std::string namesOf(const std::vector<TabStop>& stops);

// Runs this binary's disabled test `test` ("Suite.DISABLED_Name") in a process
// of its own on an offscreen screen of `size` pixels set to `dpi` dots per
// inch: Qt draws each pixel of the layout as dpi / 96 pixels of the screen, as
// on a desktop set so. Its output when it failed.
::testing::AssertionResult passesOnScreen(QSize size, int dpi, const char* test);

// Fresh XDG_CONFIG_HOME, XDG_DATA_HOME and VEXORREN_HOME for one test.
class TempEnv : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString root() const { return dir_.path(); }
    // A scratch folder for the test's files.
    QString work() const { return dir_.path() + QStringLiteral("/work"); }
    QString programFolder() const { return dir_.path() + QStringLiteral("/program"); }
    // $XDG_CONFIG_DIRS: the system's configuration folder, empty unless a test fills it.
    QString systemConfig() const { return dir_.path() + QStringLiteral("/xdg"); }
    // Writes a file below work(), creating its folders.
    QString writeFile(const QString& relative, const QByteArray& content = QByteArray());
    QString makeDir(const QString& relative);
    // The environment of a program this test starts: its places, the offscreen
    // platform, and a HOME of its own.
    QProcessEnvironment programEnvironment() const;

private:
    QTemporaryDir dir_;
    QByteArray savedConfig_, savedData_, savedHome_, savedConfigDirs_;
};

// A UI service whose answers the test scripts in advance. An unscripted
// question fails the test and answers with the default button, so no test
// ever blocks on a dialog.
class ScriptedUi : public platform::UiService {
public:
    struct Asked {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon; // message boxes only
    };
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<std::optional<QString>> inputs;
    std::deque<QStringList> openAnswers;
    // The folder and filter each open-file dialog was shown with.
    QStringList openDirs, openFilters;
    std::deque<QString> saveAnswers, folderAnswers;
    std::vector<Asked> asked;
    std::vector<QUrl> opened;
    // The desktop's answer to openUrl, given after a turn of the event loop as
    // the desktop answers later. False: it has nothing to open an address
    // with, as without a launcher or a browser; the address is still recorded.
    bool urlsOpen = true;
    // When set, openUrl hands the address on to this service (a QtUiService
    // or a UserLauncher, for the program's own launcher) instead of answering
    // urlsOpen.
    platform::UiService* launcher = nullptr;
    // The answers the program asked for, in the order they came: whether the
    // address was opened.
    std::vector<bool> urlAnswers;
    bool leftDown = false;
    bool failOnUnscripted = true;

    QMessageBox::StandardButton message(QWidget*, const QString& title, const QString& text, QMessageBox::Icon,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton def) override;
    std::optional<QString> inputBox(QWidget*, const QString& title, const QString& prompt,
                                    const QString& defaultText) override;
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override;
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override;
    QString folder(QWidget*, const QString&, const QString&) override;
    void openUrl(const QUrl& url, QObject* context, std::function<void(platform::Launch)> done) override;
    bool leftButtonDown() const override { return leftDown; }
    // The lines the program wrote for whoever started it.
    QStringList consoleLines;
    void consoleLine(const QString& text) override { consoleLines.append(text); }
    // The clock stands still until the test moves it, so a test that runs
    // across midnight still sees one date.
    QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
    QDateTime now() const override { return clock; }
    // Runs each time the program reads the Escape key, before it is read; a
    // test presses Escape (latchEscape) or looks at the window from here.
    std::function<void()> onEscapeRead;
    bool takeEscape() override
    {
        if (onEscapeRead)
            onEscapeRead();
        return UiService::takeEscape();
    }

protected:
    void pumpEvents() override {}
};

// While it lives, PATH leads first to a folder of its own that holds the
// desktop's launcher `xdg-open` as this file (made executable), then to the
// system's tools; without a launcher it leads only there, so not even one
// the machine has can answer.
class FakeLauncher {
public:
    // Whose the folder and the launcher are where the test runs as root: the
    // user nobody's, so a UserLauncher may run it and it may leave its records
    // there, or root's alone, so no other user may change it.
    enum class Owner { Nobody, Root };
    // A shell script with these lines; "$here" is the launcher's folder.
    static QByteArray script(const QByteArray& lines);
    // `content` the launcher's file, std::nullopt none.
    explicit FakeLauncher(const std::optional<QByteArray>& content, Owner owner = Owner::Nobody);
    ~FakeLauncher();
    FakeLauncher(const FakeLauncher&) = delete;
    FakeLauncher& operator=(const FakeLauncher&) = delete;
    // The launcher's folder, where its scripts leave their records.
    QString folder() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir dir_;
    QByteArray savedPath_;
    bool hadPath_ = false;
};

// The program's own launcher started as a user other than root: a run as
// root starts no other program. Where the test runs as root, the launcher is
// started as the user nobody, its real and effective ids both (see
// ActingUser), and the test is root again once it has started.
class UserLauncher : public platform::QtUiService {
public:
    void openUrl(const QUrl& url, QObject* context, std::function<void(platform::Launch)> done) override;
};

// Runs `action` once on the first visible modal dialog of type T, polled at
// every turn of the event loop: for code that opens a dialog with exec(). An
// unanswered dialog is closed after `timeoutMs` and the test fails.
template <class T> void whenModal(std::function<void(T*)> action, int timeoutMs = 5000)
{
    auto* poll = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            poll->stop();
            poll->deleteLater();
            delete clock;
            d->activateWindow();
            // The window system's answer can come before the widgets hear of it.
            EXPECT_TRUE(QTest::qWaitFor([d] { return d->isActiveWindow(); }, 2000));
            action(d);
        } else if (clock->elapsed() > timeoutMs) {
            poll->stop();
            poll->deleteLater();
            delete clock;
            ADD_FAILURE() << "no dialog to answer";
            if (auto* w = QApplication::activeModalWidget())
                w->close();
        }
    });
    poll->start();
}

// A short MPEG audio file with an ID3v1 tag holding this artist and title.
QByteArray mp3WithId3v1(const QByteArray& artist, const QByteArray& title);

// While it lives, the application font is one at which the layout is `scale`
// times the design's size in pixels (15 / `scale` twips per pixel, cut to a
// whole number as the program cuts it), as a desktop at that scale makes it.
class ScaleScope {
public:
    explicit ScaleScope(double scale);
    ~ScaleScope();
    ScaleScope(const ScaleScope&) = delete;
    ScaleScope& operator=(const ScaleScope&) = delete;
    int twipsPerPixel() const { return twipsPerPixel_; }
    // False when no size of the test font gives that scale.
    bool found() const { return found_; }

private:
    QFont saved_;
    int twipsPerPixel_;
    bool found_ = false;
};

// Reads a whole text file ("" when missing).
QString readText(const QString& path);
QStringList readLines(const QString& path);
// A file's bytes (empty when missing), and a file written with these bytes
// (its folders made).
QByteArray fileBytes(const QString& path);
void writeFileBytes(const QString& path, const QByteArray& data);

// A test's own set-up of an entry's times and attributes, changed through its
// folder held open, as the program changes them; they throw platform::Failure
// as the calls they stand for. A missing time is kept.
void setTimesOf(const QString& path, const std::optional<timespec>& accessed, const std::optional<timespec>& modified);
platform::StoredDosAttrib setAttributesOf(const QString& path, int attributes);
void restoreAttributesOf(const QString& path, int attributes, const platform::StoredDosAttrib& before);

// The modified time the file system holding `folder` gives a file asked to
// have `asked`: a scratch file there is given it, read back and removed. A
// file system keeps only a range of times (ext4: 1901-12-13 to 2446-05-10).
QDateTime keptModifiedTime(const QString& folder, const QDateTime& asked);

// While it lives, this process cannot write a file beyond `bytes`: a write
// past it fails with EFBIG, as on a full disk, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved_ {};
    void (*savedHandler_)(int) = nullptr;
};

// While it lives, this process (run as root) acts as the user `uid` with the
// group `gid` and the other groups `groups`: the system checks its permissions
// as for that user, and it may not give a file away. With `realToo` its real
// ids are that user's as well, so a process it starts is that user's through
// and through. Root's ids come back when it ends. ok() is false where the
// process is not root, or a switch failed.
class ActingUser {
public:
    ActingUser(uid_t uid, gid_t gid, std::vector<gid_t> groups = {}, bool realToo = false);
    ~ActingUser();
    ActingUser(const ActingUser&) = delete;
    ActingUser& operator=(const ActingUser&) = delete;
    bool ok() const { return ok_; }

private:
    std::vector<gid_t> savedGroups_;
    gid_t savedGid_ = 0;
    gid_t savedRealGid_ = 0;
    uid_t savedRealUid_ = 0;
    bool switched_ = false;
    bool ok_ = false;
};

// An X display name (":97" or the next free number) that no server answers on:
// no socket for it in /tmp/.X11-unix, none in the abstract name space, no lock.
// Tests of a dead display set DISPLAY to it whatever the machine runs.
QString deadXDisplay();

// Makes a Unix socket file at `path`, as a compositor leaves one (nothing
// listens on it once this returns); false where it cannot be made.
bool makeUnixSocket(const QString& path);

// The arguments of unshare that run `command` (its program first) where the
// system shows no processes: in a mount namespace of its own (another user
// maps itself to root in a user namespace first) with an empty file system
// on /proc. The shell ends with 77 where /proc cannot be replaced, and runs
// the shell text `before` just ahead of the command. A sanitizer build is
// told to skip its leak check, which needs /proc.
QStringList withoutProcArguments(const QStringList& command, const QString& before = QString());

// While it lives, the environment variable `name` has `value` (none: unset);
// then it is as it was.
class VariableScope {
public:
    VariableScope(const char* name, const std::optional<QByteArray>& value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            saved_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~VariableScope()
    {
        if (saved_)
            qputenv(name_, *saved_);
        else
            qunsetenv(name_);
    }
    VariableScope(const VariableScope&) = delete;
    VariableScope& operator=(const VariableScope&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> saved_;
};

// While it lives, every open of the file `path` (its inode, whichever path
// leads there) waits in the kernel until a thread of the test has let it go
// on, having run `atOpen` before the first: a test acts at the very moment the
// code under test opens that file, never at a guessed time. opens() counts
// them. ok() is false where the system does not let the test hold opens
// (fanotify's permission events need CAP_SYS_ADMIN).
class OpenGate {
public:
    OpenGate(const QString& path, std::function<void()> atOpen);
    ~OpenGate();
    OpenGate(const OpenGate&) = delete;
    OpenGate& operator=(const OpenGate&) = delete;
    bool ok() const { return fd_ >= 0; }
    int opens() const { return opens_; }

private:
    void serve();
    int fd_ = -1;
    std::function<void()> atOpen_;
    std::atomic<bool> stop_{false};
    std::atomic<int> opens_{0};
    std::thread thread_;
};

// The pid of a process that has ended: a child of this one that exited and
// was waited for. A test that needs a run that is gone names it.
pid_t endedPid();
