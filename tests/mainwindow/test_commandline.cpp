// The unattended run: "vexorren /p DIR /e MODE /x" with stored options, run
// as a real process against a temporary settings store and program folder.
#include "desktop_entry.h"
#include "platform/settingsfile/settingsstore.h"
#include "platform/system/datetext.h"
#include "platform/system/filemanagerentry.h"
#include "platform/system/fileops.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

#include <functional>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct CliCase {
    const char* mode;
    std::vector<std::pair<const char*, QByteArray>> files; // created before the run
    std::vector<std::pair<const char*, const char*>> keys; // stored settings
    QStringList expected;                                  // names after the run
};

} // namespace

class CommandLineTest : public TempEnv {
protected:
    int runRenamer(const QStringList& args, const QStringList& extraEnv = {})
    {
        QProcess p;
        QProcessEnvironment env = programEnvironment();
        for (const QString& e : extraEnv)
            env.insert(e.section('=', 0, 0), e.section('=', 1));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/vexorren", args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            return -1;
        }
        return p.exitCode();
    }
    // A run with the environment changed by `adjust`, started in `cwd`;
    // `program` starts the renamer itself when it is not the renamer.
    struct Outcome {
        int status = -1;
        QByteArray err;
    };
    static QString renamer() { return QCoreApplication::applicationDirPath() + "/vexorren"; }
    // The environment of a user whose folders all lie below `own`.
    static std::function<void(QProcessEnvironment&)> usersPlaces(const QString& own)
    {
        return [own](QProcessEnvironment& env) {
            env.insert("XDG_CONFIG_HOME", own + "/config");
            env.insert("XDG_DATA_HOME", own + "/data");
            env.insert("VEXORREN_HOME", own + "/program");
            env.insert("HOME", own + "/home");
            env.insert("XDG_RUNTIME_DIR", own + "/runtime");
        };
    }
    Outcome runIn(const QStringList& args, const std::function<void(QProcessEnvironment&)>& adjust,
                  const QString& cwd = QString(), const QString& program = renamer())
    {
        QProcess p;
        QProcessEnvironment env = programEnvironment();
        adjust(env);
        p.setProcessEnvironment(env);
        if (!cwd.isEmpty())
            p.setWorkingDirectory(cwd);
        p.start(program, args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
    }
    // Root may enter and write anything, so where the tests run as root a run
    // that must meet a user's permissions is started as the user nobody
    // (setpriv): `places` below `own` become nobody's, the test folder may be
    // passed through, and `program` and `args` start the renamer by setpriv.
    // Call with ASSERT_NO_FATAL_FAILURE; skip the test where `program` is empty.
    static constexpr uid_t nobody = 65534;
    void runAsNobody(QString& program, QStringList& args, const QString& own, std::initializer_list<const char*> places)
    {
        program = QStandardPaths::findExecutable("setpriv");
        if (program.isEmpty())
            return;
        for (const char* place : places)
            ASSERT_EQ(::chown(QFile::encodeName(own + place).constData(), nobody, nobody), 0) << place;
        ASSERT_EQ(::chmod(QFile::encodeName(root()).constData(), 0711), 0);
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", renamer()} + args;
    }
    // Convert Case: names upper case, extensions lower case ("ab.TXT" becomes "AB.txt").
    void storeUpperCase()
    {
        platform::SettingsStore store;
        store.setValue("Case1", "1");
        store.setValue("Case2", "2");
    }
};

TEST_F(CommandLineTest, EveryStartModeRunsAndExits)
{
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + QByteArray(64, '\0');
    const std::vector<CliCase> cases = {
        {"modereplace", {{"a b.txt", {}}}, {{"txtFind", "a"}, {"txtReplace", "x"}}, {"x b.txt"}},
        {"modebatchreplace", {{"abc.txt", {}}}, {}, {"xyc.txt"}},
        {"modecase", {{"hello world.TXT", {}}}, {{"Case1", "1"}, {"Case2", "2"}}, {"HELLO WORLD.txt"}},
        {"modespace", {{" lead  and  trail .txt", {}}}, {}, {"lead and trail.txt"}},
        {"modeadd", {{"name.txt", {}}}, {{"txtAdd", "new "}, {"txtAddPos", "0"}}, {"new name.txt"}},
        {"modecrop", {{"12name.txt", {}}}, {{"txtCropNumber", "2"}, {"txtCropPos", "0"}}, {"name.txt"}},
        {"modenormalize", {{"track 7.mp3", {}}}, {{"txtNormalize", "3"}}, {"track 007.mp3"}},
        {"modeenum",
         {{"a.txt", {}}, {"b.txt", {}}},
         {{"txtEnumFormat", "<ENUM>-<NAME>"}, {"chkEnumAutoZeros", "0"}, {"txtEnumZeros", "2"}},
         {"01-a", "02-b"}},
        {"modeformat", {{"doc.txt", "12345"}}, {{"txtFormat", "<NAME> [<SIZEB>].<EXT>"}}, {"doc [5].txt"}},
        {"modefiletype", {{"picture", png}}, {}, {"picture.png"}},
        {"modemp3",
         {{"track.mp3", mp3WithId3v1("Artist", "Song")}},
         {{"txtMp3Format", "<ARTIST> - <TITLE>"}},
         {"Artist - Song.mp3"}},
    };
    for (const CliCase& c : cases) {
        const QString dir = work() + "/" + c.mode;
        QDir().mkpath(dir);
        for (const auto& [name, content] : c.files) {
            QFile f(dir + "/" + QString::fromUtf8(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        {
            platform::SettingsStore store;
            store.deleteSection();
            for (const auto& [key, value] : c.keys)
                store.setValue(key, value);
        }
        QFile replace(programFolder() + "/replace.txt");
        ASSERT_TRUE(replace.open(QIODevice::WriteOnly));
        replace.write("a/x/0/0/0/0\nb/y/0/0/0/0\n");
        replace.close();
        EXPECT_EQ(runRenamer({"/p", dir, "/e", c.mode, "/x"}), 0) << c.mode;
        QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(names, c.expected) << c.mode << ": " << names.join(" | ").toStdString();
        // The run saved its settings on the way out.
        EXPECT_EQ(platform::SettingsStore().value("txtPath"), dir + "/") << c.mode;
    }
}

// An unattended run lists its folder once and renames with the options its
// mode sets: file-type detection ticks Files (stored unticked, with
// Directories ticked), and the file is listed and renamed.
TEST_F(CommandLineTest, AnUnattendedRunReadsWithTheOptionsItsModeSets)
{
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + QByteArray(64, '\0');
    const QString dir = makeDir("detect");
    QDir().mkpath(dir + "/inner");
    QFile f(dir + "/picture");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();
    {
        platform::SettingsStore store;
        store.setValue("chkFiles", "0");
        store.setValue("chkDirs", "1");
    }
    EXPECT_EQ(runRenamer({"/p", dir, "/e", "modefiletype", "/x"}), 0);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"inner", "picture.png"}));
}

// glibc fills every freed block with the perturb byte: a read of freed memory
// on the way out (a filter of a view already deleted) crashes the run instead
// of passing by luck. The sanitizer build catches the same reads itself.
TEST_F(CommandLineTest, ExitReadsNoFreedMemory)
{
    const QString dir = makeDir("perturb");
    writeFile("perturb/hello world.TXT");
    writeFile("perturb/second file.txt");
    {
        platform::SettingsStore store;
        store.setValue("Case1", "1");
        store.setValue("Case2", "2");
    }
    for (const char* byte : {"165", "90"}) {
        EXPECT_EQ(runRenamer({"/p", dir, "/e", "modecase", "/x"}, {QStringLiteral("MALLOC_PERTURB_=") + byte}), 0)
            << byte;
        EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), QStringList({"HELLO WORLD.txt", "SECOND FILE.txt"}))
            << byte;
    }
}

TEST_F(CommandLineTest, AttributesAndDatesRunUnattended)
{
    const QString dir = makeDir("attr");
    const QString f = writeFile("attr/file.txt", "x");
    {
        platform::SettingsStore store;
        store.setValue("chkR", "1");
        store.setValue("chkA", "1");
    }
    EXPECT_EQ(runRenamer({"/p", dir, "/e", "modeattrib", "/x"}), 0);
    EXPECT_EQ(platform::getAttributes(f), platform::attr::ReadOnly | platform::attr::Archive);
    {
        platform::SettingsStore store;
        store.setValue("chkDateModified", "1");
        store.setValue("chkDateDate", "1");
        store.setValue("chkDateTime", "0");
        store.setValue("dtDate", platform::dateText(QDate(2011, 11, 11)));
    }
    EXPECT_EQ(runRenamer({"/p", dir, "/e", "modedate", "/x"}), 0);
    EXPECT_EQ(platform::toDateTime(platform::entryInfo(f)->modified).date(), QDate(2011, 11, 11));
}

// A desktop stores its date and time in its own locale; a cron job (no
// locale at all) or a service (C.UTF-8) reads them back, puts them on the
// files and leaves their texts as they were. A text that reads as two dates
// there is refused, and stays for the locale that wrote it.
TEST_F(CommandLineTest, AStoredDateOfAnotherLocaleIsReadOrTheRunRefused)
{
    const QDateTime old(QDate(2001, 1, 1), QTime(10, 0));
    const auto locale = [](const char* lcAll) {
        return [lcAll](QProcessEnvironment& env) {
            for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES"})
                env.remove(QString::fromLatin1(name));
            if (lcAll)
                env.insert("LC_ALL", QString::fromLatin1(lcAll));
        };
    };
    struct Case {
        const char* name;
        const char* lcAll; // none: a cron job's environment
        const char* date;
        const char* time;
        int status;
        QDateTime modified; // after the run
    };
    const std::vector<Case> cases = {
        {"German under C.UTF-8", "C.UTF-8", "24.03.2020", "12:30:00", 0, QDateTime(QDate(2020, 3, 24), QTime(12, 30))},
        {"German under no locale", nullptr, "24.03.2020", "12:30:00", 0, QDateTime(QDate(2020, 3, 24), QTime(12, 30))},
        {"US under C.UTF-8", "C.UTF-8", "3/24/2020", "12:30:00 PM", 0, QDateTime(QDate(2020, 3, 24), QTime(12, 30))},
        {"British under German", "de_DE.UTF-8", "24/03/2020", "1:05:09 PM", 0,
         QDateTime(QDate(2020, 3, 24), QTime(13, 5, 9))},
        {"ambiguous under C.UTF-8", "C.UTF-8", "03/04/2020", "12:30:00", 2, old},
        {"ambiguous under the US locale that wrote it", "en_US.UTF-8", "03/04/2020", "12:30:00", 0,
         QDateTime(QDate(2020, 3, 4), QTime(12, 30))},
    };
    const QString settingsFile = platform::SettingsStore().fileName();
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = makeDir(QStringLiteral("dates %1").arg(++i));
        const QString file = writeFile(QStringLiteral("dates %1/a.txt").arg(i), "x");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QFile::remove(settingsFile);
        QFile::remove(programFolder() + "/errors.txt");
        writeFileBytes(settingsFile, QByteArray("[Vexor%20Renamer]\r\nchkDateModified=1\r\nchkDateDate=1\r\n"
                                                "chkDateTime=1\r\ndtDate=") +
                                         c.date + "\r\ndtTime=" + c.time + "\r\n");
        const Outcome run = runIn({"/p", dir, "/e", "modedate", "/x"}, locale(c.lcAll));
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_EQ(platform::toDateTime(platform::entryInfo(file)->modified), c.modified);
        // Neither key was changed by the run: their lines stay byte for byte.
        const QByteArray after = fileBytes(settingsFile);
        EXPECT_TRUE(after.contains(QByteArray("\r\ndtDate=") + c.date + "\r\n")) << after.toStdString();
        EXPECT_TRUE(after.contains(QByteArray("\r\ndtTime=") + c.time + "\r\n")) << after.toStdString();
        if (c.status == 2) {
            EXPECT_TRUE(run.err.contains("Vexor Renamer: the run was not started: the stored New Date \"03/04/2020\" "
                                         "cannot be read as one date"))
                << run.err.toStdString();
            EXPECT_EQ(readLines(programFolder() + "/errors.txt").size(), 1);
            EXPECT_TRUE(readText(programFolder() + "/errors.txt")
                            .contains(") Error 13 (Type mismatch) Error loading settings!"));
            EXPECT_FALSE(QFileInfo::exists(programFolder() + "/log.txt"));
        } else {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(programFolder() + "/errors.txt"))
                << readText(programFolder() + "/errors.txt").toStdString();
        }
        QFile::remove(programFolder() + "/log.txt");
    }
}

// A stored date the date box cannot hold (1752-09-14 to 9999-12-31) would be
// stamped as the box's nearest day: the load reports it, the run is refused
// and the stored text stays for the user to see.
TEST_F(CommandLineTest, AStoredDateOutsideTheDateBoxRefusesTheRun)
{
    const QDateTime old(QDate(2001, 1, 1), QTime(10, 0));
    const QString settingsFile = platform::SettingsStore().fileName();
    int i = 0;
    for (const char* date : {"1700-01-01", "1752-09-13"}) {
        SCOPED_TRACE(date);
        const QString dir = makeDir(QStringLiteral("outside %1").arg(++i));
        const QString file = writeFile(QStringLiteral("outside %1/a.txt").arg(i), "x");
        setTimesOf(file, std::nullopt, platform::toTimespec(old));
        QFile::remove(settingsFile);
        QFile::remove(programFolder() + "/errors.txt");
        writeFileBytes(settingsFile, QByteArray("[Vexor%20Renamer]\nchkDateModified=1\nchkDateDate=1\n"
                                                "chkDateTime=0\ndtDate=") +
                                         date + "\n");
        const Outcome run = runIn({"/p", dir, "/e", "modedate", "/x"}, [](QProcessEnvironment&) {});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(QString::fromUtf8(run.err), QStringLiteral("Vexor Renamer: the run was not started: the stored New "
                                                             "Date \"%1\" is outside the date box's range, 1752-09-14 "
                                                             "to 9999-12-31; choose it in the window.\n")
                                                  .arg(QString::fromLatin1(date)));
        EXPECT_EQ(platform::toDateTime(platform::entryInfo(file)->modified), old);
        EXPECT_TRUE(fileBytes(settingsFile).contains(QByteArray("\ndtDate=") + date + "\n"))
            << fileBytes(settingsFile).toStdString();
        const QStringList errors = readLines(programFolder() + "/errors.txt");
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].endsWith(") Error 13 (Type mismatch) Error loading settings!"))
            << errors[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(programFolder() + "/log.txt"));
    }
}

