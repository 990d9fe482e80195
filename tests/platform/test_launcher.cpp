// Opening a file or an address through the desktop's launcher: the one
// argument it gets, the answer that comes later from its exit status, and a
// launcher that runs on its own, apart from this program and its files.
#include "platform/system/launcher.h"
#include "platform/widgets/uiservice.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A launcher that notes its pid, then runs until the test leaves a file "go"
// in its folder (at most ten seconds, so none is left behind), then notes
// "done" and ends with status 0.
QByteArray waitingLauncher()
{
    return FakeLauncher::script("echo $$ > \"$here/pid.new\" && mv \"$here/pid.new\" \"$here/pid\"\n"
                                "n=0\n"
                                "while [ ! -e \"$here/go\" ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done\n"
                                "echo done > \"$here/done\"");
}

// The fields of /proc/PID/stat after the command's name: state, parent, group, session.
QStringList statFields(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = f.readAll();
    return QString::fromLatin1(line.mid(line.lastIndexOf(')') + 2)).split(QLatin1Char(' '));
}

// What a link of /proc leads to, as the kernel writes it ("pipe:[123]" too).
QString linkText(const QString& link)
{
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    return n < 0 ? QString() : QString::fromUtf8(target, n);
}

// Each open descriptor of the process and what it leads to.
QMap<int, QString> openFiles(qint64 pid)
{
    QMap<int, QString> files;
    const QString dir = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        files.insert(fd.toInt(), linkText(dir + QLatin1Char('/') + fd));
    return files;
}

bool running(qint64 pid)
{
    const QStringList f = statFields(pid);
    return !f.isEmpty() && f[0] != QLatin1String("Z") && f[0] != QLatin1String("X");
}

qint64 pidIn(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

void touch(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(LauncherArgument, IsOneAsciiWordThatNamesTheFileExactly)
{
    const char* const names[] = {
        "plain.txt",
        "-rf",
        "--help",
        "a b",
        "*",
        "it's \"quoted\"",
        "new\nline",
        "tab\there",
        "ü€ 漢字",
        "%41",
        "#frag?q=1&x",
        "back\\slash",
        "$(echo x)`y`",
        "semi;colon|pipe>",
        " leading and trailing ",
    };
    for (const char* name : names) {
        const QString path = QStringLiteral("/tmp/dir one/") + QString::fromUtf8(name);
        const QByteArray arg = platform::launcherArgument(QUrl::fromLocalFile(path));
        ASSERT_TRUE(arg.startsWith("file:///tmp/")) << name << " gives " << arg.constData();
        for (const char c : arg) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               QByteArray("-._~/:%").contains(c);
            EXPECT_TRUE(plain) << name << " leaves '" << c << "' in " << arg.constData();
        }
        EXPECT_EQ(QByteArray::fromPercentEncoding(arg.mid(7)), path.toUtf8()) << name;
        EXPECT_EQ(QUrl::fromEncoded(arg, QUrl::StrictMode).toLocalFile(), path) << name;
    }
}

// A name need not be UTF-8: its bytes go percent-encoded, each as it is.
TEST(LauncherArgument, ANameThatIsNotUtf8GoesAsItsBytes)
{
    struct Case {
        QByteArray path;
        QByteArray argument;
    };
    const Case cases[] = {
        {"/tmp/dir one/bad\xff\xfe.txt", "file:///tmp/dir%20one/bad%FF%FE.txt"},
        {"/tmp/cut\xc3", "file:///tmp/cut%C3"},
        {"/tmp/\xef\xbf\xbd", "file:///tmp/%EF%BF%BD"},
        {"/tmp/%FF#?", "file:///tmp/%25FF%23%3F"},
        {"/tmp/\xc3\xbc", "file:///tmp/%C3%BC"},
    };
    for (const Case& c : cases) {
        const QUrl url = platform::localFileUrl(c.path);
        EXPECT_TRUE(url.isLocalFile()) << c.argument.constData();
        EXPECT_EQ(platform::launcherArgument(url), c.argument);
    }
    EXPECT_EQ(platform::launcherArgument(platform::localFileUrl("/tmp/\xc3\xbc")),
              platform::launcherArgument(QUrl::fromLocalFile(QString::fromUtf8("/tmp/\xc3\xbc"))));
}

TEST(LauncherArgument, AnAddressGoesFullyEncodedAndOneWithoutSchemeNotAtAll)
{
    const QUrl mail(QStringLiteral("mailto:?subject=Vexor Renamer 4.62"));
    EXPECT_EQ(platform::launcherArgument(mail), QByteArray("mailto:?subject=Vexor%20Renamer%204.62"));
    EXPECT_EQ(platform::launcherArgument(QUrl(QStringLiteral("https://example.org/a b"))),
              QByteArray("https://example.org/a%20b"));
    EXPECT_TRUE(platform::launcherArgument(QUrl()).isEmpty());
    EXPECT_TRUE(platform::launcherArgument(QUrl(QStringLiteral("-rf"))).isEmpty());
    EXPECT_TRUE(platform::launcherArgument(QUrl::fromLocalFile(QStringLiteral("relative.txt"))).isEmpty());
}

// The answer comes from the event loop, never during the call, and says
// whether the launcher ended with status 0.
TEST(Launcher, AnswersFromItsExitStatusAfterTheCallReturned)
{
    struct Case {
        const char* what;
        std::optional<QByteArray> launcher;
        bool opened;
    };
    const Case cases[] = {
        {"none on PATH", std::nullopt, false},
        {"ends with 0", FakeLauncher::script("exit 0"), true},
        {"finds no browser", FakeLauncher::script("exit 3"), false},
        {"fails", FakeLauncher::script("exit 1"), false},
        {"is killed", FakeLauncher::script("kill -KILL $$"), false},
        {"cannot start", QByteArray("#!/nonexistent/interpreter\n"), false},
        {"not executable", std::nullopt, false},
    };
    for (const Case& c : cases) {
        FakeLauncher fake(c.launcher);
        if (QByteArray(c.what) == "not executable") {
            QFile f(fake.file("xdg-open"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(FakeLauncher::script("exit 0"));
        }
        UserLauncher ui;
        QObject context;
        std::vector<bool> answers;
        ui.openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/page.html")), &context,
                   [&answers](platform::Launch outcome) { answers.push_back(outcome == platform::Launch::Opened); });
        EXPECT_TRUE(answers.empty()) << c.what;
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1u; }, 10000));
        EXPECT_EQ(answers[0], c.opened) << c.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.size(), 1u) << c.what;
    }
}

