// SIGTERM, SIGINT and SIGHUP sent to the real vexorren: a run ends where the
// log window's Cancel ends it, the settings are saved and the status is 128 +
// the signal's number.
#include "platform/settingsfile/settingsstore.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>

#include <csignal>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The signals a process catches, from its /proc status.
quint64 caughtSignals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

bool catches(qint64 pid, int signalNumber)
{
    return (caughtSignals(pid) >> (signalNumber - 1)) & 1;
}

int linesStartingWith(const QStringList& lines, const QString& head)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(head) ? 1 : 0;
    return n;
}

// What another process does to a file or in a folder, as inotify tells it:
// the test learns the moment without sleeping for it.
class FileEvents {
public:
    FileEvents(const QString& path, uint32_t mask) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (fd_ >= 0)
            watch_ = ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), mask);
    }
    ~FileEvents()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;
    bool valid() const { return fd_ >= 0 && watch_ >= 0; }

    // Waits for an event (on the entry `name` of a watched folder, when given)
    // until `over` says the other process has ended; true when one came.
    bool wait(const QByteArray& name, const std::function<bool()>& over)
    {
        QElapsedTimer clock;
        clock.start();
        alignas(inotify_event) char buffer[4096];
        while (clock.elapsed() < 30000) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (name.isEmpty() || (e->len > 0 && name == e->name))
                        return true;
                    at += ssize_t(sizeof(inotify_event) + e->len);
                }
            } else if (over()) {
                return false;
            }
        }
        return false;
    }

private:
    int fd_;
    int watch_ = -1;
};

struct SignalCase {
    int signalNumber;
    const char* name;
};
const SignalCase kEndingSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// The error line of a save that a signal stopped.
QString stoppedSaveLine(const char* signalName)
{
    return QStringLiteral("Error 75 (Path/File access error: the program was told to end (%1) before the settings "
                          "were written) Error saving settings!")
        .arg(QLatin1String(signalName));
}

} // namespace