// Each time a Date run sets is read back: one the file system keeps only
// within a range (ext4: 1901-12-13 to 2446-05-10) becomes its nearest one,
// which is a warning naming it, an error line and status 1. Where the test's
// file system keeps the time, the run sets it and is done (the execute tests
// stand in a file system that does not).
TEST_F(CommandLineTest, ATimeTheFileSystemDoesNotKeepIsAWarning)
{
    const QDateTime old(QDate(2001, 1, 1), QTime(10, 0));
    const QString settingsFile = platform::SettingsStore().fileName();
    int i = 0;
    for (const QDateTime& asked :
         {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(1752, 9, 14), QTime(0, 0, 1))}) {
        SCOPED_TRACE(asked.toString(Qt::ISODate).toStdString());
        const QString dir = makeDir(QStringLiteral("kept %1").arg(++i));
        const QString file = writeFile(QStringLiteral("kept %1/a.txt").arg(i), "x");
        setTimesOf(file, std::nullopt, platform::toTimespec(old));
        const QDateTime kept = keptModifiedTime(dir, asked);
        QFile::remove(settingsFile);
        QFile::remove(programFolder() + "/errors.txt");
        QFile::remove(programFolder() + "/log.txt");
        writeFileBytes(settingsFile, QByteArray("[Vexor%20Renamer]\nchkDateModified=1\nchkDateDate=1\n"
                                                "chkDateTime=1\ndtDate=") +
                                         platform::storedDateText(asked.date()).toLatin1() +
                                         "\ndtTime=" + platform::storedTimeText(asked.time()).toLatin1() + "\n");
        const Outcome run = runIn({"/p", dir, "/e", "modedate", "/x"}, [](QProcessEnvironment&) {});
        EXPECT_EQ(platform::toDateTime(platform::entryInfo(file)->modified), kept);
        const QString shown = [](const QDateTime& t) {
            return platform::dateText(t.date()) + ' ' + platform::timeText(t.time());
        }(kept);
        QStringList log; // the run's date lines
        for (const QString& line : readLines(programFolder() + "/log.txt"))
            if (line.contains(" Date "))
                log << line;
        const QStringList errors = readLines(programFolder() + "/errors.txt");
        if (kept != asked) {
            EXPECT_EQ(run.status, 1) << run.err.toStdString();
            ASSERT_EQ(log.size(), 1);
            EXPECT_TRUE(log[0].contains(") WARNING! File Modified Date Not Kept: " + file + " ["))
                << log[0].toStdString();
            EXPECT_TRUE(log[0].endsWith("] the file has [" + shown + "]")) << log[0].toStdString();
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].contains(") Error 6 (Overflow) executeDates: FILE=" + file + " MODIFIED="))
                << errors[0].toStdString();
            EXPECT_TRUE(errors[0].endsWith(" KEPT=" + shown)) << errors[0].toStdString();
        } else {
            EXPECT_EQ(run.status, 0) << run.err.toStdString();
            ASSERT_EQ(log.size(), 1);
            EXPECT_TRUE(log[0].contains(") File Modified Date Changed: " + file + " [")) << log[0].toStdString();
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        }
    }
}

// An unattended run that cannot do what its command line asks says why on
// standard error, ends with status 2 and changes nothing: no rename, no log
// line, no error line; only the settings are saved.
TEST_F(CommandLineTest, AnUnattendedRunThatCannotDoWhatItWasToldIsRefused)
{
    const QString last = makeDir("last used");
    writeFile("last used/ab.TXT");
    struct Case {
        const char* name;
        QStringList args; // "DIR" stands for the folder of the case
        std::vector<std::pair<const char*, const char*>> keys;
        const char* why;
    };
    const QString tooLong = "DIR/" + QString(5000, 'a');
    const std::vector<Case> cases = {
        {"crop 0", {"/p", "DIR", "/e", "modecrop", "/x"}, {{"txtCropNumber", "0"}}, "Crop count is 0"},
        {"crop empty", {"/p", "DIR", "/e", "modecrop", "/x"}, {{"txtCropNumber", ""}}, "Crop count is empty"},
        {"crop x2", {"/p", "DIR", "/e", "modecrop", "/x"}, {{"txtCropNumber", "x2"}}, "Crop count is 0"},
        {"nothing selected",
         {"/p", "DIR", "/e", "modecase", "/x"},
         {{"chkOnlyRenameSelected", "1"}, {"enableRenameAllIfNoneSelected", "False"}},
         "Only Rename Selected and no row is selected"},
        // The attributes tab is exempt in the window, where rows can be selected.
        {"nothing selected, attributes",
         {"/p", "DIR", "/e", "modeattrib", "/x"},
         {{"chkOnlyRenameSelected", "1"}, {"enableRenameAllIfNoneSelected", "False"}, {"chkR", "1"}},
         "Only Rename Selected and no row is selected"},
        {"nothing selected, dates",
         {"/p", "DIR", "/e", "modedate", "/x"},
         {{"chkOnlyRenameSelected", "1"},
          {"enableRenameAllIfNoneSelected", "False"},
          {"chkDateModified", "1"},
          {"chkDateDate", "1"}},
         "Only Rename Selected and no row is selected"},
        {"empty find", {"/p", "DIR", "/e", "modereplace", "/x"}, {{"txtFind", ""}}, "the Find text is empty"},
        {"pattern matching nothing", {"/p", "DIR/zz*", "/e", "modecase", "/x"}, {}, "the list is empty"},
        {"a path naming nothing", {"/p", "DIR/gone/deeper", "/e", "modecase", "/x"}, {}, "names nothing that exists"},
        {"a last level naming nothing",
         {"/p", "DIR/Musik", "/e", "modecase", "/x"},
         {},
         "the folder given with /p names nothing that exists: "},
        {"an empty path", {"/p", "", "/e", "modecase", "/x"}, {}, "the folder given with /p is empty"},
        {"a path too long", {"/p", tooLong, "/e", "modecase", "/x"}, {}, "is longer than a path may be"},
        {"a mistyped word", {"/p", "DIR", "/e", "modereplce", "/x"}, {}, "the mode word \"modereplce\" is not one of"},
        {"an empty word", {"/p", "DIR", "/e", "", "/x"}, {}, "/e was given without a mode word"},
        {"no word", {"/p", "DIR", "/e", "/x"}, {}, "/e was given without a mode word"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString dir = makeDir(QStringLiteral("case %1").arg(++i));
        writeFile(QStringLiteral("case %1/ab.TXT").arg(i));
        writeFile(QStringLiteral("case %1/12name.TXT").arg(i));
        {
            platform::SettingsStore store;
            store.deleteSection();
            store.setValue("txtPath", last + "/");
            store.setValue("Case1", "1");
            store.setValue("Case2", "2");
            store.setValue("txtFind", "a");
            store.setValue("txtReplace", "x");
            for (const auto& [key, value] : c.keys)
                store.setValue(key, value);
        }
        QFile::remove(programFolder() + "/errors.txt");
        QStringList args;
        for (const QString& a : c.args)
            args.append(a.startsWith("DIR") ? dir + a.mid(3) : a);
        const Outcome run = runIn(args, [](QProcessEnvironment&) {});
        EXPECT_EQ(run.status, 2) << c.name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Vexor Renamer: the run was not started: "))
            << c.name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.why)) << c.name << ": " << run.err.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), QStringList({"12name.TXT", "ab.TXT"})) << c.name;
        EXPECT_EQ(QDir(last).entryList(QDir::Files), QStringList{"ab.TXT"}) << c.name;
        EXPECT_FALSE(QFileInfo::exists(programFolder() + "/log.txt")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(programFolder() + "/errors.txt")) << c.name;
    }
    // A folder below one that may not be searched (root may search any folder).
    if (::geteuid() != 0) {
        const QString closed = makeDir("closed");
        const QString inner = makeDir("closed/inner");
        writeFile("closed/inner/ab.TXT");
        ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0), 0);
        const Outcome run = runIn({"/p", inner, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
        ::chmod(QFile::encodeName(closed).constData(), 0755);
        EXPECT_EQ(run.status, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("cannot be looked at: Permission denied")) << run.err.toStdString();
        EXPECT_EQ(QDir(inner).entryList(QDir::Files), QStringList{"ab.TXT"});
    }
}

// "/p DIR/a.txt" renames a.txt alone and a mistyped "/p DIR/Musik" is refused,
// but neither pattern outlives its run: the next "/p DIR" renames everything,
// and the settings keep the pattern the user stored.
TEST_F(CommandLineTest, APatternFromThePathLastsOneRun)
{
    storeUpperCase();
    platform::SettingsStore().setValue("txtPattern", "*.txt");
    const auto names = [](const QString& dir) {
        return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    };
    const struct {
        const char* last;
        int status;
        QByteArray err;    // a part of standard error
        QStringList after; // the names after that run
    } cases[] = {
        {"a.txt", 0, "", {"A.txt", "b.txt", "c.txt"}},
        {"Musik",
         2,
         "Vexor Renamer: the run was not started: the folder given with /p names nothing that exists: ",
         {"a.txt", "b.txt", "c.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        const QString dir = makeDir(QStringLiteral("case ") + c.last);
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            writeFile(QStringLiteral("case ") + c.last + "/" + name);
        const Outcome run = runIn({"/p", dir + "/" + c.last, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
        EXPECT_EQ(names(dir), c.after);
        EXPECT_EQ(platform::SettingsStore().value("txtPattern"), "*.txt");
        const Outcome whole = runIn({"/p", dir, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
        EXPECT_EQ(whole.status, 0) << whole.err.toStdString();
        EXPECT_EQ(names(dir), QStringList({"A.txt", "B.txt", "C.txt"}));
        EXPECT_EQ(platform::SettingsStore().value("txtPattern"), "*.txt");
    }
    // Beside folders only, the same: not a hint on the Files and Directories boxes.
    const QString folders = makeDir("folders");
    makeDir("folders/Music");
    const Outcome run = runIn({"/p", folders + "/Musik", "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
    EXPECT_EQ(run.status, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("names nothing that exists: " + QFile::encodeName(folders) + "/Musik."))
        << run.err.toStdString();
    EXPECT_EQ(names(folders), QStringList{"Music"});
}

// "/p ~/musik" for the folder Musik runs inside Musik, whichever of Files and
// Directories is ticked, and never renames Musik itself; "/p DIR/A.TXT" for
// a.txt renames that file alone; a name that two entries match in another
// letter case is refused with both named.
TEST_F(CommandLineTest, ALastLevelInAnotherLetterCaseIsTheEntryItMatches)
{
    const auto names = [](const QString& dir) {
        return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    };
    const struct {
        const char* name;
        const char* last;    // the last level given after the case's folder
        const char* chkDirs; // stored "Directories"
        int status;
        QByteArray err;      // standard error
        QStringList top;     // the case's folder after the run
        QStringList inMusik; // Musik after the run
    } cases[] = {
        {"files only", "musik", "0", 0, "", {"Musik", "b.txt", "c.txt"}, {"SONG.mp3", "inner"}},
        {"directories too", "musik", "1", 0, "", {"Musik", "b.txt", "c.txt"}, {"INNER", "SONG.mp3"}},
        {"a file", "B.TXT", "0", 0, "", {"B.txt", "Musik", "c.txt"}, {"inner", "song.MP3"}},
        {"two entries",
         "c.TXT",
         "0",
         2,
         "Vexor Renamer: the run was not started: the folder given with /p names no entry exactly but 2 in another "
         "letter case (\"C.txt\", \"c.txt\"): ",
         {"C.txt", "Musik", "b.txt", "c.txt"},
         {"inner", "song.MP3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = makeDir(QStringLiteral("case ") + c.name);
        const QString sub = QStringLiteral("case ") + c.name;
        makeDir(sub + "/Musik/inner");
        writeFile(sub + "/Musik/song.MP3");
        writeFile(sub + "/b.txt");
        writeFile(sub + "/c.txt");
        if (c.status != 0)
            writeFile(sub + "/C.txt");
        {
            platform::SettingsStore store;
            store.deleteSection();
            store.setValue("Case1", "1");
            store.setValue("Case2", "2");
            store.setValue("chkDirs", c.chkDirs);
        }
        const QString given = dir + "/" + c.last;
        const Outcome run = runIn({"/p", given, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_EQ(run.err.toStdString(),
                  c.err.isEmpty() ? std::string() : (c.err + QFile::encodeName(given) + ".\n").toStdString());
        EXPECT_EQ(names(dir), c.top);
        EXPECT_EQ(names(dir + "/Musik"), c.inMusik);
    }
}

// One start path given with /p: below the case's folder, or (relative) from
// it as the current directory; the folder stored after the run and the
// folder whose file it renamed, or (null) the reason of its refusal.
struct StartPathCase {
    const char* given;
    bool relative;
    const char* stored;
    const char* renamedIn;
    QByteArray why;
};

class StartPathTest : public CommandLineTest {
protected:
    // Runs each case in a folder of its own holding the same entries.
    void runCases(const std::vector<StartPathCase>& cases)
    {
        storeUpperCase();
        const auto tree = [](const QString& dir) {
            QStringList all;
            QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                all.append(it.next().mid(dir.size() + 1));
            all.sort();
            return all;
        };
        int i = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.given) + (c.relative ? " (relative)" : ""));
            const QString sub = QStringLiteral("case %1").arg(++i);
            const QString dir = makeDir(sub);
            for (const char* name :
                 {"/Musik/song.MP3", "/Band /tune.MP3", "/Band/other.MP3", "/b.txt", "/c.txt", "/C.txt"})
                writeFile(sub + name);
            for (const char* name : {"/Musik/inner", "/Twin", "/TWIN"})
                makeDir(sub + name);
            const QStringList before = tree(dir);
            platform::SettingsStore().setValue("txtPath", "");
            const QString base = c.relative ? QFileInfo(dir).canonicalFilePath() : dir;
            const QString given = c.relative ? QString::fromUtf8(c.given) : dir + "/" + c.given;
            const Outcome run = runIn(
                {"/p", given, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {}, c.relative ? base : QString());
            QStringList after = before;
            if (c.renamedIn) {
                EXPECT_EQ(run.status, 0) << run.err.toStdString();
                EXPECT_EQ(run.err.toStdString(), "");
                EXPECT_EQ(platform::SettingsStore().value("txtPath"), base + "/" + c.stored);
                const QString folder = QString::fromUtf8(c.renamedIn) + "/";
                for (const auto& [old, renamed] :
                     {std::pair{"song.MP3", "SONG.mp3"}, std::pair{"tune.MP3", "TUNE.mp3"}})
                    after.replaceInStrings(folder + old, folder + renamed);
                after.sort();
            } else {
                EXPECT_EQ(run.status, 2) << run.err.toStdString();
                EXPECT_EQ(run.err.toStdString(), ("Vexor Renamer: the run was not started: the folder given with /p " +
                                                  c.why + ": " + QFile::encodeName(given) + ".\n")
                                                     .toStdString());
            }
            EXPECT_EQ(tree(dir), after);
        }
    }
};

// Shell completion ends a folder's name in "/": "/p DIR/musik/", "DIR/musik//"
// and "DIR/musik/." run where "/p DIR/musik" runs, for the very name and for
// one in another letter case alike, and store the folder as it does; a
// trailing blank is a name. A text that asks for a folder where there is none
// is refused with what its last level does name.
TEST_F(StartPathTest, APathEndingInASlashOrDotRunsInTheFolderItNames)
{
    const QByteArray two = "names no entry exactly but 2 in another letter case ";
    runCases({
        {"musik/", false, "Musik/", "Musik", ""},
        {"musik//", false, "Musik/", "Musik", ""},
        {"musik/.", false, "Musik/", "Musik", ""},
        {"MUSIK//.//", false, "Musik/", "Musik", ""},
        {"Musik/", false, "Musik/", "Musik", ""},
        {"Musik//", false, "Musik/", "Musik", ""},
        {"Musik/.", false, "Musik/", "Musik", ""},
        {"musik/", true, "Musik/", "Musik", ""},
        {"musik//.", true, "Musik/", "Musik", ""},
        {"band /", false, "Band /", "Band ", ""},
        {"Band /.", false, "Band /", "Band ", ""},
        {"gone/", false, nullptr, nullptr, "names nothing that exists"},
        {"gone/.", true, nullptr, nullptr, "names nothing that exists"},
        {"b.txt/", false, nullptr, nullptr, "is not a folder"},
        {"b.txt/.", true, nullptr, nullptr, "is not a folder"},
        {"B.TXT//", false, nullptr, nullptr,
         "names no entry exactly and the one in another letter case (\"b.txt\") is not a folder"},
        {"twin/", false, nullptr, nullptr, two + "(\"TWIN\", \"Twin\")"},
        {"c.TXT/.", false, nullptr, nullptr, two + "(\"C.txt\", \"c.txt\")"},
    });
}

// A ".." level is the folder it names, and that folder is stored.
TEST_F(StartPathTest, APathWithADotDotLevelRunsInTheFolderItNames)
{
    runCases({
        {"Musik/inner/..", false, "Musik/", "Musik", ""},
        {"Musik/inner/../", false, "Musik/", "Musik", ""},
        {"Musik/inner/..", true, "Musik/", "Musik", ""},
        {"./Musik/./inner/../.", true, "Musik/", "Musik", ""},
        {"Musik/inner/../*.MP3", false, "Musik/", "Musik", ""},
    });
}

// A music folder holds Artist/Album folders only. The option that unticks
// "Subdirectories" at every start is on by default and holds for unattended
// runs too: the refusal says so, naming the option, instead of blaming the
// Files and Directories boxes.
TEST_F(CommandLineTest, AFolderOfSubfoldersOnlyNamesWhatLeftItsFilesOut)
{
    const QByteArray refused = "Vexor Renamer: the run was not started: ";
    const QByteArray noFiles = "the folder's top level holds no files to rename and \"Subdirectories\" is off";
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        int status;
        QByteArray err;
        const char* song; // the song's name after the run
    } cases[] = {
        {"the option at its default",
         {{"chkSub", "1"}},
         2,
         refused + noFiles +
             ": the option 'Uncheck \"Subdirectories\" at startup.' (options window) unticks it at every start, runs "
             "from the command line too.\n",
         "song.TXT"},
        {"Subdirectories stored off",
         {{"uncheckSubsdirsAtStartup", "0"}, {"chkSub", "0"}},
         2,
         refused + noFiles + ".\n",
         "song.TXT"},
        {"Subdirectories on", {{"uncheckSubsdirsAtStartup", "0"}, {"chkSub", "1"}}, 0, "", "SONG.txt"},
        {"Files and Directories unticked",
         {{"uncheckSubsdirsAtStartup", "0"}, {"chkSub", "1"}, {"chkFiles", "0"}},
         2,
         refused + "\"Files\" and \"Directories\" leave nothing to rename in this mode.\n",
         "song.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = makeDir(QStringLiteral("music ") + c.name);
        const QString album = makeDir(QStringLiteral("music ") + c.name + "/Artist/Album");
        writeFile(QStringLiteral("music ") + c.name + "/Artist/Album/song.TXT");
        {
            platform::SettingsStore store;
            store.deleteSection();
            store.setValue("Case1", "1");
            store.setValue("Case2", "2");
            for (const auto& [key, value] : c.keys)
                store.setValue(key, value);
        }
        const Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_EQ(run.err.toStdString(), c.err.toStdString());
        EXPECT_EQ(QDir(album).entryList(QDir::Files), QStringList{c.song});
    }
}

// A folder that may be listed but not entered (mode r--) shows its names, yet
// none of its entries can be looked at: the run is refused with the cause, not
// with the read's box. Root enters any folder, so as root the renamer runs as
// the user nobody (setpriv), with places of its own it can write to.
TEST_F(CommandLineTest, AFolderThatCannotBeEnteredIsARefusedRun)
{
    const QString dir = makeDir("listed only");
    writeFile("listed only/ab.TXT");
    QString program = renamer();
    QStringList args = {"/p", dir, "/e", "modecase", "/x"};
    std::function<void(QProcessEnvironment&)> adjust = [](QProcessEnvironment&) {};
    if (::geteuid() == 0) {
        const QString own = root() + "/nobody";
        for (const char* place : {"", "/config/Taborin", "/data", "/program", "/home", "/runtime"})
            ASSERT_TRUE(QDir().mkpath(own + place));
        {
            QSettings store(own + "/config/Taborin/Taborin.ini", QSettings::IniFormat);
            store.setValue("Vexor Renamer/Case1", "1");
            store.setValue("Vexor Renamer/Case2", "2");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(own + "/runtime").constData(), 0700), 0);
        ASSERT_NO_FATAL_FAILURE(runAsNobody(program, args, own,
                                            {"", "/config", "/config/Taborin", "/config/Taborin/Taborin.ini", "/data",
                                             "/program", "/home", "/runtime"}));
        if (program.isEmpty())
            GTEST_SKIP() << "running as root without setpriv";
        adjust = [own](QProcessEnvironment& env) {
            env.insert("XDG_CONFIG_HOME", own + "/config");
            env.insert("XDG_DATA_HOME", own + "/data");
            env.insert("VEXORREN_HOME", own + "/program");
            env.insert("HOME", own + "/home");
            env.insert("XDG_RUNTIME_DIR", own + "/runtime");
        };
    } else {
        storeUpperCase();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0444), 0);
    const Outcome run = runIn(args, adjust, QString(), program);
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    EXPECT_EQ(run.status, 2) << run.err.toStdString();
    const QByteArray line = "Vexor Renamer: the run was not started: the folder given with /p cannot be entered: "
                            "Permission denied: " +
                            QFile::encodeName(dir) + ".\n";
    EXPECT_EQ(run.err.count(line), 1) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("An error occured")) << run.err.toStdString();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"ab.TXT"});
}

// Where nobody can see the window (offscreen, minimal), an exit switch with no
// run to end closes the start at once, with status 2 and one line naming what
// is missing, instead of a window that waits for ever.
TEST_F(CommandLineTest, AnExitSwitchWithNoRunEndsWhereNobodySeesTheWindow)
{
    storeUpperCase();
    const QString dir = makeDir("unseen");
    writeFile("unseen/ab.TXT");
    const QByteArray missing = "Vexor Renamer: the run was not started: /x was given without /e and a mode word";
    const struct {
        QStringList args;
        QByteArray rest; // what follows the line's start
    } cases[] = {
        {{"/p", dir, "/x"}, ".\n"},
        {{"/p", dir, "/E", "modecase", "/x"}, " (\"/E\" is no switch: switches are written in lower case).\n"},
        {{"/p", dir, "/e modecase", "/x"}, " (\"/e modecase\" is one argument: /e and its mode word are two).\n"},
    };
    // Qt's own -platform argument chooses as the variable does, and is no
    // part of the command line, wherever it stands.
    const struct {
        const char* name;
        const char* variable; // QT_QPA_PLATFORM; null: unset, and no display
        QStringList before, after;
    } ways[] = {
        {"offscreen", "offscreen", {}, {}},
        {"minimal", "minimal", {}, {}},
        {"the argument first", nullptr, {"-platform", "offscreen"}, {}},
        {"the argument last", nullptr, {}, {"--platform", "offscreen"}},
    };
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.args.join(' ').toStdString());
            const Outcome run = runIn(way.before + c.args + way.after, [&way](QProcessEnvironment& env) {
                for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
                    env.remove(name);
                if (way.variable)
                    env.insert("QT_QPA_PLATFORM", way.variable);
            });
            EXPECT_EQ(run.status, 2) << run.err.toStdString();
            EXPECT_EQ(run.err.count(missing + c.rest), 1) << run.err.toStdString();
            EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"ab.TXT"});
        }
    }
}