// The launcher gets exactly one argument, whatever the name holds, and it
// leads back to the file.
TEST(Launcher, GetsTheFileAsOneArgument)
{
    FakeLauncher fake(FakeLauncher::script("printf '%s\\n' \"$#\" > \"$here/args\"\n"
                                           "printf '%s' \"$1\" >> \"$here/args\""));
    UserLauncher ui;
    for (const char* name : {"-rf", "a b*", "it's \"q\"", "new\nline"}) {
        const QString path = QStringLiteral("/tmp/") + QString::fromUtf8(name);
        QFile::remove(fake.file("args"));
        QObject context;
        bool answered = false;
        ui.openUrl(QUrl::fromLocalFile(path), &context, [&answered](platform::Launch) { answered = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
        QFile args(fake.file("args"));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << name;
        const QByteArray text = args.readAll();
        const qsizetype end = text.indexOf('\n');
        EXPECT_EQ(text.left(end), "1") << name;
        EXPECT_EQ(QUrl::fromEncoded(text.mid(end + 1), QUrl::StrictMode).toLocalFile(), path) << name;
    }
}

class LauncherSearch : public TempEnv {
protected:
    // What became of a page handed to the launcher that PATH finds.
    static std::optional<platform::Launch> openPage(platform::UiService& ui)
    {
        QObject context;
        std::vector<platform::Launch> answers;
        ui.openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/page.html")), &context,
                   [&answers](platform::Launch outcome) { answers.push_back(outcome); });
        if (!QTest::qWaitFor([&] { return answers.size() == 1u; }, 10000))
            return std::nullopt;
        return answers[0];
    }
};

// Only PATH's absolute entries are searched: a relative one ("bin", ".") or
// an empty one (the current folder) would run whatever lies where the
// program was started.
TEST_F(LauncherSearch, LooksOnlyInAbsolutePathEntries)
{
    const QString started = makeDir("started");
    const QString absolute = makeDir("absolute");
    // Each launcher notes that it ran, in its own folder; as root they are
    // the user nobody's, who starts them (UserLauncher).
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chmod(QFile::encodeName(root()).constData(), 0711), 0);
    }
    for (const QString& folder : {started, makeDir("started/bin"), absolute}) {
        QFile f(folder + "/xdg-open");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(FakeLauncher::script("echo ran > \"$here/ran\""));
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        for (const QString& entry : {folder, f.fileName()})
            ASSERT_TRUE(!asRoot || ::chown(QFile::encodeName(entry).constData(), 65534, 65534) == 0);
    }
    UserLauncher ui;
    const QString cwd = QDir::currentPath();
    const auto back = qScopeGuard([&cwd] { QDir::setCurrent(cwd); });
    ASSERT_TRUE(QDir::setCurrent(started));
    struct Case {
        QByteArray path;
        bool opened; // the absolute folder's launcher ran
    };
    const Case cases[] = {
        {"bin::" + QFile::encodeName(absolute), true},
        {".:bin:" + QFile::encodeName(absolute) + ":", true},
        {"bin::", false},
        {"", false},
        {":.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.constData());
        for (const QString& folder : {started, started + "/bin", absolute})
            QFile::remove(folder + "/ran");
        const VariableScope path("PATH", c.path);
        EXPECT_EQ(openPage(ui), c.opened ? platform::Launch::Opened : platform::Launch::NotOpened);
        EXPECT_EQ(QFileInfo::exists(absolute + "/ran"), c.opened);
        EXPECT_FALSE(QFileInfo::exists(started + "/ran"));
        EXPECT_FALSE(QFileInfo::exists(started + "/bin/ran"));
    }
}

