/*
 * Provides the shared test helpers. One group acts on widgets as a user would: clicking check and
 * option buttons on their indicator, turning the wheel, walking the Tab chain, and scrolling a
 * widget into view. Another group sets up the process: `TempEnv` points the XDG folders and
 * `VEXORREN_HOME` at a temporary tree and gives them back in `TearDown`. Several scope objects
 * (`FakeLauncher`, `FileSizeLimit`, `ActingUser`, `ScaleScope` and `OpenGate`) change PATH, a
 * resource limit, user ids, the application font or a fanotify watch in their constructor and undo
 * it in their destructor. `ScriptedUi` stands in for dialogs: it records each request in `asked`
 * and answers from queues filled before the call. The remaining functions read and write files,
 * and several of them act on a path through a descriptor of its folder.
 */
#include "test_support.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"
#include "platform/widgets/twips.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Finds the centre of the check indicator as the style lays it out with the caption, so a click
// there toggles the box however wide the widget is.
QPoint indicatorPoint(const QCheckBox* cb)
{
    QStyleOptionButton opt;
    opt.initFrom(cb);
    opt.text = cb->text();
    return cb->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, cb).center();
}

// Check and option buttons are clicked on their indicator, and any other button is clicked at its
// centre.
void clickButton(QAbstractButton* b)
{
    if (auto* c = qobject_cast<QCheckBox*>(b)) {
        QTest::mouseClick(c, Qt::LeftButton, {}, indicatorPoint(c));
    } else if (auto* r = qobject_cast<QRadioButton*>(b)) {
        // An option button wider than its caption takes clicks only on the caption.
        QStyleOptionButton opt;
        opt.initFrom(r);
        opt.text = r->text();
        QTest::mouseClick(r, Qt::LeftButton, {},
                          r->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, r).center());
    } else
        QTest::mouseClick(b, Qt::LeftButton);
}

// Sends the event to the deepest child under the centre of `c`, as a real wheel would hit it, with
// 120 units per notch; for example, 2 notches gives an angle delta of (0, 240).
void turnWheelOver(QWidget* c, int notches)
{
    QWidget* window = c->window();
    const QPoint at = c->mapTo(window, c->rect().center());
    QWidget* under = window->childAt(at) ? window->childAt(at) : window;
    QWheelEvent e(under->mapFrom(window, at), window->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    // Only an event from the window system is passed on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&e);
    // `notify` delivers the event at once, and `processEvents` then runs any work the event
    // queued.
    QApplication::instance()->notify(under, &e);
    QCoreApplication::processEvents();
}

// Presses Tab from the current focus widget and records each stop. The walk ends after `limit`
// presses, when focus comes back to the first widget, or when focus does not move.
std::vector<TabStop> walkTabChain(int limit)
{
    std::vector<TabStop> stops;
    QWidget* first = QApplication::focusWidget();
    for (int press = 0; press < limit && QApplication::focusWidget(); ++press) {
        QWidget* c = QApplication::focusWidget();
        QWidget* window = c->window();
        const QRect place(c->mapTo(window, QPoint(0, 0)), c->size());
        TabStop stop;
        stop.name = c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName();
        stop.usable = c->isVisible() && c->isEnabled();
        stop.answersKeys = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                           qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractSpinBox*>(c) ||
                           qobject_cast<QAbstractItemView*>(c);
        // Grabs the widget's area while it has focus; `showsFocus` is true only if that area looks
        // different after focus has left, which means the widget drew its focus.
        const QImage focused = window->grab(place).toImage();
        // A date or time box takes Tab to its next section first.
        for (int section = 0; section < 8 && QApplication::focusWidget() == c; ++section)
            QTest::keyClick(c, Qt::Key_Tab);
        stop.showsFocus = QApplication::focusWidget() != c && window->grab(place).toImage() != focused;
        stops.push_back(stop);
        if (QApplication::focusWidget() == first || QApplication::focusWidget() == c)
            break;
    }
    return stops;
}

// Joins the stop names with spaces, which makes a readable assertion message.
std::string namesOf(const std::vector<TabStop>& stops)
{
    QStringList names;
    for (const TabStop& s : stops)
        names << s.name;
    return names.join(u' ').toStdString();
}

::testing::AssertionResult passesOnScreen(QSize size, int dpi, const char* test)
{
    // Runs one test, including a disabled one, in a child copy of this binary on the offscreen
    // platform with a single screen. For example, a size of 1024x768 at 144 dpi writes width 1024,
    // height 768 and logicalDpi 144 into the screen file.
    QTemporaryDir dir;
    QFile config(dir.path() + "/screen.json");
    if (!config.open(QIODevice::WriteOnly))
        return ::testing::AssertionFailure() << "cannot write the screen's description";
    config.write(QStringLiteral(R"({"screens":[{"name":"s0","x":0,"y":0,"width":%1,"height":%2,"logicalDpi":%3}]})")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(dpi)
                     .toUtf8());
    config.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    p.setProcessEnvironment(env);
    // Standard output and standard error are merged, so a failure message shows everything the
    // child printed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", QStringLiteral("--gtest_filter=") + QString::fromLatin1(test)});
    // The child gets 60 seconds; after that it is killed and reaped before the failure is
    // returned.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return ::testing::AssertionFailure() << test << " did not end";
    }
    const QByteArray out = p.readAll();
    // The run passes only if the child exits with 0 and reports one passed test; a filter that
    // matched nothing reports 0 tests and fails.
    if (p.exitCode() != 0 || !out.contains("[  PASSED  ] 1 test"))
        return ::testing::AssertionFailure() << out.toStdString();
    return ::testing::AssertionSuccess();
}