// A path argument is bytes: one that is not UTF-8 is never decoded into a
// name that another folder has (U+FFFD), and the run is refused.
TEST_F(CommandLineTest, APathThatIsNotUtf8IsRefusedAndItsLookalikeIsLeftAlone)
{
    storeUpperCase();
    const QString dir = makeDir("bytes");
    const QString lookalike = makeDir(QStringLiteral("bytes/\uFFFD"));
    writeFile(QStringLiteral("bytes/\uFFFD/ab.TXT"));
    // The shell passes the byte 0xFF itself; a QString argument cannot hold it.
    const Outcome run = runIn(
        {"-c", "exec \"$0\" /p \"$1/$(printf '\\377')\" /e modecase /x", renamer(), dir}, [](QProcessEnvironment&) {},
        QString(), "/bin/sh");
    const QByteArray& err = run.err;
    EXPECT_EQ(run.status, 2) << err.toStdString();
    EXPECT_TRUE(err.contains("is not valid UTF-8: " + dir.toUtf8() + "/\\xFF")) << err.toStdString();
    EXPECT_EQ(QDir(lookalike).entryList(QDir::Files), QStringList{"ab.TXT"});
}

// An error line that errors.txt cannot take is on standard error, after one
// line that names the file and the cause; the run itself goes on. A FIFO is
// never opened, by the run nor by the test, so nothing waits on it.
TEST_F(CommandLineTest, AnErrorLineErrorsTxtCannotTakeIsOnStandardErrorWithTheCause)
{
    const QString dir = makeDir("errors");
    {
        platform::SettingsStore store;
        store.setValue("txtFind", "q");
        store.setValue("txtReplace", "z");
    }
    const QString errors = programFolder() + "/errors.txt";
    const QByteArray errorsNative = QFile::encodeName(errors);
    struct Case {
        const char* name;
        std::function<void()> block;
        const char* cause;
    };
    std::vector<Case> cases = {
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(errors)); }, "Is a directory"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(errorsNative.constData(), 0600), 0); }, "Not a regular file"},
    };
    // Root may write into any file.
    if (::geteuid() != 0)
        cases.push_back({"a read-only file",
                         [&] {
                             writeFileBytes(errors, "");
                             ASSERT_EQ(::chmod(errorsNative.constData(), 0444), 0);
                         },
                         "Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("errors/q.txt");
        QDir(programFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(programFolder() + "/replace.txt")); // the load's error line
        ASSERT_TRUE(QDir().mkpath(programFolder() + "/codecs.txt"));  // and a second one
        ASSERT_NO_FATAL_FAILURE(c.block());
        const Outcome run = runIn({"/p", dir, "/e", "modereplace", "/x"}, [](QProcessEnvironment&) {});
        const QString err = QString::fromUtf8(run.err);
        EXPECT_EQ(run.status, 1) << err.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"z.txt"});
        const QString cause = "Vexor Renamer: Cannot write to the error log " + errors + ": " + c.cause + "\n";
        EXPECT_EQ(err.count(cause), 1) << err.toStdString();
        for (const char* list : {"/replace.txt", "/codecs.txt"}) {
            const QString line =
                ") The configuration file " + programFolder() + list + " was not read (it is a folder)";
            EXPECT_EQ(err.count(line), 1) << list << "\n" << err.toStdString();
        }
        QFile::remove(dir + "/z.txt");
    }
}

// The working folder may be a link, but a run as root follows none that
// another user may change: it lists and renames nothing through it, names the
// link in errors.txt and does not start. Root's own link is followed.
TEST_F(CommandLineTest, AsRootAWorkingFolderReachedThroughAnotherUsersLinkIsNotListed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a run as root keeps away from other users' links";
    const QString target = makeDir("target");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0700), 0);
    const QString users = makeDir("users");
    ASSERT_EQ(::chown(QFile::encodeName(users).constData(), nobody, nobody), 0);
    {
        platform::SettingsStore store;
        store.setValue("txtFind", "s");
        store.setValue("txtReplace", "t");
    }
    const struct {
        const char* what;
        QString link;
        uid_t owner;
        int status;
    } cases[] = {
        {"root's link in root's folder", work() + "/mine", 0, 0},
        {"a link of another user's", users + "/theirs", nobody, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("target/s.txt");
        ASSERT_TRUE(QFile::link(target, c.link));
        ASSERT_EQ(::lchown(QFile::encodeName(c.link).constData(), c.owner, c.owner), 0);
        QFile::remove(programFolder() + "/errors.txt");
        const Outcome run = runIn({"/p", c.link, "/e", "modereplace", "/x"}, [](QProcessEnvironment&) {});
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        const QStringList errors = readLines(programFolder() + "/errors.txt");
        if (c.status == 0) {
            EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{"t.txt"});
            EXPECT_EQ(errors, QStringList());
            QFile::remove(target + "/t.txt");
            continue;
        }
        EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{"s.txt"});
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].endsWith("readDirectory: this folder could not be read (Permission denied: " + c.link +
                                       " is a symbolic link owned by user 65534 in a folder another user may change; "
                                       "a run as root does not follow it), its entries are not listed: " +
                                       c.link))
            << errors[0].toStdString();
    }
}

// A name that is not UTF-8 is never renamed; a run whose rule leaves it as it
// is says nothing of it in its log, one whose rule would change it warns.
TEST_F(CommandLineTest, ANameThatIsNotUtf8IsWarnedAboutOnlyWhereTheRuleWouldChangeIt)
{
    const QString dir = makeDir("bytes");
    writeFile("bytes/q.txt");
    const QByteArray bad = QFile::encodeName(dir) + "/bad\xff.txt";
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const auto removeBad = qScopeGuard([&] { ::unlink(bad.constData()); });
    const QString warning = "WARNING: Couldn't rename file <" + dir + "/bad\\xFF.txt> Name is not valid UTF-8...";
    const struct {
        const char* find;
        const char* replace;
        bool warned;
    } cases[] = {{"q", "z", false}, {"bad", "good", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.find);
        {
            platform::SettingsStore store;
            store.setValue("txtFind", c.find);
            store.setValue("txtReplace", c.replace);
        }
        QFile::remove(programFolder() + "/log.txt");
        const Outcome run = runIn({"/p", dir, "/e", "modereplace", "/x"}, [](QProcessEnvironment&) {});
        // The name's error-log line (one per run) makes the status 1 either way.
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_TRUE(platform::entryInfoNative(bad));
        EXPECT_EQ(QDir(dir).entryList(QDir::Files).contains("z.txt"), true);
        const QStringList log = readLines(programFolder() + "/log.txt");
        EXPECT_EQ(log.filter("Couldn't rename").size(), c.warned ? 1 : 0) << log.join('\n').toStdString();
        EXPECT_EQ(log.filter(warning).size(), c.warned ? 1 : 0) << log.join('\n').toStdString();
    }
}