// As root no launcher runs, not even one that no other user may change or put
// in its place: what it starts follows PATH, $BROWSER and mimeapps.list, which
// su -m and sudo -E keep from the user. The answer says why.
TEST_F(LauncherSearch, AsRootNoLauncherRuns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a run as root starts none";
    const QString ran = work() + "/ran";
    const QString bin = makeDir("bin");
    QFile f(bin + "/xdg-open");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(FakeLauncher::script("echo \"$0\" > '" + QFile::encodeName(ran) + "'"));
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(f.fileName()).constData(), 0755), 0);
    const VariableScope path("PATH", QFile::encodeName(bin));
    platform::QtUiService ui;
    EXPECT_EQ(openPage(ui), platform::Launch::AsRoot);
    // A launcher answers once it has ended: by now it would have run.
    EXPECT_FALSE(QFileInfo::exists(ran));
}

class LaunchedProgram : public TempEnv {
protected:
    std::unique_ptr<FakeLauncher> fake;

    void SetUp() override
    {
        TempEnv::SetUp();
        fake = std::make_unique<FakeLauncher>(waitingLauncher());
    }
    void TearDown() override
    {
        // A launcher still waiting ends now.
        (void)QFile(fake->file("go")).open(QIODevice::WriteOnly);
        fake.reset();
        TempEnv::TearDown();
    }
    qint64 launcherPid()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(fake->file("pid")); }, 10000));
        return pidIn(fake->file("pid"));
    }
};

// The window keeps working while the launcher runs; the answer comes when it ends.
TEST_F(LaunchedProgram, RunsWhileTheEventLoopGoesOnAndAnswersWhenItEnds)
{
    UserLauncher ui;
    QObject context;
    std::vector<platform::Launch> answers;
    ui.openUrl(QUrl::fromLocalFile(work() + "/a.html"), &context,
               [&](platform::Launch outcome) { answers.push_back(outcome); });
    const qint64 pid = launcherPid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(running(pid));
    EXPECT_TRUE(answers.empty());
    touch(fake->file("go"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1u; }, 10000));
    EXPECT_EQ(answers[0], platform::Launch::Opened);
    EXPECT_TRUE(QFileInfo::exists(fake->file("done")));
}