QRect onScreen(const QWidget* c)
{
    return QRect(c->mapToGlobal(QPoint(0, 0)), c->size());
}

// The widget must lie fully inside the scroll area's viewport, the window's frame and the screen's
// available area all at once.
bool inSight(const QWidget* c, const QScrollArea* area)
{
    const QRect shown = onScreen(c);
    return onScreen(area->viewport()).contains(shown) && c->window()->frameGeometry().contains(shown) &&
           c->screen()->availableGeometry().contains(shown);
}

namespace {

// Clicks `bar` as a user does to scroll it a page on (or back), or a line
// where no page is left.
void clickScrollBar(QScrollBar* bar, bool forward)
{
    // The option copies the bar's state so that the style places the page and arrow areas where it
    // paints them.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    const auto rectOf = [&](QStyle::SubControl sc) {
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, bar);
    };
    QRect r = rectOf(forward ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage);
    // When the slider sits at the end, the page area is less than 2 pixels across, so the arrow is
    // clicked instead.
    if (r.width() < 2 || r.height() < 2)
        r = rectOf(forward ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
    QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
}

} // namespace

// Clicks at most 200 times, fixing the vertical direction before the horizontal one. It gives up
// when the needed bar is missing or hidden, or when a click leaves the value unchanged.
bool scrollIntoSight(QWidget* c, QScrollArea* area)
{
    for (int click = 0; click < 200 && !inSight(c, area); ++click) {
        const QRect r(c->mapTo(area->viewport(), QPoint(0, 0)), c->size());
        const QRect view = area->viewport()->rect();
        QScrollBar* bar = nullptr;
        bool forward = true;
        if (r.bottom() > view.bottom() || r.top() < view.top()) {
            bar = area->verticalScrollBar();
            forward = r.bottom() > view.bottom();
        } else if (r.right() > view.right() || r.left() < view.left()) {
            bar = area->horizontalScrollBar();
            forward = r.right() > view.right();
        }
        if (!bar || !bar->isVisible())
            return false;
        const int before = bar->value();
        clickScrollBar(bar, forward);
        if (bar->value() == before)
            return false;
    }
    return inSight(c, area);
}

// Saves the four variables that are about to change, so `TearDown` can put them back.
void TempEnv::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    savedData_ = qgetenv("XDG_DATA_HOME");
    savedHome_ = qgetenv("VEXORREN_HOME");
    savedConfigDirs_ = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", (root() + "/config").toLocal8Bit());
    // The system's defaults (Thunar's actions among them) never reach a test.
    qputenv("XDG_CONFIG_DIRS", systemConfig().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root() + "/data").toLocal8Bit());
    qputenv("VEXORREN_HOME", programFolder().toLocal8Bit());
    // QSettings caches the user-scope path: point it at the new folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root() + "/config");
    QDir().mkpath(work());
    QDir().mkpath(programFolder());
}