namespace {

// Removes a tree that may reach past PATH_MAX, level by level through
// descriptors, as no full path of its deepest levels can be used.
void removeDeepTree(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0) {
        if (DIR* d = ::fdopendir(fd)) {
            std::vector<std::string> names;
            while (const dirent* e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.emplace_back(e->d_name);
            for (const std::string& n : names)
                if (::unlinkat(::dirfd(d), n.c_str(), 0) != 0)
                    removeDeepTree(::dirfd(d), n.c_str());
            ::closedir(d);
        } else {
            ::close(fd);
        }
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

} // namespace

// Every error line the process writes makes the status at least 1: the
// load's, and a part of the tree that could not be read (never left out silently).
TEST_F(CommandLineTest, ErrorLinesMakeTheStatusAtLeastOne)
{
    storeUpperCase();
    const QString dir = makeDir("status");
    writeFile("status/ab.TXT");
    QDir().mkpath(programFolder() + "/filetypes.txt"); // a folder where a list belongs
    Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"});
    EXPECT_TRUE(readText(programFolder() + "/errors.txt").contains("/filetypes.txt was not read (it is a folder)"));
    QDir(programFolder() + "/filetypes.txt").removeRecursively();
    QFile::remove(programFolder() + "/errors.txt");

    // A subfolder whose path is longer than a path may be.
    platform::SettingsStore().setValue("chkSub", "1");
    platform::SettingsStore().setValue("uncheckSubsdirsAtStartup", "0");
    const QString deep = makeDir("deep");
    writeFile("deep/cd.TXT");
    const std::string level(200, 'd');
    int fd = ::open(QFile::encodeName(deep).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(::mkdirat(fd, level.c_str(), 0755), 0);
        const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    ::close(fd);
    run = runIn({"/p", deep, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_EQ(QDir(deep).entryList(QDir::Files), QStringList{"CD.txt"});
    const QStringList errors = readLines(programFolder() + "/errors.txt");
    EXPECT_EQ(errors.filter("this folder could not be read (File name too long)").size(), 1)
        << errors.join('\n').toStdString();
    removeDeepTree(AT_FDCWD, QFile::encodeName(deep + "/" + QString::fromStdString(level)).constData());
}

// A hand-edited value that cannot be read is told alike on a first run (which
// writes the missing lists) and on a later one, whether the load reads it
// before the command line or after it: one line, status 1, and the run still
// renames.
TEST_F(CommandLineTest, AValueTheLoadCannotReadGivesTheSameLineAndStatusOnEveryRun)
{
    const struct {
        const char* key;
        const char* text;
        const char* line;
    } cases[] = {
        {"Main_Width", "abc", "Error 13 (Type mismatch) Error loading settings!"},
        {"Execute_Top", "99999", "Error 6 (Overflow) Error loading settings!"},
        {"startupInLastDir", "abc", "Error 13 (Type mismatch) Error loading settings!"},
        {"thumbsWidth", "abc", "Error 13 (Type mismatch) Error loading settings!"},
    };
    const QString dir = makeDir("songs");
    const QStringList lists = {"filetypes.txt", "codecs.txt", "waveformats.txt"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        for (const QString& list : lists)
            QFile::remove(programFolder() + "/" + list);
        QStringList told;
        for (const char* which : {"first run", "later run"}) {
            SCOPED_TRACE(which);
            QFile::remove(programFolder() + "/errors.txt");
            QFile::remove(dir + "/AB.txt");
            writeFile("songs/ab.TXT");
            {
                platform::SettingsStore store;
                store.deleteSection();
                store.setValue("Case1", "1");
                store.setValue("Case2", "2");
                store.setValue(c.key, c.text);
            }
            const Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
            EXPECT_EQ(run.status, 1) << run.err.toStdString();
            EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"});
            for (const QString& list : lists)
                EXPECT_TRUE(QFileInfo::exists(programFolder() + "/" + list)) << list.toStdString();
            const QStringList errors = readLines(programFolder() + "/errors.txt");
            EXPECT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
            if (errors.isEmpty())
                continue;
            EXPECT_TRUE(errors[0].endsWith(QStringLiteral(") ") + c.line)) << errors[0].toStdString();
            told.append(errors[0].section(QStringLiteral(") "), 1)); // without the time stamp
        }
        if (told.size() == 2) {
            EXPECT_EQ(told[0], told[1]);
        }
    }
}

// The exit status says how an unattended run went, and every box it met is on
// standard error, answered with its default button.
TEST_F(CommandLineTest, ExitStatusAndBoxesOfUnattendedRuns)
{
    auto run = [&](const QStringList& args, const QString& programDir, QByteArray* err) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", root() + "/config");
        env.insert("XDG_DATA_HOME", root() + "/data");
        env.insert("VEXORREN_HOME", programDir);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/vexorren", args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            return -1;
        }
        *err = p.readAllStandardError();
        return p.exitCode();
    };
    const QString dir = makeDir("odd");
    writeFile("odd/a b.txt");
    const QByteArray bad = QFile::encodeName(dir) + "/bad\xff.txt";
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        platform::SettingsStore store;
        store.setValue("txtFind", "a");
        store.setValue("txtReplace", "x");
    }
    QByteArray err;
    // A name that is not UTF-8 is listed, never renamed, and reported: status 1.
    EXPECT_EQ(run({"/p", dir, "/e", "modereplace", "/x"}, programFolder(), &err), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("Vexor Renamer: There were errors during execution!")) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir + "/x b.txt"));
    const QStringList errors = readLines(programFolder() + "/errors.txt");
    // One line for the whole unattended run, however often the name is read.
    EXPECT_EQ(errors.filter("not valid UTF-8").size(), 1) << errors.join("\n").toStdString();
    // The next unattended run reports it again, once, and fails again.
    EXPECT_EQ(run({"/p", dir, "/e", "modereplace", "/x"}, programFolder(), &err), 1) << err.toStdString();
    EXPECT_EQ(readLines(programFolder() + "/errors.txt").filter("not valid UTF-8").size(), 2);
    ::unlink(bad.constData());

    // Nothing to fail: status 0.
    EXPECT_EQ(run({"/p", dir, "/e", "modereplace", "/x"}, programFolder(), &err), 0) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir + "/x b.txt")); // no "a" left

    // No log.txt can be written: nothing changes, status 2, the box names the file.
    writeFile("odd/a2.txt");
    const QString regular = writeFile("plain", "x");
    EXPECT_EQ(run({"/p", dir, "/e", "modereplace", "/x"}, regular + "/program", &err), 2) << err.toStdString();
    EXPECT_TRUE(err.contains(regular.toUtf8() + "/program/log.txt")) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir + "/a2.txt"));

    // A settings store that cannot be read: the run does not start on defaults.
    const QString storeFile = platform::SettingsStore().fileName();
    QFile::remove(storeFile);
    QDir().mkpath(storeFile);
    EXPECT_EQ(run({"/p", dir, "/e", "modecase", "/x"}, programFolder(), &err), 2) << err.toStdString();
    EXPECT_TRUE(err.contains("Error loading settings!")) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir + "/a2.txt"));
    EXPECT_TRUE(readText(programFolder() + "/errors.txt").contains("Error loading settings!"));
}

// The text boxes hold a stored text of any length: one of 40,000 characters,
// past what a line edit holds unless told otherwise, is loaded into its box,
// used by the run and saved back whole, not cut short without a word.
TEST_F(CommandLineTest, StoredTextsOfAnyLengthComeBackWhole)
{
    const auto longText = [](const char* head) {
        QString t = QString::fromLatin1(head);
        for (int i = 0; t.size() < 39990; ++i)
            t += QString::number(i) + QStringLiteral(" \u00e4");
        return t.left(39990) + QStringLiteral("0123456789");
    };
    std::vector<std::pair<QString, QString>> texts;
    for (const char* key :
         {"txtFind", "txtReplace", "txtAdd", "txtEnumFormat", "txtFormat", "txtFormatParts", "txtMp3Format"})
        texts.emplace_back(QString::fromLatin1(key), longText(key));
    // A pattern that matches the files to rename.
    texts.emplace_back("txtPattern", QString(39996, u'*') + ".TXT");
    for (const auto& [key, text] : texts)
        ASSERT_EQ(text.size(), 40000) << key.toStdString();
    // The Find text names no file, the Format text makes names too long to
    // take (the items fail): both runs change nothing on disk.
    const std::pair<const char*, int> runs[] = {{"modereplace", 0}, {"modeformat", 1}};
    for (const auto& [word, status] : runs) {
        SCOPED_TRACE(word);
        const QString dir = makeDir(word);
        writeFile(QString::fromLatin1(word) + "/ab.TXT");
        writeFile(QString::fromLatin1(word) + "/cd.txt");
        {
            platform::SettingsStore store;
            store.deleteSection();
            for (const auto& [key, text] : texts)
                store.setValue(key, text);
        }
        const Outcome run = runIn({"/p", dir, "/e", word, "/x"}, [](QProcessEnvironment&) {});
        EXPECT_EQ(run.status, status) << run.err.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), QStringList({"ab.TXT", "cd.txt"}));
        const platform::SettingsStore store;
        for (const auto& [key, text] : texts) {
            const QString stored = store.value(key);
            EXPECT_EQ(stored.size(), text.size()) << key.toStdString();
            EXPECT_TRUE(stored == text) << key.toStdString();
        }
    }
}

// A stored number longer than its box lets one type comes in whole and meets
// the box's upper test as it loads: the run numbers and pads by the corrected
// value, and the save writes that back, never the number cut to the box's
// length (which would start at 100000000 or pad to 15 digits). The positions
// and the crop count have no upper test: they stay as stored, at any size, and
// act on nothing past the name's end, while a count past it crops to the end.
// A number after a blank is read as the gate reads it, and a start or step
// written with a point is the whole number it stands for.
TEST_F(CommandLineTest, StoredNumbersRunAsTheirBoxesReadThemAndSaveTheirCorrectedValue)
{
    struct Run {
        const char* mode;
        const char* file; // several split by "|"
        std::vector<std::pair<const char*, const char*>> keys;
        QStringList expected;
        std::vector<std::pair<const char*, const char*>> saved;
    };
    const Run runs[] = {
        {"modeenum",
         "a.txt",
         {{"txtEnumFormat", "<ENUM>-<NAME>"},
          {"chkEnumAutoZeros", "0"},
          {"txtEnumZeros", "2"},
          {"txtEnumStart", "1000000000"},
          {"txtEnumStep", "1000000"}},
         {"999999999-a"},
         {{"txtEnumStart", "999999999"}, {"txtEnumStep", "999999"}, {"txtEnumZeros", "2"}}},
        {"modeenum",
         "b.txt",
         {{"txtEnumFormat", "<ENUM>"}, {"chkEnumAutoZeros", "0"}, {"txtEnumZeros", "045"}, {"txtEnumStart", "7"}},
         {QString(31, u'0') + "7"},
         {{"txtEnumZeros", "32"}, {"txtEnumStart", "7"}}},
        {"modenormalize",
         "track 7.mp3",
         {{"txtNormalize", "150"}},
         {"track " + QString(98, u'0') + "7.mp3"},
         {{"txtNormalize", "99"}}},
        // A position past the name's end adds nothing.
        {"modeadd", "name.txt", {{"txtAdd", "+"}, {"txtAddPos", "1234"}}, {"name.txt"}, {{"txtAddPos", "1234"}}},
        {"modecrop",
         "12name.txt",
         {{"txtCropNumber", "2000"}, {"txtCropPos", "1000"}},
         {"12name.txt"},
         {{"txtCropNumber", "2000"}, {"txtCropPos", "1000"}}},
        {"modecrop",
         "12name.txt",
         {{"txtCropNumber", "5000"}, {"txtCropPos", "0"}},
         {"txt"}, // the whole name and its dot
         {{"txtCropNumber", "5000"}, {"txtCropPos", "0"}}},
        {"modecrop",
         "abcdef.txt",
         {{"txtCropNumber", "32768"}, {"txtCropPos", "1"}},
         {"a.txt"},
         {{"txtCropNumber", "32768"}, {"txtCropPos", "1"}}},
        {"modecrop",
         "abcdef.txt",
         {{"txtCropNumber", "99999999999999999999999999"}, {"txtCropPos", "2"}},
         {"ab.txt"},
         {{"txtCropNumber", "99999999999999999999999999"}}},
        {"modecrop",
         "abcdef.txt",
         {{"txtCropNumber", " 5"}, {"txtCropPos", "0"}},
         {"f.txt"},
         {{"txtCropNumber", " 5"}}},
        {"modecrop", "abcdef.txt", {{"txtCropNumber", "\t5"}, {"txtCropPos", "0"}}, {"f.txt"}, {}},
        {"modeadd",
         "abcdef.txt",
         {{"txtAdd", "+"}, {"txtAddPos", "100000"}},
         {"abcdef.txt"},
         {{"txtAddPos", "100000"}}},
        {"modeenum",
         "a.txt|b.txt",
         {{"txtEnumStart", "1.0"}, {"txtEnumStep", "2."}},
         {"1_a.txt", "3_b.txt"},
         {{"txtEnumStart", "1.0"}, {"txtEnumStep", "2."}}},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(std::string(r.mode) + " " + r.file);
        const QString dir = makeDir(QString::fromLatin1(r.mode) + "-" + QString::number(&r - runs));
        for (const QString& file : QString::fromLatin1(r.file).split(u'|'))
            writeFile(QFileInfo(dir).fileName() + "/" + file);
        {
            platform::SettingsStore store;
            store.deleteSection();
            for (const auto& [key, value] : r.keys)
                store.setValue(key, value);
        }
        const Outcome run = runIn({"/p", dir, "/e", r.mode, "/x"}, [](QProcessEnvironment&) {});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), r.expected);
        const platform::SettingsStore store;
        for (const auto& [key, value] : r.saved)
            EXPECT_EQ(store.value(key), QString::fromLatin1(value)) << key;
    }
}

// The folder actions an exit writes run the renamer on a folder whose name
// has a blank; once the option is off, the next exit removes it.
TEST_F(CommandLineTest, ExitWritesTheFileManagerEntryWhoseCommandOpensAFolder)
{
    const QString entry = root() + "/data/file-manager/actions/vexorren.desktop";
    const QString first = makeDir("first");
    // An empty folder: the run is refused (status 2), the exit saves all the same.
    EXPECT_EQ(runRenamer({"/p", first, "/e", "modereplace", "/x"}), 2);
    ASSERT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(QFileInfo::exists(root() + "/data/kio/servicemenus/vexorren.desktop"));
    EXPECT_TRUE(readText(root() + "/config/Thunar/uca.xml").contains("Start Vexor Renamer..."));

    const QString folder = makeDir("my folder");
    writeFile("my folder/hello world.TXT");
    {
        platform::SettingsStore store;
        store.setValue("Case1", "1");
        store.setValue("Case2", "2");
    }
    QStringList args = desktopExecArguments(desktopExecValue(readText(entry)), folder);
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(QFileInfo(args[0]).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationDirPath() + "/vexorren").canonicalFilePath());
    EXPECT_EQ(args.mid(1), QStringList({"/p", folder}));
    EXPECT_EQ(runRenamer(args.mid(1) + QStringList({"/e", "modecase", "/x"})), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"HELLO WORLD.txt"}));

    platform::SettingsStore().setValue("shellShowVexor", "0");
    EXPECT_EQ(runRenamer({"/p", first, "/e", "modereplace", "/x"}), 2);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(QFileInfo::exists(root() + "/config/Thunar/uca.xml"));
}