// The launcher and the process that waits for it hold nothing of this
// program: standard streams on /dev/null, no inherited file, a session of
// their own, the root as working folder.
TEST_F(LaunchedProgram, HoldsNoneOfTheProgramsFilesAndHasASessionOfItsOwn)
{
    const QString held = writeFile("held.txt", "x");
    const int inherited = ::open(QFile::encodeName(held).constData(), O_RDONLY); // no close-on-exec
    ASSERT_GE(inherited, 0);
    UserLauncher ui;
    QObject context;
    bool answered = false;
    ui.openUrl(QUrl::fromLocalFile(work() + "/a.html"), &context, [&](platform::Launch) { answered = true; });
    const qint64 launcher = launcherPid();
    ASSERT_GT(launcher, 0);
    const QStringList launcherStat = statFields(launcher);
    ASSERT_GE(launcherStat.size(), 4);
    const qint64 watcher = launcherStat[1].toLongLong();
    ASSERT_NE(watcher, ::getpid());
    ASSERT_TRUE(running(watcher));

    EXPECT_NE(launcherStat[3].toLongLong(), ::getsid(0));
    EXPECT_EQ(launcherStat[3].toLongLong(), watcher);
    EXPECT_EQ(linkText(QStringLiteral("/proc/%1/cwd").arg(launcher)), "/");

    const QString script = QFileInfo(fake->file("xdg-open")).canonicalFilePath();
    const QMap<int, QString> launcherFiles = openFiles(launcher);
    for (int fd : {0, 1, 2})
        EXPECT_EQ(launcherFiles.value(fd), "/dev/null") << fd;
    for (auto it = launcherFiles.begin(); it != launcherFiles.end(); ++it) {
        if (it.key() > 2) {
            EXPECT_EQ(it.value(), script) << "the launcher holds " << it.key() << " " << it.value().toStdString();
        }
    }

    const QMap<int, QString> watcherFiles = openFiles(watcher);
    EXPECT_EQ(watcherFiles.keys(), QList<int>({0, 1, 2, 3}));
    for (int fd : {0, 1, 2})
        EXPECT_EQ(watcherFiles.value(fd), "/dev/null") << fd;
    EXPECT_TRUE(watcherFiles.value(3).startsWith("pipe:")) << watcherFiles.value(3).toStdString();
    for (const QString& target : watcherFiles)
        EXPECT_NE(target, held);

    ::close(inherited);
    touch(fake->file("go"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
}

// The object the answer was for goes first: the answer is dropped and the
// launcher runs on to its end.
TEST_F(LaunchedProgram, OutlivesTheObjectItWouldAnswer)
{
    UserLauncher ui;
    auto context = std::make_unique<QObject>();
    bool answered = false;
    ui.openUrl(QUrl::fromLocalFile(work() + "/a.html"), context.get(), [&](platform::Launch) { answered = true; });
    const qint64 pid = launcherPid();
    ASSERT_GT(pid, 0);
    context.reset();
    EXPECT_TRUE(running(pid));
    touch(fake->file("go"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(fake->file("done")); }, 10000));
    // Nothing is left to answer to.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

// Run by the next test only, in a process of its own: opens a page, waits
// until the launcher runs and ends the program.
TEST(Launcher, DISABLED_StartsAndTheProgramEnds)
{
    UserLauncher ui;
    QObject context;
    ui.openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/page.html")), &context, [](platform::Launch) {});
    const QString pidFile = qEnvironmentVariable("VEXORREN_TEST_LAUNCHER_DIR") + QStringLiteral("/pid");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(pidFile); }, 10000));
}

// The program ends while the launcher (and the browser it may keep running)
// still runs: the program's end does not wait for it and ends nothing.
TEST_F(LaunchedProgram, RunsOnWhenTheProgramEnds)
{
    QProcess p;
    QProcessEnvironment env = programEnvironment();
    env.insert("VEXORREN_TEST_LAUNCHER_DIR", fake->folder());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=Launcher.DISABLED_StartsAndTheProgramEnds"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QByteArray out = p.readAll();
    ASSERT_EQ(p.exitCode(), 0) << out.toStdString();
    ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    const qint64 pid = pidIn(fake->file("pid"));
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(running(pid));
    EXPECT_FALSE(QFileInfo::exists(fake->file("done")));
    touch(fake->file("go"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(fake->file("done")); }, 10000));
}