// Builds the environment for child processes of the program under test, using the same folders as
// `SetUp`, plus an offscreen platform and a HOME inside the temporary tree.
QProcessEnvironment TempEnv::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", root() + "/config");
    env.insert("XDG_DATA_HOME", root() + "/data");
    env.insert("VEXORREN_HOME", programFolder());
    env.insert("HOME", root() + "/home");
    return env;
}

void TempEnv::TearDown()
{
    qputenv("XDG_CONFIG_HOME", savedConfig_);
    qputenv("XDG_DATA_HOME", savedData_);
    qputenv("VEXORREN_HOME", savedHome_);
    // XDG_CONFIG_DIRS is unset again when it was unset before, rather than left set to an empty
    // value.
    if (savedConfigDirs_.isNull())
        qunsetenv("XDG_CONFIG_DIRS");
    else
        qputenv("XDG_CONFIG_DIRS", savedConfigDirs_);
    // Make everything removable again (tests may leave read-only entries).
    QDirIterator it(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile::setPermissions(p, QFile::permissions(p) | QFileDevice::WriteOwner | QFileDevice::ReadOwner |
                                     QFileDevice::ExeOwner);
    }
}

// Creates the missing parent folders first. A failed open is recorded without stopping the test,
// and the path is returned anyway.
QString TempEnv::writeFile(const QString& relative, const QByteArray& content)
{
    const QString path = work() + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
    return path;
}

QString TempEnv::makeDir(const QString& relative)
{
    const QString path = work() + "/" + relative;
    QDir().mkpath(path);
    return path;
}

// Each call records the box and takes the next scripted answer. With no answer left, it fails the
// test only when `failOnUnscripted` is set, and it returns the default button, or Ok when there is
// none.
QMessageBox::StandardButton ScriptedUi::message(QWidget*, const QString& title, const QString& text,
                                                QMessageBox::Icon icon, QMessageBox::StandardButtons,
                                                QMessageBox::StandardButton def)
{
    asked.push_back({title, text, icon});
    if (answers.empty()) {
        if (failOnUnscripted)
            ADD_FAILURE() << "unscripted message box: " << text.toStdString();
        return def == QMessageBox::NoButton ? QMessageBox::Ok : def;
    }
    const auto a = answers.front();
    answers.pop_front();
    return a;
}

// With no scripted input left, the box answers with its own default text, as if the user had
// accepted it.
std::optional<QString> ScriptedUi::inputBox(QWidget*, const QString& title, const QString& prompt,
                                            const QString& defaultText)
{
    asked.push_back({title, prompt});
    if (inputs.empty()) {
        if (failOnUnscripted)
            ADD_FAILURE() << "unscripted input box: " << prompt.toStdString();
        return defaultText;
    }
    auto a = inputs.front();
    inputs.pop_front();
    return a;
}

// The folder and filter of every request are kept for checks, and an empty queue answers with no
// files, as a cancel would.
QStringList ScriptedUi::openFiles(QWidget*, const QString& title, const QString& dir, const QString& filter)
{
    asked.push_back({title, QString()});
    openDirs << dir;
    openFilters << filter;
    if (openAnswers.empty())
        return {};
    auto a = openAnswers.front();
    openAnswers.pop_front();
    return a;
}

QString ScriptedUi::saveFile(QWidget*, const QString& title, const QString&, const QString&)
{
    asked.push_back({title, QString()});
    if (saveAnswers.empty())
        return {};
    auto a = saveAnswers.front();
    saveAnswers.pop_front();
    return a;
}

QString ScriptedUi::folder(QWidget*, const QString& title, const QString&)
{
    asked.push_back({title, QString()});
    if (folderAnswers.empty())
        return {};
    auto a = folderAnswers.front();
    folderAnswers.pop_front();
    return a;
}