// A folder named with double quotes, a trailing blank or "*" is the folder the
// run works in; its neighbour that the cleaned text would name is left alone.
TEST_F(CommandLineTest, APathArgumentRenamesOnlyTheFolderItNames)
{
    storeUpperCase();
    struct Case {
        const char* named;
        const char* neighbour; // beside it; empty: the parent itself
    };
    const Case cases[] = {{"\"photos\"", "photos"}, {"trail ", "trail"}, {"\"*\"", ""}};
    int i = 0;
    for (const Case& c : cases) {
        const QString parent = makeDir(QStringLiteral("case%1").arg(++i));
        const QString named = makeDir(QStringLiteral("case%1/").arg(i) + c.named);
        const QString neighbour = *c.neighbour ? makeDir(QStringLiteral("case%1/").arg(i) + c.neighbour) : parent;
        writeFile(named.mid(work().size() + 1) + "/ab.TXT");
        writeFile(neighbour.mid(work().size() + 1) + "/ab.TXT");
        EXPECT_EQ(runRenamer({"/p", named, "/e", "modecase", "/x"}), 0) << c.named;
        EXPECT_EQ(QDir(named).entryList(QDir::Files), QStringList{"AB.txt"}) << c.named;
        EXPECT_EQ(QDir(neighbour).entryList(QDir::Files), QStringList{"ab.TXT"}) << c.named;
        EXPECT_EQ(platform::SettingsStore().value("txtPath"), named + "/") << c.named;
    }
}

// A run in a folder given through a ".." level renames the level before it
// and still finds its folder: it ends well and stores the folder it named.
TEST_F(CommandLineTest, ARunInAFolderGivenThroughDotDotRenamesTheLevelBeforeIt)
{
    storeUpperCase();
    {
        platform::SettingsStore store;
        store.setValue("chkDirs", "1");
        store.setValue("chkSub", "1");
        store.setValue("uncheckSubsdirsAtStartup", "0");
    }
    writeFile("inbox/sub/mail.TXT");
    const Outcome run = runIn({"/p", work() + "/inbox/..", "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.toStdString(), "");
    EXPECT_TRUE(QFileInfo::exists(work() + "/INBOX/SUB/MAIL.txt"));
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "/errors.txt"))
        << readText(programFolder() + "/errors.txt").toStdString();
    EXPECT_EQ(platform::SettingsStore().value("txtPath"), work() + "/");
}

// A relative path is the folder below the current directory, and the stored
// path and the log lines name it absolutely.
TEST_F(CommandLineTest, ARelativePathIsStoredAndLoggedAbsolute)
{
    storeUpperCase();
    makeDir("here/sub");
    writeFile("here/sub/ab.TXT");
    const QString here = QFileInfo(work() + "/here").canonicalFilePath();
    const Outcome run = runIn(
        {"/p", "sub", "/e", "modecase", "/x"}, [](QProcessEnvironment&) {}, here);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(here + "/sub/AB.txt"));
    EXPECT_EQ(platform::SettingsStore().value("txtPath"), here + "/sub/");
    const QStringList log = readLines(programFolder() + "/log.txt");
    ASSERT_FALSE(log.filter("AB.txt").isEmpty()) << log.join("\n").toStdString();
    for (const QString& line : log.filter("ab.TXT"))
        EXPECT_TRUE(line.contains(here + "/sub/ab.TXT")) << line.toStdString();
}

// From cron or ssh there is no display: an unattended run runs offscreen, a
// start that needs a window says why it cannot, in these two lines alone, and
// ends with status 2.
TEST_F(CommandLineTest, WithoutADisplayOnlyAnUnattendedRunStarts)
{
    storeUpperCase();
    const QString dir = makeDir("headless");
    writeFile("headless/ab.TXT");
    const auto noDisplay = [](QProcessEnvironment& env) {
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("XDG_SESSION_TYPE");
    };
    for (const QStringList& args :
         {QStringList{"/p", dir}, QStringList{"/p", dir, "/e", "modecase"}, QStringList{"/p", dir, "/x"},
          // Qt's start list is xcb, which takes "-platform" as the title.
          QStringList{"-title", "-platform", "minimalegl", "/p", dir}}) {
        const Outcome run = runIn(args, noDisplay);
        EXPECT_EQ(run.status, 2) << args.join(' ').toStdString();
        EXPECT_EQ(run.err.toStdString(), "Vexor Renamer: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                                         "Start it from a desktop session, or run it unattended with /e and /x.\n");
        EXPECT_TRUE(QFileInfo::exists(dir + "/ab.TXT"));
    }
    for (const QStringList& before : {QStringList{}, QStringList{"-title", "-platform", "minimalegl"}}) {
        SCOPED_TRACE(before.join(' ').toStdString());
        writeFile("headless/ab.TXT");
        const Outcome run = runIn(before + QStringList{"/p", dir, "/e", "modecase", "/x"}, noDisplay);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"});
        QFile::remove(dir + "/AB.txt");
    }
}

// A display that is named (by QT_QPA_PLATFORM, or by Qt's own -platform
// argument, as Qt reads either) but cannot be opened (its server gone, a
// plugin that is not installed or that cannot open, as minimalegl without
// EGL), where Qt alone aborts: an unattended run goes on offscreen, a
// start that needs a window says what it tried and ends with 2.
TEST_F(CommandLineTest, ADeadDisplayIsNoDisplay)
{
    storeUpperCase();
    const QString x = deadXDisplay();
    // No compositor's socket in an empty runtime folder.
    const QString runtime = makeDir("runtime");
    ASSERT_TRUE(
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    struct DeadCase {
        QString name;
        std::vector<std::pair<QString, QString>> env;
        QString tried;
        QStringList before = {}, after = {}; // arguments around the command line
    };
    const std::vector<DeadCase> cases = {
        {"x", {{"DISPLAY", x}}, "(tried xcb on DISPLAY=" + x + ")"},
        {"wayland",
         {{"WAYLAND_DISPLAY", "wayland-97"}, {"XDG_RUNTIME_DIR", runtime}},
         "(tried wayland on WAYLAND_DISPLAY=wayland-97, xcb without DISPLAY)"},
        {"plugin",
         {{"QT_QPA_PLATFORM", "nosuchplugin"}, {"DISPLAY", x}},
         "(tried nosuchplugin, as QT_QPA_PLATFORM names)"},
        // Plugins that abort from within where they cannot open: minimalegl
        // without EGL. (Not linuxfb: as root it writes to the console,
        // /dev/tty0, even where its framebuffer is missing.)
        {"egl", {{"QT_QPA_PLATFORM", "MinimalEGL"}}, "(tried MinimalEGL, as QT_QPA_PLATFORM names)"},
        {"egl then x",
         {{"QT_QPA_PLATFORM", "MinimalEGL;xcb"}, {"DISPLAY", x}},
         "(tried MinimalEGL, xcb on DISPLAY=" + x + ", as QT_QPA_PLATFORM names)"},
        // Qt's reading of the name: the first part that is not empty.
        {"egl after a colon", {{"QT_QPA_PLATFORM", ":minimalegl"}}, "(tried :minimalegl, as QT_QPA_PLATFORM names)"},
        // Qt's own argument, which wins over the variable.
        {"egl as the argument first",
         {{"QT_QPA_PLATFORM", "offscreen"}},
         "(tried minimalegl, as the -platform argument names)",
         {"-platform", "minimalegl"}},
        {"egl as the argument last",
         {{"DISPLAY", x}},
         "(tried :minimalegl, as the -platform argument names)",
         {},
         {"--platform", ";:minimalegl"}},
        // On a list that starts with xcb, Qt takes the argument after
        // -geometry, -title or -icon as their value: no -platform there.
        {"x with egl as a title's value",
         {{"DISPLAY", x}},
         "(tried xcb on DISPLAY=" + x + ")",
         {"-title", "-platform", "minimalegl"}},
        {"x named with egl as a geometry's value last",
         {{"QT_QPA_PLATFORM", "xcb"}},
         "(tried xcb without DISPLAY, as QT_QPA_PLATFORM names)",
         {},
         {"-geometry", "-platform", "minimalegl"}},
        {"x then egl with egl as an icon's value",
         {{"QT_QPA_PLATFORM", "xcb;MinimalEGL"}, {"DISPLAY", x}},
         "(tried xcb on DISPLAY=" + x + ", MinimalEGL, as QT_QPA_PLATFORM names)",
         {"--icon", "-platform", "minimalegl"}},
        {"x then egl as the argument with egl as a title's value",
         {{"DISPLAY", x}},
         "(tried xcb on DISPLAY=" + x + ", minimalegl, as the -platform argument names)",
         {"-platform", "xcb;minimalegl", "--title", "-platform", "minimalegl"}},
    };
    for (const DeadCase& c : cases) {
        const auto dead = [&c](QProcessEnvironment& env) {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
                env.remove(name);
            for (const auto& [name, value] : c.env)
                env.insert(name, value);
        };
        const QString dir = makeDir(c.name);
        writeFile(c.name + "/ab.TXT");
        const Outcome window = runIn(c.before + QStringList{"/p", dir} + c.after, dead);
        EXPECT_EQ(window.status, 2) << c.name.toStdString() << ": " << window.err.toStdString();
        EXPECT_TRUE(window.err.contains("Vexor Renamer: no display could be opened " + c.tried.toUtf8()))
            << window.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(dir + "/ab.TXT"));
        const Outcome run = runIn(c.before + QStringList{"/p", dir, "/e", "modecase", "/x"} + c.after, dead);
        EXPECT_EQ(run.status, 0) << c.name.toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"}) << c.name.toStdString();
    }
}

// A platform whose trial never answers (eglfs reading its configuration from
// a FIFO nobody writes to) is given up on: each start ends by itself, as where
// the platform cannot open, and the child it was tried in could leave no core
// of any kind.
TEST_F(CommandLineTest, APlatformWhoseTrialNeverAnswersIsGivenUpOn)
{
    storeUpperCase();
    const QString dir = makeDir("held");
    writeFile("held/ab.TXT");
    const QString fifo = root() + "/kms.json";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcessEnvironment env = programEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(name);
    env.insert("QT_QPA_PLATFORM", "eglfs");
    env.insert("QT_QPA_EGLFS_KMS_CONFIG", fifo);
    const QByteArray why = "no display could be opened (tried eglfs, as QT_QPA_PLATFORM names)";
    struct Start {
        QString program;
        QStringList args;
        int status;
        QByteArray err;
    };
    // All at once: each waits out the same limit.
    const std::vector<Start> starts = {
        {renamer(), {"/p", dir, "/e", "modecase", "/x"}, 0, ""},
        {renamer(),
         {"/p", dir},
         2,
         "Vexor Renamer: " + why + ".\nStart it from a desktop session, or run it unattended with /e and /x.\n"},
        {QCoreApplication::applicationDirPath() + "/purgix", {}, 2, "purgix: " + why + "; nothing was removed.\n"},
    };
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const Start& start : starts) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProcessEnvironment(env);
        processes.back()->start(start.program, start.args);
        ASSERT_TRUE(processes.back()->waitForStarted());
    }
    // While the unattended run waits, its child: no core file, and (seen
    // only where the tests do not run as root) not dumpable, so no handler
    // the system pipes cores to gets one either.
    const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(processes.front()->processId());
    QString child;
    while (child.isEmpty() && !processes.front()->waitForFinished(50))
        child = readText(children).section(' ', 0, 0);
    if (child.isEmpty()) {
        ADD_FAILURE() << "no trial was seen";
    } else {
        // The child sets its limit just after the fork, so it may be seen first with the parent's.
        const QRegularExpression noCore("Max core file size +0 +0 ");
        bool limited = false;
        for (;;) {
            const QString limits = readText("/proc/" + child + "/limits");
            limited = limits.contains(noCore);
            if (limited || limits.isEmpty() || processes.front()->waitForFinished(20))
                break;
        }
        EXPECT_TRUE(limited);
        struct stat st {};
        if (::geteuid() != 0 && ::stat(QFile::encodeName("/proc/" + child).constData(), &st) == 0) {
            EXPECT_EQ(st.st_uid, 0u) << "the kernel shows a process that may not dump as root's";
        }
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(starts[i].args.join(' ').toStdString());
        QProcess& p = *processes[i];
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the start did not end";
            continue;
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), starts[i].status);
        EXPECT_EQ(p.readAllStandardError().toStdString(), starts[i].err.toStdString());
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"});
}

// From cron (no display, no session: nothing but PATH, HOME and our places),
// on a display that has gone, or on a platform without one that the user
// chose, a run that goes well prints nothing: cron mails every line. Qt's
// lines about the platform it could not open, the runtime folder it made up
// and the size hints stay out; any other warning of Qt's still shows.
TEST_F(CommandLineTest, AGoodRunWithoutADisplayPrintsNothing)
{
    storeUpperCase();
    const QString x = deadXDisplay();
    // After sudo or su from a desktop, XDG_RUNTIME_DIR still names the
    // desktop user's folder: owned by someone else, or open to others.
    QString othersRuntime = QStringLiteral("/");
    if (::geteuid() == 0) {
        othersRuntime = makeDir("others-runtime");
        EXPECT_EQ(::chown(QFile::encodeName(othersRuntime).constData(), 65534, 65534), 0);
    }
    const QString openRuntime = makeDir("open-runtime");
    QFile::setPermissions(openRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    struct QuietCase {
        QString name;
        std::vector<std::pair<QString, QString>> env; // on top of the cron environment
        QByteArray err;                               // all of standard error
    };
    const std::vector<QuietCase> cases = {
        {"cron", {}, {}},
        {"dead display", {{"DISPLAY", x}}, {}},
        {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, {}},
        {"minimal", {{"QT_QPA_PLATFORM", "minimal"}}, {}},
        {"an EGL that is not there", {{"QT_QPA_PLATFORM", "minimalegl"}}, {}},
        {"after sudo", {{"XDG_RUNTIME_DIR", othersRuntime}}, {}},
        {"after su", {{"XDG_RUNTIME_DIR", openRuntime}, {"QT_QPA_PLATFORM", "minimal"}}, {}},
        {"another warning",
         {{"DISPLAY", x}, {"QT_SCALE_FACTOR_ROUNDING_POLICY", "bogus"}},
         "Unknown scale factor rounding policy: bogus."},
    };
    const QString path = qEnvironmentVariable("PATH");
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString dir = makeDir(c.name);
        writeFile(c.name + "/ab.TXT");
        const auto cron = [&](QProcessEnvironment& env) {
            env.clear();
            env.insert("PATH", path);
            env.insert("HOME", root() + "/home");
            env.insert("XDG_CONFIG_HOME", root() + "/config");
            env.insert("VEXORREN_HOME", programFolder());
            for (const auto& [name, value] : c.env)
                env.insert(name, value);
        };
        const Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, cron);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"});
        if (c.err.isEmpty()) {
            EXPECT_EQ(run.err.toStdString(), "");
        } else {
            EXPECT_TRUE(run.err.startsWith(c.err)) << run.err.toStdString();
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "/errors.txt"));
}