class SignalExitTest : public TempEnv {
protected:
    // Starts vexorren as test_commandline.cpp does, in this test's places,
    // with the three signals at their default action whatever this process
    // was started with.
    // `errorWithoutReader`: its standard error is a pipe whose reader is gone.
    std::unique_ptr<QProcess> startRenamer(const QStringList& args, bool errorWithoutReader = false)
    {
        auto p = std::make_unique<QProcess>();
        // Its scratch folders in a place of this test, where one left behind shows.
        QProcessEnvironment env = programEnvironment();
        QDir().mkpath(scratch());
        env.insert("TMPDIR", scratch());
        p->setProcessEnvironment(env);
        p->setChildProcessModifier([errorWithoutReader] {
            for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
                ::signal(s, SIG_DFL);
            int ends[2];
            if (errorWithoutReader && ::pipe(ends) == 0) {
                ::close(ends[0]);
                ::dup2(ends[1], STDERR_FILENO);
                ::close(ends[1]);
            }
        });
        p->start(QCoreApplication::applicationDirPath() + "/vexorren", args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    QString scratch() const { return root() + "/tmp"; }
    QString settingsFile() const { return root() + "/config/Taborin/Taborin.ini"; }
    // Nothing is left of a save: no lock, no temporary file, no scratch folder.
    void expectNothingLeftOfTheSave() const
    {
        EXPECT_EQ(
            QDir(QFileInfo(settingsFile()).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"Taborin.ini"});
        EXPECT_TRUE(QDir(scratch()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    // The status the process ended with; -1 when it was killed or did not end.
    static int endOf(QProcess& p)
    {
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

// SIGTERM in the middle of an unattended run: the file in flight is finished
// and logged, no other is renamed, the statistics and settings are saved.
TEST_F(SignalExitTest, SigtermDuringAnUnattendedRunEndsItAsCancelWouldWithStatus143)
{
    // Enough files that the run still goes on when this test sees its first line.
    const int total = 10000;
    const QString dir = makeDir("many");
    for (int i = 1; i <= total; ++i)
        ASSERT_TRUE(QFile(dir + QString::asprintf("/f%05d.txt", i)).open(QIODevice::WriteOnly));
    {
        platform::SettingsStore store;
        store.setValue("txtFind", "f");
        store.setValue("txtReplace", "g");
        store.setValue("totNumberOfFilesRenamedNew", "7");
    }
    const QString log = programFolder() + "/log.txt";
    auto p = startRenamer({"/p", dir, "/e", "modereplace", "/x"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo(log).size() > 0 || p->state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(p->state(), QProcess::Running) << "the run ended before the signal";
    ::kill(pid_t(p->processId()), SIGTERM);
    EXPECT_EQ(endOf(*p), 128 + SIGTERM) << p->readAllStandardError().toStdString();

    const int renamed = int(QDir(dir).entryList({"g*"}, QDir::Files).size());
    EXPECT_GT(renamed, 0);
    EXPECT_LT(renamed, total);
    EXPECT_EQ(renamed + QDir(dir).entryList({"f*"}, QDir::Files).size(), total);
    EXPECT_EQ(linesStartingWith(readLines(log), "File Renamed: "), renamed);
    EXPECT_EQ(platform::SettingsStore().value("totNumberOfFilesRenamedNew"), QString::number(7 + renamed));
    EXPECT_TRUE(readLines(programFolder() + "/errors.txt").isEmpty());
}

// A window waiting for the user closes as by its close button: the settings,
// the path given with /p among them, are saved.
TEST_F(SignalExitTest, ASignalToAnIdleWindowClosesItWith128PlusItsNumber)
{
    for (const int signalNumber : {SIGINT, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        QFile::remove(root() + "/config/Taborin/Taborin.ini");
        const QString dir = makeDir(QStringLiteral("idle%1").arg(signalNumber));
        auto p = startRenamer({"/p", dir});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return catches(p->processId(), signalNumber) || p->state() == QProcess::NotRunning; }, 30000));
        ASSERT_EQ(p->state(), QProcess::Running);
        ::kill(pid_t(p->processId()), signalNumber);
        EXPECT_EQ(endOf(*p), 128 + signalNumber) << p->readAllStandardError().toStdString();
        EXPECT_EQ(platform::SettingsStore().value("txtPath"), dir + "/");
    }
}

// A standard error nobody reads any more (the pipe of a script that ended)
// never ends the program: a refused run still says 2, a run still logs and
// saves what it did.
TEST_F(SignalExitTest, AStandardErrorWithoutAReaderEndsNothing)
{
    // A Thunar file that is a link cannot take our action: its message goes to
    // standard error at each save.
    ASSERT_TRUE(QDir().mkpath(root() + "/config/Thunar"));
    writeFile("elsewhere.xml", "<actions>\n</actions>\n");
    ASSERT_TRUE(QFile::link(root() + "/elsewhere.xml", root() + "/config/Thunar/uca.xml"));
    auto refused = startRenamer({"/p", root() + "/nothing", "/e", "modecase", "/x"}, true);
    EXPECT_EQ(endOf(*refused), 2);

    const QString dir = makeDir("quiet");
    ASSERT_TRUE(QFile(dir + "/f1.txt").open(QIODevice::WriteOnly));
    {
        platform::SettingsStore store;
        store.setValue("txtFind", "f");
        store.setValue("txtReplace", "g");
        store.setValue("totNumberOfFilesRenamedNew", "7");
    }
    auto run = startRenamer({"/p", dir, "/e", "modereplace", "/x"}, true);
    EXPECT_EQ(endOf(*run), 1);
    EXPECT_TRUE(QFileInfo::exists(dir + "/g1.txt"));
    EXPECT_EQ(linesStartingWith(readLines(programFolder() + "/log.txt"), "File Renamed: "), 1);
    EXPECT_EQ(platform::SettingsStore().value("totNumberOfFilesRenamedNew"), "8");
}

// A signal while the exit's save waits for another program that holds the
// settings file's lock (this test) ends the run at once with 128 + n, well
// before the minute the wait would last. The settings are not saved: the
// error log says so and why, the file stays as it was, and no box holds the
// end up.
TEST_F(SignalExitTest, ASignalDuringTheWaitForTheSettingsLockEndsTheRunAtOnce)
{
    const QByteArray old = "[Vexor%20Renamer]\ntxtFind=a\n";
    for (const SignalCase& c : kEndingSignals) {
        SCOPED_TRACE(c.name);
        writeFileBytes(settingsFile(), old);
        QFile::remove(programFolder() + "/errors.txt");
        const QString dir = makeDir(QStringLiteral("wait%1").arg(c.signalNumber));
        writeFile(QStringLiteral("wait%1/ab.txt").arg(c.signalNumber));
        QLockFile held(settingsFile() + ".lock");
        ASSERT_TRUE(held.tryLock(0));
        // The waiting run reads who holds the lock; nothing else opens it.
        FileEvents opened(settingsFile() + ".lock", IN_OPEN);
        ASSERT_TRUE(opened.valid());
        auto p = startRenamer({"/p", dir, "/e", "modecase", "/x"});
        ASSERT_TRUE(opened.wait({}, [&] { return p->state() == QProcess::NotRunning; }))
            << "the run did not wait for the lock";
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(p->processId()), c.signalNumber);
        EXPECT_EQ(endOf(*p), 128 + c.signalNumber);
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_FALSE(p->readAllStandardError().contains("could not be written"));
        EXPECT_EQ(readLines(programFolder() + "/errors.txt").filter(stoppedSaveLine(c.name)).size(), 1)
            << readText(programFolder() + "/errors.txt").toStdString();
        EXPECT_EQ(fileBytes(settingsFile()), old);
        held.unlock();
        expectNothingLeftOfTheSave();
    }
}

// A signal while the exit's save writes a large section: the run ends with
// 128 + n, and the settings file is whole, the old one (the error log then
// says that the save was stopped) or the new one.
TEST_F(SignalExitTest, ASignalDuringTheSaveOfALargeSectionEndsTheRunAndLeavesAWholeFile)
{
    QByteArray old = "[Vexor%20Renamer]\n";
    for (int i = 0; i < 60000; ++i)
        old += "k" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\n";
    for (const SignalCase& c : kEndingSignals) {
        SCOPED_TRACE(c.name);
        writeFileBytes(settingsFile(), old);
        QFile::remove(programFolder() + "/errors.txt");
        const QString dir = makeDir(QStringLiteral("save%1").arg(c.signalNumber));
        writeFile(QStringLiteral("save%1/ab.txt").arg(c.signalNumber));
        // The save begins as it takes the lock.
        FileEvents created(QFileInfo(settingsFile()).path(), IN_CREATE);
        ASSERT_TRUE(created.valid());
        auto p = startRenamer({"/p", dir, "/e", "modecase", "/x"});
        ASSERT_TRUE(created.wait("Taborin.ini.lock", [&] { return p->state() == QProcess::NotRunning; }))
            << "the run did not save";
        ::kill(pid_t(p->processId()), c.signalNumber);
        EXPECT_EQ(endOf(*p), 128 + c.signalNumber) << p->readAllStandardError().toStdString();

        const bool stopped = readLines(programFolder() + "/errors.txt").filter(stoppedSaveLine(c.name)).size() == 1;
        if (stopped) {
            EXPECT_EQ(fileBytes(settingsFile()), old);
        } else {
            EXPECT_NE(fileBytes(settingsFile()), old) << "neither stopped nor saved";
        }
        QSettings written(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(written.status(), QSettings::NoError);
        EXPECT_EQ(written.value("Vexor Renamer/k59999").toString(), "value 59999");
        EXPECT_EQ(written.contains("Vexor Renamer/txtPath"), !stopped);
        expectNothingLeftOfTheSave();
    }
}