// Every URL is recorded. With a callback, the answer is also noted in `urlAnswers` as whether the
// URL opened.
void ScriptedUi::openUrl(const QUrl& url, QObject* context, std::function<void(platform::Launch)> done)
{
    opened.push_back(url);
    if (!done) {
        if (launcher)
            launcher->openUrl(url, context, {});
        return;
    }
    auto answer = [this, done = std::move(done)](platform::Launch outcome) {
        urlAnswers.push_back(outcome == platform::Launch::Opened);
        done(outcome);
    };
    if (launcher)
        return launcher->openUrl(url, context, std::move(answer));
    // Without a launcher, the answer comes on a later turn of the event loop, as a real launch
    // would, and it uses `urlsOpen` as it stood at the time of this call.
    QTimer::singleShot(0, context ? context : qApp, [answer = std::move(answer), ok = urlsOpen] {
        answer(ok ? platform::Launch::Opened : platform::Launch::NotOpened);
    });
}

// When running as root, it switches the real and effective ids to 65534 for the duration of this
// call; the ids come back when `nobody` goes out of scope.
void UserLauncher::openUrl(const QUrl& url, QObject* context, std::function<void(platform::Launch)> done)
{
    std::optional<ActingUser> nobody;
    if (::geteuid() == 0) {
        nobody.emplace(65534, 65534, std::vector<gid_t>{65534}, true);
        EXPECT_TRUE(nobody->ok()) << "root here cannot take another user's ids";
    }
    QtUiService::openUrl(url, context, std::move(done));
}

QByteArray FakeLauncher::script(const QByteArray& lines)
{
    return "#!/bin/sh\nhere=${0%/*}\n" + lines + "\n";
}

// Records whether PATH was set at all, so the destructor can tell an empty PATH from a missing
// one. The script is made executable for its owner only.
FakeLauncher::FakeLauncher(const std::optional<QByteArray>& content, Owner owner)
{
    EXPECT_TRUE(dir_.isValid());
    hadPath_ = qEnvironmentVariableIsSet("PATH");
    savedPath_ = qgetenv("PATH");
    const bool nobodys = owner == Owner::Nobody && ::geteuid() == 0;
    if (nobodys)
        EXPECT_EQ(::chown(QFile::encodeName(dir_.path()).constData(), 65534, 65534), 0);
    if (content) {
        QFile f(file("xdg-open"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*content);
        f.close();
        EXPECT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (nobodys)
            EXPECT_EQ(::chown(QFile::encodeName(f.fileName()).constData(), 65534, 65534), 0);
    }
    // Without a launcher, nothing but the empty folder: the machine's own
    // launcher must not answer. With one, its script still finds the tools.
    const QByteArray path = QFile::encodeName(dir_.path());
    qputenv("PATH", content ? path + ":/usr/bin:/bin" : path);
}

FakeLauncher::~FakeLauncher()
{
    if (hadPath_)
        qputenv("PATH", savedPath_);
    else
        qunsetenv("PATH");
}

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Drops one final newline before splitting: "a\nb\n" gives {"a","b"}, both "" and "\n" give an
// empty list, and "a\n\n" gives {"a",""}.
QStringList readLines(const QString& path)
{
    QString t = readText(path);
    if (t.endsWith('\n'))
        t.chop(1);
    if (t.isEmpty())
        return {};
    return t.split('\n');
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {

// `change` for the entry of `path` in its folder, held open for the call.
template <class Change> auto inFolderOf(const QString& path, Change&& change)
{
    // Splits the path at its last slash: "x" uses ".", "/x" uses "/", and "/a/b" uses "/a" with
    // the name "b". A folder that cannot be opened throws the failure for errno.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = QFile::encodeName(slash < 0    ? QString(".")
                                                : slash == 0 ? QString("/")
                                                             : path.left(slash));
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw platform::failureFromErrno(errno);
    // `Closed` closes the folder descriptor both when `change` returns and when it throws.
    struct Closed {
        int fd;
        ~Closed() { ::close(fd); }
    } closed{fd};
    return change(fd, QFile::encodeName(path.mid(slash + 1)));
}

} // namespace

void setTimesOf(const QString& path, const std::optional<timespec>& accessed, const std::optional<timespec>& modified)
{
    inFolderOf(path, [&](int fd, const QByteArray& name) { platform::setFileTimesAt(fd, name, accessed, modified); });
}

platform::StoredDosAttrib setAttributesOf(const QString& path, int attributes)
{
    return inFolderOf(path,
                      [&](int fd, const QByteArray& name) { return platform::setAttributesAt(fd, name, attributes); });
}

void restoreAttributesOf(const QString& path, int attributes, const platform::StoredDosAttrib& before)
{
    inFolderOf(path,
               [&](int fd, const QByteArray& name) { platform::restoreAttributesAt(fd, name, attributes, before); });
}

// Sets the time on an empty hidden probe file and reads it back, which shows what the file system
// in `folder` really keeps for that time. It returns an invalid date when the probe cannot be
// read.
QDateTime keptModifiedTime(const QString& folder, const QDateTime& asked)
{
    const QString probe = folder + "/.time probe";
    writeFileBytes(probe, {});
    setTimesOf(probe, std::nullopt, platform::toTimespec(asked));
    const auto info = platform::entryInfo(probe);
    QFile::remove(probe);
    return info ? platform::toDateTime(info->modified) : QDateTime();
}

// Truncates the file and creates missing parents first. A failed open or a short write is recorded
// against the path.
void writeFileBytes(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    EXPECT_EQ(f.write(data), data.size()) << path.toStdString();
}

// Ignoring SIGXFSZ turns a write past the limit into a failed write instead of the end of the
// process. Only the soft limit changes, and the hard limit stays as it was.
FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // The signal a write past the limit raises would end the test.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
    struct rlimit limit = saved_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
}