// From cron (no runtime folder, and a $TMPDIR that names nothing), started in
// "/": Qt makes no runtime folder of its own, neither at the root of the file
// system, where no other user could then make theirs, nor beside $TMPDIR, and
// a run that goes well prints nothing. Where the tests run as root, the user
// nobody runs too: Qt could make no folder in "/" for them and would say so.
TEST_F(CommandLineTest, ARunWithoutARuntimeFolderMakesNoneOfQts)
{
    const auto runtimeFolders = [](const QString& where) {
        return QDir(where).entryList({QStringLiteral("runtime-*")},
                                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList atRoot = runtimeFolders("/");
    // Each run with places of its own, and a file to rename.
    const auto places = [this](const QString& own) {
        for (const char* place : {"/config/Taborin", "/data", "/program", "/home", "/music"})
            QDir().mkpath(own + place);
        QSettings store(own + "/config/Taborin/Taborin.ini", QSettings::IniFormat);
        store.setValue("Vexor Renamer/Case1", "1");
        store.setValue("Vexor Renamer/Case2", "2");
        store.sync();
        writeFileBytes(own + "/music/ab.TXT", "");
    };
    struct Run {
        QString name, own, program;
        QStringList args;
    };
    std::vector<Run> runs;
    const QString mine = root() + "/mine";
    places(mine);
    runs.push_back({"as this user", mine, renamer(), {"/p", mine + "/music", "/e", "modecase", "/x"}});
    if (::geteuid() == 0) {
        const QString theirs = root() + "/nobody";
        places(theirs);
        Run nobodyRun{"as nobody", theirs, {}, {"/p", theirs + "/music", "/e", "modecase", "/x"}};
        ASSERT_NO_FATAL_FAILURE(runAsNobody(nobodyRun.program, nobodyRun.args, theirs,
                                            {"", "/config", "/config/Taborin", "/config/Taborin/Taborin.ini", "/data",
                                             "/program", "/home", "/music", "/music/ab.TXT"}));
        if (!nobodyRun.program.isEmpty())
            runs.push_back(nobodyRun);
    }
    const QString path = qEnvironmentVariable("PATH");
    const QString missing = root() + "/missing";
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name.toStdString());
        const auto cron = [&](QProcessEnvironment& env) {
            env.clear();
            env.insert("PATH", path);
            env.insert("HOME", r.own + "/home");
            env.insert("XDG_CONFIG_HOME", r.own + "/config");
            env.insert("XDG_DATA_HOME", r.own + "/data");
            env.insert("VEXORREN_HOME", r.own + "/program");
            env.insert("TMPDIR", missing);
        };
        const Outcome run = runIn(r.args, cron, QStringLiteral("/"), r.program);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.err.toStdString(), "");
        EXPECT_EQ(QDir(r.own + "/music").entryList(QDir::Files), QStringList{"AB.txt"});
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_EQ(runtimeFolders(root()), QStringList());
        const QStringList made = runtimeFolders("/");
        EXPECT_EQ(made, atRoot);
        // Only what this run made, and only while empty.
        for (const QString& name : made)
            if (!atRoot.contains(name))
                QDir("/").rmdir(name);
    }
}

// Without an absolute HOME the home folder is the user database's. Where that
// names none that can be used (nobody's /nonexistent), both programs say so
// and do nothing, rather than look for their files below "/".
TEST_F(CommandLineTest, AStartWithoutAHomeFolderSaysSoAndDoesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can start a run as a user without a home folder";
    const struct passwd* entry = ::getpwuid(nobody);
    if (entry == nullptr || QFileInfo::exists(QFile::decodeName(entry->pw_dir)))
        GTEST_SKIP() << "the user nobody has a home folder here";
    const QByteArray databaseHome = entry->pw_dir;
    const QString own = root() + "/nobody";
    QDir().mkpath(own + "/music");
    writeFileBytes(own + "/music/ab.TXT", "");
    QString program;
    QStringList args = {"/p", own + "/music", "/e", "modecase", "/x"};
    ASSERT_NO_FATAL_FAILURE(runAsNobody(program, args, own, {"", "/music", "/music/ab.TXT"}));
    if (program.isEmpty())
        GTEST_SKIP() << "running as root without setpriv";
    QStringList purgixArgs = args.mid(0, 3) << QCoreApplication::applicationDirPath() + "/purgix";
    const QString path = qEnvironmentVariable("PATH");
    for (const std::optional<QString>& home : {std::optional<QString>(), std::optional<QString>("home")}) {
        SCOPED_TRACE(home ? "a relative HOME" : "no HOME");
        const auto noHome = [&](QProcessEnvironment& env) {
            env.clear();
            env.insert("PATH", path);
            env.insert("QT_QPA_PLATFORM", "offscreen");
            if (home)
                env.insert("HOME", *home);
        };
        const QByteArray why = QByteArray(home ? "HOME is not absolute" : "HOME is not set") +
                               ", and the home folder the user database names for user 65534, " + databaseHome +
                               ", does not exist";
        const Outcome run = runIn(args, noHome, QStringLiteral("/"), program);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.toStdString(),
                  ("Vexor Renamer: no home folder: " + why + "; nothing was done.\n").toStdString());
        EXPECT_EQ(QDir(own + "/music").entryList(QDir::Files), QStringList{"ab.TXT"});
        const Outcome purgix = runIn(purgixArgs, noHome, QStringLiteral("/"), program);
        EXPECT_EQ(purgix.status, 2);
        EXPECT_EQ(purgix.err.toStdString(),
                  ("purgix: no home folder: " + why + "; nothing was removed.\n").toStdString());
    }
}

// A WAYLAND_DISPLAY that names no socket of ours, one named in full, or a
// platform that opens no Wayland display, keeps no runtime folder that Qt
// would not take (open to others, another user's after sudo -E, or a link even
// to a folder of ours): Qt is given a private one, makes no "runtime-<user>"
// of its own beside $TMPDIR, and says nothing about it.
TEST_F(CommandLineTest, AWaylandNameWithoutItsSocketKeepsNoRuntimeFolderQtWouldNotTake)
{
    storeUpperCase();
    const auto runtimeFolders = [](const QString& where) {
        return QDir(where).entryList({QStringLiteral("runtime-*")},
                                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QString temporary = makeDir("tmp");
    const QString open = makeDir("open-runtime");
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    writeFile("open-runtime/wayland-file");
    ASSERT_TRUE(makeUnixSocket(open + "/wayland-ours"));
    QStringList folders = {open};
    if (::geteuid() == 0) {
        // The desktop user's folder after sudo -E, with their socket in it.
        const QString theirs = makeDir("their-runtime");
        ASSERT_TRUE(makeUnixSocket(theirs + "/wayland-0"));
        ASSERT_EQ(::lchown(QFile::encodeName(theirs + "/wayland-0").constData(), nobody, nobody), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), nobody, nobody), 0);
        folders.append(theirs);
    }
    struct WaylandCase {
        QString name;
        QString display;  // WAYLAND_DISPLAY
        QString platform; // QT_QPA_PLATFORM; empty: unset, as the display choice finds it
    };
    const std::vector<WaylandCase> cases = {
        {"no socket", "wayland-0", {}},
        {"a regular file", "wayland-file", {}},
        {"no socket, named in full", root() + "/gone/wayland-0", {}},
        {"a regular file, named in full", open + "/wayland-file", {}},
        {"our socket, offscreen", "wayland-ours", "offscreen"},
        {"our socket, minimal", "wayland-ours", "minimal"},
        {"our socket in full, offscreen", open + "/wayland-ours", "offscreen"},
        // Found without the runtime folder, where Qt may open it.
        {"our socket in full", open + "/wayland-ours", {}},
    };
    std::vector<std::pair<QString, WaylandCase>> runs;
    for (const QString& folder : folders)
        for (const WaylandCase& c : cases)
            runs.emplace_back(folder, c);
    // A link to a folder Qt would take: Qt takes no link.
    const QString own = makeDir("own-runtime");
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    const QString link = root() + "/runtime-link";
    ASSERT_EQ(::symlink(QFile::encodeName(own).constData(), QFile::encodeName(link).constData()), 0);
    runs.emplace_back(link, cases.front());
    for (const auto& entry : runs) {
        const QString& folder = entry.first;
        const WaylandCase& c = entry.second;
        SCOPED_TRACE((folder + " " + c.name).toStdString());
        const QString dir = makeDir("files");
        writeFile("files/ab.TXT");
        const auto wayland = [&](QProcessEnvironment& env) {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "XDG_SESSION_TYPE"})
                env.remove(name);
            env.insert("XDG_RUNTIME_DIR", folder);
            env.insert("WAYLAND_DISPLAY", c.display);
            env.insert("TMPDIR", temporary);
            if (!c.platform.isEmpty())
                env.insert("QT_QPA_PLATFORM", c.platform);
        };
        const Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, wayland);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.err.toStdString(), "");
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"});
        EXPECT_EQ(runtimeFolders(temporary), QStringList());
        EXPECT_EQ(runtimeFolders(folder), QStringList());
        QDir(dir).removeRecursively();
    }

    // Without $TMPDIR Qt would make its folder in /tmp, and where $TMPDIR
    // names nothing (from cron), at the root of the file system, from where
    // no other user could remove it.
    const QStringList places = {QStringLiteral("/"), QStringLiteral("/tmp")};
    std::map<QString, QStringList> before;
    for (const QString& where : places)
        before[where] = runtimeFolders(where);
    for (const bool missingTemporary : {false, true}) {
        SCOPED_TRACE(missingTemporary ? "TMPDIR naming nothing" : "no TMPDIR");
        const QString dir = makeDir("files");
        writeFile("files/ab.TXT");
        const auto cron = [&](QProcessEnvironment& env) {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "XDG_SESSION_TYPE", "TMPDIR"})
                env.remove(name);
            env.insert("XDG_RUNTIME_DIR", folders.last());
            env.insert("WAYLAND_DISPLAY", "wayland-0");
            if (missingTemporary)
                env.insert("TMPDIR", root() + "/missing");
        };
        const Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, cron, QStringLiteral("/"));
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.err.toStdString(), "");
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"});
        for (const QString& where : places) {
            const QStringList made = runtimeFolders(where);
            EXPECT_EQ(made, before[where]) << where.toStdString();
            // Only what this run made, and only while empty.
            for (const QString& name : made)
                if (!before[where].contains(name))
                    QDir(where).rmdir(name);
        }
        QDir(dir).removeRecursively();
    }
}

// A file-manager entry that the exit cannot write, or cannot remove once the
// option is off, is an error of the run like a failed save: one error line
// naming the file and why, the box on standard error, and status 1 although
// every rename went through. The file is left as it was.
TEST_F(CommandLineTest, AnEntryThatCannotBeWrittenOrRemovedMakesTheStatusOne)
{
    storeUpperCase();
    const QString thunar = root() + "/config/Thunar/uca.xml";
    const QByteArray ours = QByteArray("<actions>\n<action><unique-id>") + platform::kThunarActionId +
                            "</unique-id></action>\n</actions>\n";
    const QString added = "; the action was not added there";
    const QString removed = "; the action was not removed there";
    struct EntryCase {
        QString name;
        const char* option; // shellShowVexor
        QByteArray content; // Thunar's file, or the file its link names
        bool link;
        QString reason;
    };
    const std::vector<EntryCase> cases = {
        {"a link", "1", "<actions/>\n", true, "is a symbolic link" + added},
        {"not well-formed", "1", "<actions><action>", false, "is not a well-formed file of custom actions" + added},
        {"declared ISO-8859-1", "1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<actions><action><name>Caf\xe9</name></action></actions>\n",
         false, "is not a well-formed file of custom actions" + added},
        {"a link to ours, removing", "0", ours, true, "is a symbolic link" + removed},
        {"ours not well-formed, removing", "0", ours.chopped(11), false,
         "is not a well-formed file of custom actions" + removed},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QDir(root() + "/config/Thunar").removeRecursively();
        QFile::remove(programFolder() + "/errors.txt");
        platform::SettingsStore().setValue("shellShowVexor", c.option);
        const QString target = c.link ? writeFile("dotfiles/" + c.name, c.content) : QString();
        if (c.link) {
            QDir().mkpath(QFileInfo(thunar).path());
            ASSERT_TRUE(QFile::link(target, thunar));
        } else {
            writeFileBytes(thunar, c.content);
        }
        const QString dir = makeDir(c.name);
        writeFile(c.name + "/ab.TXT");
        const Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"});
        const QString heading = *c.option == '1' ? "Error creating keys in file manager entry!"
                                                 : "Error deleting keys from file manager entry!";
        const QString line = thunar + " " + c.reason + ".";
        const QStringList errors = readLines(programFolder() + "/errors.txt");
        EXPECT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_TRUE(errors.value(0).endsWith(") " + heading + " " + line)) << errors.join('\n').toStdString();
        EXPECT_EQ(run.err.toStdString(), ("Vexor Renamer: " + heading + "\n\n" + line + "\n").toStdString());
        EXPECT_EQ(QFileInfo(thunar).isSymLink(), c.link);
        EXPECT_EQ(fileBytes(c.link ? target : thunar), c.content);
    }
}

// The offscreen platform moves a new window by its frame once it is shown: the
// log window of an unattended run still stores back the position it was given.
TEST_F(CommandLineTest, AnUnattendedRunLeavesTheLogWindowWhereItWasStored)
{
    storeUpperCase();
    {
        platform::SettingsStore store;
        store.setValue("Execute_Top", "-300");
        store.setValue("Execute_Left", "-300");
    }
    const QString dir = makeDir("place");
    for (const QString name : {"first.TXT", "second.TXT"}) {
        writeFile("place/" + name);
        EXPECT_EQ(runRenamer({"/p", dir, "/e", "modecase", "/x"}), 0);
        EXPECT_TRUE(QFileInfo::exists(dir + "/" + name.section('.', 0, 0).toUpper() + ".txt"));
        const QSettings stored(root() + "/config/Taborin/Taborin.ini", QSettings::IniFormat);
        EXPECT_EQ(stored.value("Vexor Renamer/Execute_Top").toString(), "-300") << name.toStdString();
        EXPECT_EQ(stored.value("Vexor Renamer/Execute_Left").toString(), "-300") << name.toStdString();
    }
}

// More entries than the lists hold: the limit message, nothing renamed, status 2.
TEST_F(CommandLineTest, AFolderOverTheListLimitIsARefusedRun)
{
    storeUpperCase();
    const QString dir = makeDir("many");
    const QByteArray base = QFile::encodeName(dir);
    for (int i = 0; i < 40000; ++i) {
        const QByteArray name = base + "/f" + QByteArray::number(i).rightJustified(5, '0') + ".TXT";
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
    EXPECT_EQ(run.status, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Too much files!")) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir + "/f00000.TXT"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/f39999.TXT"));
    EXPECT_EQ(QDir(dir).entryList({"*.txt"}, QDir::Files | QDir::CaseSensitive).size(), 0);
}

// A system folder is refused before anything in it is read: the notice on
// standard error and status 2. (The kernel refuses renames under /proc too.)
TEST_F(CommandLineTest, ASystemFolderIsARefusedRun)
{
    storeUpperCase();
    const Outcome run = runIn({"/p", "/proc/self/", "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
    EXPECT_EQ(run.status, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("The content of this folder is hidden.")) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "/log.txt")) << "no run was started";
}

// Relative XDG places are invalid: settings, program folder and file-manager
// files go below HOME, and nothing is made in the current directory.
TEST_F(CommandLineTest, RelativeXdgPlacesAreIgnored)
{
    const QString dir = makeDir("xdg");
    writeFile("xdg/ab.TXT");
    const QString cwd = makeDir("cwd");
    const QString home = root() + "/home";
    {
        QSettings store(home + "/.config/Taborin/Taborin.ini", QSettings::IniFormat);
        store.setValue("Vexor Renamer/Case1", "1");
        store.setValue("Vexor Renamer/Case2", "2");
    }
    const Outcome run = runIn(
        {"/p", dir, "/e", "modecase", "/x"},
        [](QProcessEnvironment& env) {
            env.remove("VEXORREN_HOME");
            env.insert("XDG_DATA_HOME", "reldata");
            env.insert("XDG_CONFIG_HOME", "relconfig");
            env.insert("XDG_CACHE_HOME", "relcache");
        },
        cwd);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(QDir(cwd).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFileInfo::exists(home + "/.config/Taborin/Taborin.ini"));
    EXPECT_TRUE(QFileInfo::exists(home + "/.local/share/vexorren/log.txt"));
    EXPECT_TRUE(QFileInfo::exists(home + "/.local/share/file-manager/actions/vexorren.desktop"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"}) << "the options of the store below HOME";
}

// A settings store that cannot be read (a FIFO, a link to a FIFO or a directory,
// a link loop) is a load failure: the run does not start, nothing hangs, the
// exit writes nothing over it and says so once.
TEST_F(CommandLineTest, AStoreThatCannotBeReadIsNeverWrittenOver)
{
    const QString dir = makeDir("files");
    writeFile("files/a.txt");
    const QString file = platform::SettingsStore().fileName();
    const QByteArray native = QFile::encodeName(file);
    const QByteArray fifo = QFile::encodeName(root() + "/fifo");
    const QByteArray folder = QFile::encodeName(makeDir("folder"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    QDir().mkpath(QFileInfo(file).path());
    const struct {
        const char* name;
        std::function<int()> make;
        mode_t type;
    } cases[] = {
        {"fifo", [&] { return ::mkfifo(native.constData(), 0600); }, S_IFIFO},
        {"link to a fifo", [&] { return ::symlink(fifo.constData(), native.constData()); }, S_IFLNK},
        {"link to a directory", [&] { return ::symlink(folder.constData(), native.constData()); }, S_IFLNK},
        {"link loop", [&] { return ::symlink(native.constData(), native.constData()); }, S_IFLNK},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.make(), 0) << c.name;
        QFile::remove(programFolder() + "/errors.txt");
        EXPECT_EQ(runRenamer({"/p", dir, "/e", "modecase", "/x"}), 2) << c.name;
        struct stat st {};
        ASSERT_EQ(::lstat(native.constData(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.name;
        EXPECT_TRUE(QDir(QString::fromUtf8(folder)).isEmpty()) << c.name;
        EXPECT_TRUE(QFileInfo::exists(dir + "/a.txt")) << c.name;
        const QStringList errors = readLines(programFolder() + "/errors.txt");
        EXPECT_EQ(errors.filter("Error loading settings!").size(), 1) << c.name;
        EXPECT_EQ(errors.filter(" could not be read; the settings will not be saved.").size(), 1) << c.name;
        ::unlink(native.constData());
    }
}

// Without a display, a settings file that cannot be written at the exit is
// told on standard error, and the error log has the save's line.
TEST_F(CommandLineTest, AnExitThatCannotSaveTheSettingsSaysSoOnStandardError)
{
    const QString dir = makeDir("files");
    writeFile("files/ab.TXT");
    writeFileBytes(root() + "/config/Taborin", "not a folder");
    const Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
    EXPECT_EQ(run.status, 1) << "the renames went through, the save did not";
    EXPECT_TRUE(run.err.contains("Vexor Renamer: Error 76 (Path not found) Error saving settings!\n\nThe settings "
                                 "file " +
                                 QFile::encodeName(root()) + "/config/Taborin/Taborin.ini could not be written"))
        << run.err.toStdString();
    const QStringList errors = readLines(programFolder() + "/errors.txt");
    EXPECT_EQ(errors.filter(") Error 76 (Path not found) Error saving settings!").size(), 1)
        << errors.join('\n').toStdString();
    EXPECT_EQ(fileBytes(root() + "/config/Taborin"), "not a folder");
}

// An exceptions list written in Latin-1 by an older system is applied as meant,
// and the exit leaves the unchanged list as it was.
TEST_F(CommandLineTest, ALatin1ExceptionsListIsAppliedByACaseRun)
{
    const QString dir = makeDir("case");
    writeFile(QStringLiteral("case/m\u00fcller und sohn.txt"));
    const QByteArray latin1 = "M\xfcller\r\nUSA\r\n";
    {
        QDir().mkpath(programFolder());
        QFile f(programFolder() + "/exceptions.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(latin1);
    }
    {
        platform::SettingsStore store;
        store.setValue("Case1", "1"); // upper case
        store.setValue("Case2", "0");
        store.setValue("exceptionsEnabled", "1");
    }
    EXPECT_EQ(runRenamer({"/p", dir, "/e", "modecase", "/x"}), 0);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("M\u00fcller UND SOHN.txt")});
    QFile f(programFolder() + "/exceptions.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), latin1);
}

// An exceptions list that cannot be read (a GB of text, a folder, a FIFO that
// nobody writes to) neither stops nor holds an unattended case run: the run
// renames without exception words, errors.txt names the file in one line, and
// the file is as it was after the exit.
TEST_F(CommandLineTest, AnExceptionsListThatCannotBeReadIsNamedAndKept)
{
    const QString list = programFolder() + "/exceptions.txt";
    const QByteArray native = QFile::encodeName(list);
    const struct {
        const char* name;
        std::function<bool()> make;
        const char* reason;
    } cases[] = {
        {"a gigabyte of words",
         [&] {
             QFile f(list);
             return f.open(QIODevice::WriteOnly) && f.write("Mcdonald\n") == 9 && f.resize(qint64(1) << 30);
         },
         "it is larger than 4 MiB"},
        {"folder", [&] { return QDir().mkpath(list); }, "it is a folder"},
        {"fifo", [&] { return ::mkfifo(native.constData(), 0600) == 0; }, "it is not a regular file"},
    };
    QDir().mkpath(programFolder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = makeDir(QString("case-") + c.name);
        writeFile(QString("case-") + c.name + "/mcdonald farm.txt");
        ASSERT_TRUE(c.make());
        struct stat was {};
        ASSERT_EQ(::lstat(native.constData(), &was), 0);
        {
            platform::SettingsStore store;
            store.setValue("Case1", "1"); // upper case
            store.setValue("Case2", "0");
            store.setValue("exceptionsEnabled", "1");
        }
        QFile::remove(programFolder() + "/errors.txt");
        // It ends (no hang on the FIFO) and is not refused: the list's line
        // belongs to the load, before the run.
        const int status = runRenamer({"/p", dir, "/e", "modecase", "/x"});
        EXPECT_EQ(status, 1) << "its error line makes the status 1";
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"MCDONALD FARM.txt"});
        const QStringList errors = readLines(programFolder() + "/errors.txt");
        ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
        EXPECT_TRUE(errors[0].endsWith(") The configuration file " + list + " was not read (" + c.reason +
                                       "); it is left unchanged."))
            << errors[0].toStdString();
        struct stat now {};
        ASSERT_EQ(::lstat(native.constData(), &now), 0);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_size, was.st_size);
        if (QFileInfo(list).isDir())
            QDir().rmdir(list);
        else
            QFile::remove(list);
    }
}

// A replacement text typed into the settings file in an 8-bit encoding is
// used as the letters it means, and the run's save writes it back in UTF-8.
TEST_F(CommandLineTest, AnEightBitValueInTheSettingsFileIsReadAsWindows1252)
{
    const QString dir = makeDir("cafe");
    writeFile("cafe/x.txt");
    const QString file = platform::SettingsStore().fileName();
    writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=x\ntxtReplace=caf\xe9\n");
    EXPECT_EQ(runRenamer({"/p", dir, "/e", "modereplace", "/x"}), 0);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QString::fromUtf8("café.txt")});
    EXPECT_TRUE(fileBytes(file).contains("\ntxtReplace=caf\xc3\xa9\n")) << fileBytes(file).toStdString();
}

// Four unattended runs on four folders at once, one settings file: every
// rename is counted, and the history holds every folder.
TEST_F(CommandLineTest, RunsAtOnceAddUpTheirRenamesAndFolders)
{
    {
        platform::SettingsStore store;
        store.setValue("txtFind", "a");
        store.setValue("txtReplace", "b");
        store.setValue("totNumberOfFilesRenamedNew", "5");
    }
    QStringList dirs;
    for (int d = 0; d < 4; ++d) {
        dirs.append(makeDir(QStringLiteral("run%1").arg(d)));
        for (int i = 0; i < 200; ++i)
            writeFile(QStringLiteral("run%1/a%2.txt").arg(d).arg(i));
    }
    std::vector<std::unique_ptr<QProcess>> runs;
    const QProcessEnvironment env = programEnvironment();
    for (const QString& dir : dirs) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->setProcessEnvironment(env);
        runs.back()->start(renamer(), {"/p", dir, "/e", "modereplace", "/x"});
    }
    for (const auto& run : runs) {
        ASSERT_TRUE(run->waitForFinished(120000));
        EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
    }
    for (const QString& dir : dirs)
        EXPECT_EQ(QDir(dir).entryList({"b*.txt"}, QDir::Files).size(), 200) << dir.toStdString();
    const platform::SettingsStore store;
    EXPECT_EQ(store.value("totNumberOfFilesRenamedNew"), "805");
    QStringList history;
    for (int i = 0; i < 4; ++i)
        history.append(QDir::cleanPath(store.value(QStringLiteral("pathHistory%1").arg(i))));
    history.sort();
    EXPECT_EQ(history, dirs);
}

// A settings file larger than any settings file is not read, nor one whose
// section holds far more lines than the program writes (16 MiB of short
// keys, refused at once): the unattended run does not start (status 2),
// both its box and errors.txt say why, nothing is renamed and the file stays.
TEST_F(CommandLineTest, ASettingsFileTooLargeToReadIsNamedAsSuch)
{
    const QString file = platform::SettingsStore().fileName();
    QByteArray shortKeys = "[Vexor%20Renamer]\nCase1=1\nCase2=2\n";
    for (int i = 0; shortKeys.size() < 16 * 1024 * 1024 - 20; ++i)
        shortKeys += "k" + QByteArray::number(i) + "=1\n";
    const struct {
        const char* name;
        QByteArray content;
        qint64 size; // the file's size, grown with zeros past the content
        QByteArray why;
    } cases[] = {
        {"over 16 MiB", "[Vexor%20Renamer]\nCase1=1\n", 17 * 1024 * 1024, " is larger than 16 MiB"},
        {"a section of 16 MiB of short keys", shortKeys, shortKeys.size(),
         " holds more than 65536 lines in its section [Vexor Renamer], far more than this program writes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = makeDir(QStringLiteral("files ") + c.name);
        writeFile(QStringLiteral("files ") + c.name + "/ab.TXT");
        QFile::remove(programFolder() + "/errors.txt");
        writeFileBytes(file, c.content);
        ASSERT_TRUE(QFile::resize(file, c.size));
        const Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains("The settings file " + QFile::encodeName(file) + c.why + ".\n"))
            << run.err.toStdString();
        const QStringList errors = readLines(programFolder() + "/errors.txt");
        EXPECT_EQ(errors.filter(c.why + "; the settings will not be saved.").size(), 1)
            << errors.join('\n').toStdString();
        EXPECT_EQ(QFileInfo(file).size(), c.size);
        EXPECT_TRUE(fileBytes(file).startsWith(c.content));
        EXPECT_TRUE(QFileInfo::exists(dir + "/ab.TXT"));
    }
}

// A save that would grow the file past the 16 MiB a start reads is refused:
// the run says so with status 1, the file stays byte for byte, and the next
// run starts with the settings as they were.
TEST_F(CommandLineTest, ASaveThatWouldPass16MiBLeavesTheFileForTheNextRun)
{
    const QString dir = makeDir("files");
    writeFile("files/ab.TXT");
    const QString file = platform::SettingsStore().fileName();
    QByteArray content = "[Vexor%20Renamer]\nCase1=1\nCase2=2\n[Other]\n";
    const QByteArray line = "filler=" + QByteArray(100, 'x') + "\n";
    while (content.size() + line.size() <= 16 * 1024 * 1024 - 40)
        content += line;
    writeFileBytes(file, content);
    const QString text = "Error 75 (Path/File access error: the settings file would be larger than 16 MiB)";
    const Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(text.toUtf8() + " Error saving settings!")) << run.err.toStdString();
    EXPECT_EQ(readLines(programFolder() + "/errors.txt").filter(text + " Error saving settings!").size(), 1);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"});
    EXPECT_TRUE(fileBytes(file) == content);
    writeFile("files/cd.TXT");
    EXPECT_EQ(runIn({"/p", dir, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {}).status, 1);
    EXPECT_TRUE(QFileInfo::exists(dir + "/CD.txt"));
}

// A save that would leave the section with more lines than a start reads
// (a section the renamer's own keys push past the bound) is refused naming
// that cause, in the box and in errors.txt, with status 1, and the file
// stays byte for byte.
TEST_F(CommandLineTest, ASaveThatWouldPassTheSectionsLineBoundNamesItsCause)
{
    const QString dir = makeDir("files");
    writeFile("files/ab.TXT");
    const QString file = platform::SettingsStore().fileName();
    QByteArray content = "[Vexor%20Renamer]\nCase1=1\nCase2=2\n";
    for (int i = 0; i < platform::maxIniSectionLines - 10; ++i)
        content += "unknown" + QByteArray::number(i) + "=1\n";
    content += "[Other]\nk=1\n";
    writeFileBytes(file, content);
    const QByteArray text = "Error 75 (Path/File access error: the settings section would pass 65,536 lines) "
                            "Error saving settings!";
    const Outcome run = runIn({"/p", dir, "/e", "modecase", "/x"}, [](QProcessEnvironment&) {});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(text + "\n\nThe settings file " + QFile::encodeName(file) + " could not be written"))
        << run.err.toStdString();
    EXPECT_EQ(readLines(programFolder() + "/errors.txt").filter(QString::fromUtf8(text)).size(), 1);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"AB.txt"});
    EXPECT_TRUE(fileBytes(file) == content);
}