// Does nothing unless the process runs as root. If the group list changes between the two
// `getgroups` calls, the switch is not made at all.
ActingUser::ActingUser(uid_t uid, gid_t gid, std::vector<gid_t> groups, bool realToo)
{
    if (::geteuid() != 0)
        return;
    savedGid_ = ::getegid();
    savedRealGid_ = ::getgid();
    savedRealUid_ = ::getuid();
    savedGroups_.resize(size_t(std::max(::getgroups(0, nullptr), 0)));
    if (::getgroups(int(savedGroups_.size()), savedGroups_.data()) != int(savedGroups_.size()))
        return;
    switched_ = true;
    // The groups and the group first: once the user is not root, neither may
    // change. The saved ids stay root's, so root's ids can come back.
    const gid_t realGid = realToo ? gid : gid_t(-1);
    const uid_t realUid = realToo ? uid : uid_t(-1);
    // The saved set-ids are passed as -1, so they stay root's; without `realToo` the real ids stay
    // as well.
    ok_ = ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(realGid, gid, gid_t(-1)) == 0 &&
          ::setresuid(realUid, uid, uid_t(-1)) == 0;
}

ActingUser::~ActingUser()
{
    if (!switched_)
        return;
    // The user id goes back first, because only an effective root may then restore the group ids
    // and the groups.
    const bool back = ::setresuid(savedRealUid_, 0, uid_t(-1)) == 0 &&
                      ::setresgid(savedRealGid_, savedGid_, gid_t(-1)) == 0 &&
                      ::setgroups(savedGroups_.size(), savedGroups_.data()) == 0;
    // A test process left as another user would fail everything after it.
    if (!back)
        std::abort();
}

// Searches displays 97 to 999 for one with no socket file, no lock file and no abstract socket
// listed in /proc/net/unix, and returns it in the form ":97".
QString deadXDisplay()
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    const QByteArray listening = sockets.open(QIODevice::ReadOnly) ? sockets.readAll() : QByteArray();
    for (int n = 97; n < 1000; ++n) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        // "@/tmp/.X11-unix/X97" then an end of line, so X970 is not taken for X97.
        if (listening.contains(("@" + socket + "\n").toLatin1()))
            continue;
        return QStringLiteral(":%1").arg(n);
    }
    ADD_FAILURE() << "every X display from :97 to :999 is taken";
    return QStringLiteral(":999");
}

QStringList withoutProcArguments(const QStringList& command, const QString& before)
{
    const QStringList namespaces =
        ::geteuid() == 0 ? QStringList{"--mount"} : QStringList{"--user", "--map-root-user", "--mount"};
#ifdef __SANITIZE_ADDRESS__
    // A sanitizer build reads its options from /proc/self/environ.
    const QString sanitizer = "mkdir /proc/self && printf 'ASAN_OPTIONS=detect_leaks=0\\0' >/proc/self/environ; ";
#else
    const QString sanitizer;
#endif
    // The caller places this list after the program it runs. For example, as root with command
    // {"ls"} and an empty `before`, it gives "--mount", the shell, "-c", the script, "sh", "ls". A
    // non-empty `before` is pasted straight in front of `exec`, so it must end with its own
    // separator.
    return namespaces +
           QStringList{"/bin/sh", "-c",
                       "mount -t tmpfs none /proc 2>/dev/null || exit 77; " + sanitizer + before + "exec \"$@\"",
                       "sh"} +
           command;
}