// Where /proc is not mounted (a chroot, a build container), the settings are
// read all the same: the stored options rename, the count goes on from the
// stored one, and the file's other lines stay. The run has a mount namespace
// of its own with an empty /proc.
TEST_F(CommandLineTest, SettingsAreReadWithoutProc)
{
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare";
    const QString dir = makeDir("music");
    writeFile("music/my song.txt");
    const QString file = platform::SettingsStore().fileName();
    const QByteArray before = "; mine\n[Vexor%20Renamer]\nCase1=1\nCase2=2\ntotNumberOfFilesRenamedNew=500\n"
                              "pathHistory0=/home/me/Old/\n[Other]\nk=1\n";
    writeFileBytes(file, before);
    const Outcome run = runIn(
        withoutProcArguments({renamer(), "/p", dir, "/e", "modecase", "/x"}, "test -e /proc/self/fd && exit 78; "),
        [](QProcessEnvironment&) {}, QString(), unshare);
    if (run.status == 77 || (run.status == 1 && run.err.startsWith("unshare:")))
        GTEST_SKIP() << "no mount namespace here: " << run.err.toStdString();
    ASSERT_NE(run.status, 78) << "/proc is still there";
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"MY SONG.txt"});
    const platform::SettingsStore store;
    EXPECT_EQ(store.value("totNumberOfFilesRenamedNew"), "501");
    EXPECT_EQ(store.value("Case1"), "1");
    const QByteArray after = fileBytes(file);
    EXPECT_TRUE(after.startsWith("; mine\n[Vexor%20Renamer]\nCase1=1\nCase2=2\n")) << after.toStdString();
    EXPECT_TRUE(after.endsWith("\n[Other]\nk=1\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("/home/me/Old/")) << after.toStdString();
}

// With no folder the user may write (the temporary folder, the runtime folder
// and the settings folder all another's), the settings are read all the same:
// the stored options rename. The save that cannot be written is reported with
// status 1, and the file is left as it was. Root writes anywhere, so as root
// the renamer runs as the user nobody (setpriv).
TEST_F(CommandLineTest, SettingsAreUsedWhereNoFolderCanBeWritten)
{
    const QString own = root() + "/user";
    const QString file = own + "/config/Taborin/Taborin.ini";
    for (const char* place : {"/config/Taborin", "/data", "/program", "/home", "/runtime", "/tmp", "/music"})
        ASSERT_TRUE(QDir().mkpath(own + place));
    const QByteArray content = "; mine\n[Vexor%20Renamer]\nCase1=1\nCase2=2\n[Other]\nk=1\n";
    writeFileBytes(file, content);
    writeFileBytes(own + "/music/ab.TXT", "");
    QString program = renamer();
    QStringList args = {"/p", own + "/music", "/e", "modecase", "/x"};
    const QStringList locked = {own + "/config", own + "/config/Taborin", own + "/runtime", own + "/tmp"};
    if (::geteuid() == 0) {
        ASSERT_NO_FATAL_FAILURE(
            runAsNobody(program, args, own, {"", "/data", "/program", "/home", "/music", "/music/ab.TXT"}));
        if (program.isEmpty())
            GTEST_SKIP() << "running as root without setpriv";
    }
    for (const QString& folder : locked)
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const Outcome run = runIn(
        args,
        [&](QProcessEnvironment& env) {
            env.insert("XDG_CONFIG_HOME", own + "/config");
            env.insert("XDG_DATA_HOME", own + "/data");
            env.insert("VEXORREN_HOME", own + "/program");
            env.insert("HOME", own + "/home");
            env.insert("XDG_RUNTIME_DIR", own + "/runtime");
            env.insert("TMPDIR", own + "/tmp");
        },
        QString(), program);
    for (const QString& folder : locked)
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Error saving settings!")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Error loading settings!")) << run.err.toStdString();
    EXPECT_EQ(QDir(own + "/music").entryList(QDir::Files), QStringList{"AB.txt"});
    EXPECT_EQ(fileBytes(file), content);
    for (const QString& folder : locked)
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() ==
                    (folder.endsWith("/config")   ? 1
                     : folder.endsWith("Taborin") ? 1
                                                  : 0))
            << folder.toStdString();
}

// A save that a folder's permissions stop names the cause: the settings folder
// that could not be made, or a lock file left by a program that has ended that
// could not be removed. The renames were done, so the status is 1. Root writes
// anywhere, so as root the renamer runs as the user nobody (setpriv).
TEST_F(CommandLineTest, ASaveStoppedByPermissionsNamesTheCause)
{
    const bool asRoot = ::geteuid() == 0;
    if (asRoot && QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "running as root without setpriv";
    const QString own = root() + "/user";
    const QString config = own + "/config";
    const QString folder = config + "/Taborin";
    const QString file = folder + "/Taborin.ini";
    // The lock file is made here, by root or by the user the tests run as.
    const struct passwd* me = ::getpwuid(::geteuid());
    const QString lockOwner = me ? QString::fromLocal8Bit(me->pw_name) : QString::number(::geteuid());
    const struct {
        const char* name;
        QString locked;             // the folder the renamer may not write
        std::function<void()> make; // the store's places in it
        QString text;               // of the failure
    } cases[] = {
        {"the settings folder cannot be made", config, [] {},
         "Error 70 (Permission denied: the folder " + folder + " could not be made)"},
        {"a lock left by a program that has ended", folder,
         [&] {
             writeFileBytes(file, "[Vexor%20Renamer]\nCase1=1\nCase2=2\n");
             writeFileBytes(file + ".lock", "2147483647\nvexorren\n" + QSysInfo::machineHostName().toUtf8() + "\n");
             ASSERT_EQ(::chmod(QFile::encodeName(file + ".lock").constData(), 0644), 0);
         },
         "Error 75 (Path/File access error: the lock file " + file +
             ".lock, left by a program that has ended, could not be removed: it belongs to " + lockOwner +
             " (mode 0644) and the folder " + folder + " may not be written)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(own).removeRecursively();
        for (const char* place : {"", "/config", "/data", "/program", "/home", "/runtime", "/music"})
            ASSERT_TRUE(QDir().mkpath(own + place));
        ASSERT_TRUE(QDir().mkpath(c.locked));
        c.make();
        writeFileBytes(own + "/music/ab.TXT", "");
        ASSERT_EQ(::chmod(QFile::encodeName(own + "/runtime").constData(), 0700), 0);
        QString program = renamer();
        QStringList args = {"/p", own + "/music", "/e", "modecase", "/x"};
        if (asRoot) {
            // Everything but the locked folder and what it holds is the user's.
            if (c.locked != config) {
                ASSERT_EQ(::chown(QFile::encodeName(config).constData(), nobody, nobody), 0);
            }
            ASSERT_NO_FATAL_FAILURE(runAsNobody(
                program, args, own, {"", "/data", "/program", "/home", "/runtime", "/music", "/music/ab.TXT"}));
        } else {
            ASSERT_EQ(::chmod(QFile::encodeName(c.locked).constData(), 0555), 0);
        }
        const Outcome run = runIn(
            args,
            [&](QProcessEnvironment& env) {
                env.insert("XDG_CONFIG_HOME", config);
                env.insert("XDG_DATA_HOME", own + "/data");
                env.insert("VEXORREN_HOME", own + "/program");
                env.insert("HOME", own + "/home");
                env.insert("XDG_RUNTIME_DIR", own + "/runtime");
            },
            QString(), program);
        ::chmod(QFile::encodeName(c.locked).constData(), 0755);
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Vexor Renamer: " + c.text.toUtf8() + " Error saving settings!\n"))
            << run.err.toStdString();
        const QStringList errors = readLines(own + "/program/errors.txt");
        EXPECT_EQ(errors.filter(c.text + " Error saving settings!").size(), 1) << errors.join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(own + "/music/ab.TXT"));
    }
}

// In a home that may not be written (and no XDG place set), nothing is said
// to be missing: the lines of errors.txt, of log.txt and of the load name the
// folder that could not be made and the permission. The run does not start
// without its log. Root writes anywhere, so as root the renamer runs as the
// user nobody (setpriv).
TEST_F(CommandLineTest, AHomeThatMayNotBeWrittenIsToldAsThePermission)
{
    const QString own = root() + "/user";
    const QString home = own + "/home";
    for (const char* place : {"/home", "/music"})
        ASSERT_TRUE(QDir().mkpath(own + place));
    writeFileBytes(own + "/music/ab.TXT", "");
    QString program = renamer();
    QStringList args = {"/p", own + "/music", "/e", "modecase", "/x"};
    if (::geteuid() == 0) {
        ASSERT_NO_FATAL_FAILURE(runAsNobody(program, args, own, {"", "/home", "/music", "/music/ab.TXT"}));
        if (program.isEmpty())
            GTEST_SKIP() << "running as root without setpriv";
    }
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0555), 0);
    const Outcome run = runIn(
        args,
        [&](QProcessEnvironment& env) {
            for (const QString& variable : env.keys())
                if (variable.startsWith("XDG_") || variable == "VEXORREN_HOME")
                    env.remove(variable);
            env.insert("HOME", home);
        },
        QString(), program);
    ::chmod(QFile::encodeName(home).constData(), 0755);
    const QString err = QString::fromUtf8(run.err);
    EXPECT_EQ(run.status, 2) << err.toStdString();
    const QString denied = "Cannot create the folder " + home + "/.local: Permission denied";
    EXPECT_TRUE(err.contains("Vexor Renamer: Cannot write to the error log " + home +
                             "/.local/share/vexorren/errors.txt: " + denied + "\n"))
        << err.toStdString();
    EXPECT_TRUE(err.contains("Error 70 (Permission denied: the folder " + home +
                             "/.local could not be made) Error loading settings!"))
        << err.toStdString();
    EXPECT_TRUE(err.contains(denied)) << err.toStdString();
    EXPECT_FALSE(err.contains("No such file or directory")) << err.toStdString();
    EXPECT_FALSE(err.contains("File not found")) << err.toStdString();
    EXPECT_EQ(QDir(own + "/music").entryList(QDir::Files), QStringList{"ab.TXT"});
}

// A run as root with the user's environment (sudo -E) leaves what it writes
// in the user's folders the user's: the settings file keeps its owner, group
// and mode, and the logs, lists, folders and file-manager entries it makes
// are the user's. The user's next run works, also where a root run was killed
// while it held the settings file's lock.
TEST_F(CommandLineTest, ARootRunLeavesTheUsersFilesTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs on another user's files";
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "running as root without setpriv";
    const QString own = root() + "/user";
    const QString file = own + "/config/Taborin/Taborin.ini";
    for (const char* place : {"/config/Taborin", "/data", "/program", "/home", "/runtime", "/music"})
        ASSERT_TRUE(QDir().mkpath(own + place));
    writeFileBytes(file, "[Vexor%20Renamer]\nCase1=1\nCase2=2\n");
    writeFileBytes(own + "/music/ab.TXT", "");
    // A folder where a configuration list belongs: the load's error line goes
    // to errors.txt.
    ASSERT_TRUE(QDir().mkpath(own + "/program/exceptions.txt"));
    ASSERT_EQ(::chmod(QFile::encodeName(own + "/runtime").constData(), 0700), 0);
    const auto allBelow = [&own] {
        QStringList entries{own};
        QDirIterator it(own, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
        return entries;
    };
    for (const QString& entry : allBelow())
        ASSERT_EQ(::lchown(QFile::encodeName(entry).constData(), nobody, nobody), 0) << entry.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const auto places = usersPlaces(own);
    QStringList args = {"/p", own + "/music", "/e", "modecase", "/x"};

    const Outcome asRoot = runIn(args, places);
    EXPECT_EQ(asRoot.status, 1) << asRoot.err.toStdString();
    ASSERT_EQ(::rmdir(QFile::encodeName(own + "/program/exceptions.txt").constData()), 0);
    QStringList notTheUsers;
    for (const QString& entry : allBelow()) {
        struct stat st {};
        if (::lstat(QFile::encodeName(entry).constData(), &st) != 0 || st.st_uid != nobody || st.st_gid != nobody)
            notTheUsers << entry;
    }
    EXPECT_EQ(notTheUsers, QStringList());
    for (const char* made : {"/program/log.txt", "/program/errors.txt", "/music/AB.txt"})
        EXPECT_TRUE(QFileInfo::exists(own + made)) << made;
    struct stat settings {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &settings), 0);
    EXPECT_EQ(settings.st_mode & 07777, 0640u);

    // Root's lock file, as a root run killed while saving leaves it.
    writeFileBytes(file + ".lock", "2147483647\nvexorren\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    ASSERT_EQ(::chmod(QFile::encodeName(file + ".lock").constData(), 0644), 0);
    writeFileBytes(own + "/music/cd.TXT", "");
    ASSERT_EQ(::chown(QFile::encodeName(own + "/music/cd.TXT").constData(), nobody, nobody), 0);
    QString program = renamer();
    ASSERT_NO_FATAL_FAILURE(runAsNobody(program, args, own, {""}));
    const Outcome asUser = runIn(args, places, QString(), program);
    EXPECT_EQ(asUser.status, 0) << asUser.err.toStdString();
    EXPECT_EQ(QDir(own + "/music").entryList(QDir::Files, QDir::Name), QStringList({"AB.txt", "CD.txt"}));
    EXPECT_FALSE(QFileInfo::exists(file + ".lock"));
}

// A run as root with the user's environment (sudo -E) appends to no log.txt
// that the user made a link to root's file: the run does not start (status
// 2, nothing renamed), the line names the link, and root's file gets no line.
// The user's own log kept as a link to the user's file (a dotfile) still
// takes the user's run, and root's own link root's run.
TEST_F(CommandLineTest, ARootRunAppendsToNoLogTheUserLinkedToRootsFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs on another user's files";
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "running as root without setpriv";
    const QString own = root() + "/user";
    for (const char* place : {"/config/Taborin", "/data", "/program", "/home", "/runtime", "/music", "/dotfiles"})
        ASSERT_TRUE(QDir().mkpath(own + place));
    ASSERT_EQ(::chmod(QFile::encodeName(own + "/runtime").constData(), 0700), 0);
    writeFileBytes(own + "/config/Taborin/Taborin.ini", "[Vexor%20Renamer]\nCase1=1\nCase2=2\n");
    writeFileBytes(own + "/music/ab.TXT", "");
    const QString secret = writeFile("etc/secret", "root's\n");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QString log = own + "/program/log.txt";
    ASSERT_TRUE(QFile::link(secret, log));
    for (const char* place : {"", "/config", "/config/Taborin", "/config/Taborin/Taborin.ini", "/data", "/program",
                              "/home", "/runtime", "/music", "/music/ab.TXT", "/dotfiles", "/program/log.txt"})
        ASSERT_EQ(::lchown(QFile::encodeName(own + place).constData(), nobody, nobody), 0) << place;
    const auto places = usersPlaces(own);
    QStringList args = {"/p", own + "/music", "/e", "modecase", "/x"};
    const Outcome refused = runIn(args, places);
    EXPECT_EQ(refused.status, 2) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QFile::encodeName(log) +
                                     " is a symbolic link owned by user 65534 in a folder another user may change; a "
                                     "run as root does not follow it"))
        << refused.err.toStdString();
    EXPECT_EQ(fileBytes(secret), "root's\n");
    EXPECT_EQ(QDir(own + "/music").entryList(QDir::Files), QStringList{"ab.TXT"});

    // The user's dotfile, for the user's run.
    const QString dotfile = own + "/dotfiles/log.txt";
    writeFileBytes(dotfile, "");
    ASSERT_EQ(::chown(QFile::encodeName(dotfile).constData(), nobody, nobody), 0);
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QFile::link(dotfile, log));
    ASSERT_EQ(::lchown(QFile::encodeName(log).constData(), nobody, nobody), 0);
    QString program = renamer();
    QStringList asUser = args;
    ASSERT_NO_FATAL_FAILURE(runAsNobody(program, asUser, own, {""}));
    const Outcome users = runIn(asUser, places, QString(), program);
    EXPECT_EQ(users.status, 0) << users.err.toStdString();
    EXPECT_EQ(QDir(own + "/music").entryList(QDir::Files), QStringList{"AB.txt"});
    EXPECT_EQ(readLines(dotfile).filter("AB.txt").size(), 1);

    // Root's own link in root's program folder, for root's run.
    const QString rootsFolder = makeDir("rootprogram");
    const QString rootsLog = writeFile("rootlogs/log.txt");
    ASSERT_TRUE(QFile::link(rootsLog, rootsFolder + "/log.txt"));
    writeFileBytes(own + "/music/cd.TXT", "");
    const Outcome roots = runIn(args, [&](QProcessEnvironment& env) {
        places(env);
        env.insert("VEXORREN_HOME", rootsFolder);
    });
    EXPECT_EQ(roots.status, 0) << roots.err.toStdString();
    EXPECT_EQ(readLines(rootsLog).filter("CD.txt").size(), 1);
}