// Watches for opens of `path` that wait for permission. If the watch cannot be set up, `fd_` stays
// -1 and no thread is started.
OpenGate::OpenGate(const QString& path, std::function<void()> atOpen) : atOpen_(std::move(atOpen))
{
    fd_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    if (::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, QFile::encodeName(path).constData()) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    thread_ = std::thread([this] { serve(); });
}

// The serving thread sees `stop_` within one poll interval, and it is joined before the descriptor
// it reads is closed.
OpenGate::~OpenGate()
{
    if (fd_ < 0)
        return;
    stop_ = true;
    thread_.join();
    // Closing the group lets any open still held go on.
    ::close(fd_);
}

void OpenGate::serve()
{
    while (!stop_) {
        pollfd ready{fd_, POLLIN, 0};
        // Woken at least every 50 ms to see whether the gate is going.
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        alignas(fanotify_event_metadata) char buffer[4096];
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        for (auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(event, n);
             event = FAN_EVENT_NEXT(event, n)) {
            if ((event->mask & FAN_OPEN_PERM) != 0) {
                // Only the first open runs `atOpen_`, and it runs before that open is allowed, so
                // the opener waits until the callback has returned.
                if (opens_++ == 0 && atOpen_)
                    atOpen_();
                const fanotify_response allow{event->fd, FAN_ALLOW};
                EXPECT_EQ(::write(fd_, &allow, sizeof allow), ssize_t(sizeof allow));
            }
            // Every event carries a descriptor of the opened file, which must be closed here or it
            // would leak.
            if (event->fd >= 0)
                ::close(event->fd);
        }
    }
}

// Returns the id of a child that has already exited and been reaped, so no live process holds that
// id at that moment. If the fork fails, it returns the failed result after recording the failure.
pid_t endedPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    EXPECT_GT(child, 0) << "fork failed";
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return child;
}

// Five copies of the frame are followed by a 128-byte tag that starts with "TAG", has the title at
// offset 3 and the artist at offset 33. A title must be at most 30 bytes to stay clear of the
// artist.
QByteArray mp3WithId3v1(const QByteArray& artist, const QByteArray& title)
{
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, title.size(), title);
    tag.replace(33, artist.size(), artist);
    tag[127] = char(255);
    return frame.repeated(5) + tag;
}

// Searches DejaVu Sans from 4.0 to 60.0 points in steps of a tenth for the first size that gives
// the wanted twips per pixel. A scale of 1.5, for example, wants int(15 / 1.5) = 10. The
// application font changes only if such a size is found.
ScaleScope::ScaleScope(double scale) : saved_(QApplication::font()), twipsPerPixel_(int(15 / scale))
{
    QFont font(QStringLiteral("DejaVu Sans"));
    for (int tenths = 40; tenths <= 600 && !found_; ++tenths) {
        font.setPointSizeF(tenths / 10.0);
        found_ = platform::twipsPerPixel(font) == twipsPerPixel_;
    }
    if (found_)
        QApplication::setFont(font);
}

ScaleScope::~ScaleScope()
{
    QApplication::setFont(saved_);
}

// Binding creates the socket file; the socket is then closed, so the file stays with no one
// listening on it. The path must leave room for the terminating zero that the cleared address
// provides.
bool makeUnixSocket(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(native.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool made = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

// `lchown` changes the link itself, not its target, setting both the user and the group to
// `owner`.
void makeLink(const QString& target, const QString& at, std::optional<uid_t> owner)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0)
        << at.toStdString();
    if (owner) {
        ASSERT_EQ(::lchown(QFile::encodeName(at).constData(), *owner, *owner), 0);
    }
}

// Swaps the two entries in one atomic step, so both must exist.
void exchangeEntries(const QString& a, const QString& b)
{
    ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                          RENAME_EXCHANGE),
              0)
        << std::strerror(errno);
}
