#include "platform/settingsfile/settingsstore.h"
#include "platform/system/filemanagerentry.h"
#include "test_support.h"
#include "uninstall/purgix.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using platform::SettingsStore;

namespace {

const QString removeTitle = QStringLiteral("Vexor Renamer Purgix");
const QString removeText = QStringLiteral("Do you want to remove the Vexor Renamer settings from this computer?");
const QString keepTitle = QStringLiteral("Vexor Renamer Uninstall");
const QString keepText = QStringLiteral("Do you want to keep the Vexor Renamer settings?\n\nThis is recommended if "
                                        "you are upgrading Vexor Renamer or have other versions installed.");
const QString dirsKey = QStringLiteral("totNumberOfDirsRenamedNew");
const QString filesKey = QStringLiteral("totNumberOfFilesRenamedNew");

// Also records how the box was styled.
class RecordingUi : public ScriptedUi {
public:
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    QMessageBox::StandardButton message(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon i,
                                        QMessageBox::StandardButtons b, QMessageBox::StandardButton def) override
    {
        icon = i;
        buttons = b;
        defaultButton = def;
        return ScriptedUi::message(parent, title, text, i, b, def);
    }
};

class PurgixTest : public TempEnv {
protected:
    QString storeDir() const { return root() + "/config/Taborin"; }
    QString storeFile() const { return storeDir() + "/Taborin.ini"; }

    // The renamer's section as it looks after some use, and another program's.
    void storeSettings(const QStringList& statistics)
    {
        SettingsStore other(QStringLiteral("Other Program"));
        other.setValue("keep", "1");
        SettingsStore store;
        store.setValue("txtPath", "/home/me/Music");
        store.setValue("pathHistory0", "/home/me");
        store.setValue("hideLogo", "False");
        store.setValue("Main_Width", "11000");
        if (!statistics.value(0).isNull())
            store.setValue(dirsKey, statistics.value(0));
        if (!statistics.value(1).isNull())
            store.setValue(filesKey, statistics.value(1));
    }

    RecordingUi run(const QStringList& arguments, QMessageBox::StandardButton answer)
    {
        RecordingUi ui;
        ui.answers.push_back(answer);
        EXPECT_TRUE(purgixMain(arguments, ui));
        EXPECT_EQ(ui.asked.size(), 1u);
        EXPECT_TRUE(ui.answers.empty());
        return ui;
    }

    QStringList sectionKeys() const
    {
        QStringList keys = SettingsStore().keys();
        keys.sort();
        return keys;
    }

    void expectOtherSectionKept() const
    {
        EXPECT_EQ(SettingsStore(QStringLiteral("Other Program")).value("keep"), "1");
    }
};

struct QuestionCase {
    QStringList arguments;
    bool keep;
};

// Readable case names in the test output instead of a byte dump.
void PrintTo(const QuestionCase& c, std::ostream* os)
{
    *os << '"' << c.arguments.join(' ').toStdString() << "\" -> " << (c.keep ? "keep" : "remove");
}

class PurgixQuestionTest : public PurgixTest, public ::testing::WithParamInterface<QuestionCase> {};

// The answer that changes nothing, so only the choice of question is seen.
TEST_P(PurgixQuestionTest, ArgumentsChooseTheQuestion)
{
    const QuestionCase& c = GetParam();
    storeSettings({"12", "345"});
    const RecordingUi ui = run(c.arguments, c.keep ? QMessageBox::Yes : QMessageBox::No);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].title, c.keep ? keepTitle : removeTitle);
    EXPECT_EQ(ui.asked[0].text, c.keep ? keepText : removeText);
    EXPECT_EQ(ui.icon, QMessageBox::Question);
    EXPECT_EQ(ui.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(ui.defaultButton, QMessageBox::Yes);
    EXPECT_EQ(sectionKeys().size(), 6);
}

INSTANTIATE_TEST_SUITE_P(Arguments, PurgixQuestionTest,
                         ::testing::Values(QuestionCase{{}, false}, QuestionCase{{""}, false},
                                           QuestionCase{{"uninst"}, true}, QuestionCase{{"/uninst"}, true},
                                           QuestionCase{{"uninstall"}, true},
                                           QuestionCase{{"/s", "preuninstaller"}, true},
                                           QuestionCase{{"Uninst"}, false}, QuestionCase{{"UNINST"}, false},
                                           QuestionCase{{"/Uninstall"}, false},
                                           // The arguments are joined with blanks before the search.
                                           QuestionCase{{"un", "inst"}, false}));

TEST_F(PurgixTest, RemoveYesLeavesOnlyTheStoredStatistics)
{
    storeSettings({"12", "345"});
    run({}, QMessageBox::Yes);
    EXPECT_EQ(sectionKeys(), QStringList({dirsKey, filesKey}));
    EXPECT_EQ(SettingsStore().value(dirsKey), "12");
    EXPECT_EQ(SettingsStore().value(filesKey), "345");
    expectOtherSectionKept();
}

// Without a display the question cannot be asked: the real program says so,
// naming what it tried, and removes nothing, where Qt alone would abort. A
// display that is named (by QT_QPA_PLATFORM, or by Qt's own -platform
// argument, as Qt reads either) but cannot be opened is no display. Its line
// is all that standard error gets: Qt's own lines about the platforms it
// tried stay out.
TEST_F(PurgixTest, WithoutADisplayNothingIsRemoved)
{
    storeSettings({"12", "345"});
    const QStringList before = sectionKeys();
    const QString x = deadXDisplay();
    struct Case {
        std::vector<std::pair<QString, QString>> env;
        QStringList args;
        QByteArray line;
    };
    const std::vector<Case> cases = {
        {{}, {}, "purgix: no display found (DISPLAY and WAYLAND_DISPLAY are not set); nothing was removed."},
        {{{"DISPLAY", x}},
         {},
         "purgix: no display could be opened (tried xcb on DISPLAY=" + x.toUtf8() + "); nothing was removed."},
        {{{"QT_QPA_PLATFORM", "nosuchplugin"}},
         {},
         "purgix: no display could be opened (tried nosuchplugin, as QT_QPA_PLATFORM names); nothing was removed."},
        // Qt alone would abort within the plugin (minimalegl without EGL).
        {{{"QT_QPA_PLATFORM", "MinimalEGL"}},
         {},
         "purgix: no display could be opened (tried MinimalEGL, as QT_QPA_PLATFORM names); nothing was removed."},
        {{{"QT_QPA_PLATFORM", ":minimalegl"}},
         {},
         "purgix: no display could be opened (tried :minimalegl, as QT_QPA_PLATFORM names); nothing was removed."},
        {{{"QT_QPA_PLATFORM", "offscreen"}},
         {"-platform", "minimalegl", "uninst"},
         "purgix: no display could be opened (tried minimalegl, as the -platform argument names); nothing was "
         "removed."},
        {{},
         {"uninst", "--platform", ";:minimalegl"},
         "purgix: no display could be opened (tried :minimalegl, as the -platform argument names); nothing was "
         "removed."},
    };
    for (const Case& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(name);
        for (const auto& [name, value] : c.env)
            env.insert(name, value);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/purgix", c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.line.toStdString();
        EXPECT_EQ(p.exitCode(), 2) << c.line.toStdString();
        EXPECT_EQ(p.readAllStandardError().toStdString(), (c.line + '\n').toStdString());
        EXPECT_EQ(sectionKeys(), before);
    }
}

// On a platform without a display that the user chose, the question and its
// default answer are the only lines on standard error, without a session's
// runtime folder too.
TEST_F(PurgixTest, OnTheOffscreenPlatformOnlyItsOwnLinesReachStandardError)
{
    storeSettings({"12", "345"});
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"})
        env.remove(name);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/purgix", {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError().toStdString(), (removeTitle + ": " + removeText + "\n").toStdString());
    EXPECT_EQ(sectionKeys(), QStringList({dirsKey, filesKey}));
}

// From cron (no runtime folder, and a $TMPDIR that names nothing), started in
// "/": Qt makes no runtime folder of its own, neither at the root of the file
// system nor beside $TMPDIR, and says nothing of one.
TEST_F(PurgixTest, AStartWithoutARuntimeFolderMakesNoneOfQts)
{
    const auto runtimeFolders = [](const QString& where) {
        return QDir(where).entryList({QStringLiteral("runtime-*")},
                                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList atRoot = runtimeFolders("/");
    storeSettings({"12", "345"});
    const QString missing = root() + "/missing";
    QProcess p;
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", root() + "/home");
    env.insert("XDG_CONFIG_HOME", root() + "/config");
    env.insert("TMPDIR", missing);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory("/");
    p.start(QCoreApplication::applicationDirPath() + "/purgix", {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError().toStdString(), (removeTitle + ": " + removeText + "\n").toStdString());
    EXPECT_EQ(sectionKeys(), QStringList({dirsKey, filesKey}));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(runtimeFolders(root()), QStringList());
    const QStringList made = runtimeFolders("/");
    EXPECT_EQ(made, atRoot);
    // Only what this run made, and only while empty.
    for (const QString& name : made)
        if (!atRoot.contains(name))
            QDir("/").rmdir(name);
}

struct StatisticsCase {
    const char* name;
    QStringList stored; // directories, files; a null text is not stored
    QStringList kept;   // the keys left in the section
};

void PrintTo(const StatisticsCase& c, std::ostream* os)
{
    *os << c.name;
}

class PurgixStatisticsTest : public PurgixTest, public ::testing::WithParamInterface<StatisticsCase> {};

TEST_P(PurgixStatisticsTest, RemoveYesWritesBackWhatWasStored)
{
    const StatisticsCase& c = GetParam();
    storeSettings(c.stored);
    run({}, QMessageBox::Yes);
    EXPECT_EQ(sectionKeys(), c.kept);
    SettingsStore store;
    if (c.kept.contains(dirsKey)) {
        EXPECT_EQ(store.value(dirsKey), c.stored.value(0));
    }
    if (c.kept.contains(filesKey)) {
        EXPECT_EQ(store.value(filesKey), c.stored.value(1));
    }
    expectOtherSectionKept();
}

INSTANTIATE_TEST_SUITE_P(Statistics, PurgixStatisticsTest,
                         ::testing::Values(StatisticsCase{"Neither", {QString(), QString()}, {}},
                                           StatisticsCase{"OnlyFiles", {QString(), "345"}, {filesKey}},
                                           StatisticsCase{"DirsMinusOne", {"-1", "345"}, {filesKey}},
                                           StatisticsCase{"BothMinusOne", {"-1", "-1"}, {}},
                                           StatisticsCase{"Zero", {"0", "0"}, {dirsKey, filesKey}},
                                           StatisticsCase{"Negative", {"-7", "-2147483648"}, {dirsKey, filesKey}},
                                           StatisticsCase{"NotANumber", {"lots", "12abc"}, {dirsKey, filesKey}},
                                           StatisticsCase{"Empty", {"", "345"}, {dirsKey, filesKey}}),
                         [](const ::testing::TestParamInfo<StatisticsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PurgixTest, KeepNoRemovesTheSectionWithTheStatistics)
{
    storeSettings({"12", "345"});
    run({"uninst"}, QMessageBox::No);
    EXPECT_TRUE(sectionKeys().isEmpty());
    expectOtherSectionKept();
}

struct AnswerCase {
    QStringList arguments;
    QMessageBox::StandardButton answer;
};

const AnswerCase everyAnswer[] = {
    {{}, QMessageBox::Yes}, {{}, QMessageBox::No}, {{"uninst"}, QMessageBox::Yes}, {{"uninst"}, QMessageBox::No}};

TEST_F(PurgixTest, RemoveNoAndKeepYesChangeNothing)
{
    storeSettings({"12", "345"});
    const QByteArray before = readText(storeFile()).toUtf8();
    ASSERT_FALSE(before.isEmpty());
    run({}, QMessageBox::No);
    run({"uninst"}, QMessageBox::Yes);
    EXPECT_EQ(readText(storeFile()).toUtf8(), before);
}

TEST_F(PurgixTest, NoStoreStaysNoStore)
{
    for (const AnswerCase& c : everyAnswer) {
        run(c.arguments, c.answer);
        EXPECT_FALSE(QFile::exists(storeFile()));
        EXPECT_FALSE(QDir(storeDir()).exists());
    }
}

TEST_F(PurgixTest, StoreWithoutTheSectionIsNotRewritten)
{
    {
        SettingsStore other(QStringLiteral("Other Program"));
        other.setValue("keep", "1");
    }
    const QByteArray before = readText(storeFile()).toUtf8();
    ASSERT_FALSE(before.isEmpty());
    for (const AnswerCase& c : everyAnswer) {
        run(c.arguments, c.answer);
        EXPECT_EQ(readText(storeFile()).toUtf8(), before);
    }
}

// The folder actions the renamer put in the file managers' places go with the
// settings, the user's own Thunar actions stay; an answer that keeps the
// settings keeps them too.
TEST_F(PurgixTest, RemovingTheSettingsRemovesTheFileManagerActions)
{
    const platform::FileManagerPlaces places = platform::fileManagerPlaces();
    const QByteArray mine = "<?xml version=\"1.0\"?>\n<actions>\n<action><name>Mine</name><unique-id>1-1</unique-id>"
                            "<command>true</command></action>\n</actions>\n";
    const auto readBytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const AnswerCase& c : everyAnswer) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + (c.answer == QMessageBox::Yes ? " yes" : " no"));
        storeSettings({"12", "345"});
        QDir().mkpath(QFileInfo(places.thunar).path());
        QFile f(places.thunar);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(mine);
        f.close();
        ASSERT_TRUE(platform::writeFileManagerEntries("/usr/bin/vexorren").empty());
        const bool removed = c.arguments.isEmpty() == (c.answer == QMessageBox::Yes);
        run(c.arguments, c.answer);
        for (const QString& place : {places.actions, places.serviceMenu, places.nemoAction})
            EXPECT_EQ(QFileInfo::exists(place), !removed) << place.toStdString();
        EXPECT_EQ(readBytes(places.thunar).contains(platform::kThunarActionId), !removed);
        EXPECT_TRUE(readBytes(places.thunar).contains("<name>Mine</name>"));
        if (removed) {
            EXPECT_EQ(readBytes(places.thunar), mine);
        }
    }
}

// An action that stays behind is named with its file and why, once, after the
// question; the settings are removed all the same.
TEST_F(PurgixTest, AnActionThatCannotBeRemovedIsNamed)
{
    const platform::FileManagerPlaces places = platform::fileManagerPlaces();
    const QByteArray withOurs = QByteArray("<actions>\n<action><unique-id>") + platform::kThunarActionId +
                                "</unique-id></action>\n</actions>\n";
    const QString dotfile = writeFile("dotfiles/uca.xml", withOurs);
    QDir().mkpath(QFileInfo(places.thunar).path());
    ASSERT_TRUE(QFile::link(dotfile, places.thunar));
    QDir().mkpath(places.nemoAction + "/inside");
    for (const AnswerCase& c : everyAnswer) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + (c.answer == QMessageBox::Yes ? " yes" : " no"));
        storeSettings({"12", "345"});
        const bool removed = c.arguments.isEmpty() == (c.answer == QMessageBox::Yes);
        RecordingUi ui;
        ui.answers = {c.answer, QMessageBox::Ok};
        purgixMain(c.arguments, ui);
        if (!removed) {
            EXPECT_EQ(ui.asked.size(), 1u);
            continue;
        }
        ASSERT_EQ(ui.asked.size(), 2u);
        EXPECT_EQ(ui.asked[1].title, removeTitle);
        EXPECT_EQ(ui.asked[1].text, "Error deleting keys from file manager entry!\n\n" + places.nemoAction +
                                        " could not be removed: Is a directory.\n" + places.thunar +
                                        " is a symbolic link; the action was not removed there.");
        EXPECT_EQ(ui.icon, QMessageBox::Critical);
        EXPECT_EQ(ui.defaultButton, QMessageBox::Ok);
        EXPECT_FALSE(sectionKeys().contains("txtPath"));
        EXPECT_EQ(readText(dotfile).toUtf8(), withOurs);
    }
}

// The real message box, answered by a click as soon as it is up.
TEST_F(PurgixTest, RealBoxReturnsAfterTheAnswer)
{
    storeSettings({"12", "345"});
    QString title, text;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Yes));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        box->button(QMessageBox::Yes)->click();
    });
    clicker.start(10);
    platform::QtUiService ui;
    purgixMain({}, ui);
    clicker.stop();
    EXPECT_EQ(title, removeTitle);
    EXPECT_EQ(text, removeText);
    EXPECT_EQ(sectionKeys(), QStringList({dirsKey, filesKey}));
}

} // namespace

// A FIFO, or a file too large to be a settings file, in the store's place:
// neither answer hangs on it or replaces it, and the user is told why nothing
// was removed.
TEST_F(PurgixTest, AStoreThatCannotBeReadIsLeftAndReported)
{
    QDir().mkpath(storeDir());
    const QByteArray file = QFile::encodeName(storeFile());
    constexpr qint64 tooLarge = 16 * 1024 * 1024 + 1;
    const struct {
        const char* name;
        std::function<void()> make;
        mode_t type;
        const char* why;
    } cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file.constData(), 0600), 0); }, S_IFIFO, "could not be read"},
        {"over 16 MiB",
         [&] {
             writeFileBytes(storeFile(), "[Vexor%20Renamer]\ntxtFind=a\n");
             ASSERT_TRUE(QFile::resize(storeFile(), tooLarge));
         },
         S_IFREG, "is larger than 16 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        for (const QStringList& arguments : {QStringList{}, QStringList{"/uninst"}}) {
            RecordingUi ui;
            ui.answers = {arguments.isEmpty() ? QMessageBox::Yes : QMessageBox::No, QMessageBox::Ok};
            EXPECT_FALSE(purgixMain(arguments, ui));
            ASSERT_EQ(ui.asked.size(), 2u);
            EXPECT_EQ(ui.asked[1].text, QStringLiteral("The settings file %1 %2. The settings were not removed.")
                                            .arg(storeFile(), QString::fromLatin1(c.why)));
            EXPECT_EQ(ui.icon, QMessageBox::Critical);
            struct stat st {};
            ASSERT_EQ(::lstat(file.constData(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, c.type);
            if (S_ISREG(st.st_mode)) {
                EXPECT_EQ(st.st_size, tooLarge);
            }
        }
        ::unlink(file.constData());
    }
}

namespace {

// Another program's section with a Latin-1 value, a comment, and a section
// after ours, as a user's dotfile may hold them.
const QByteArray sharedHead = "; kept by hand\n[Other%20Program]\nname=Gr\xfc\xdf"
                              "e\n\n";
const QByteArray sharedTail = "[Third]\nz=1\n";
const QByteArray sharedFile = sharedHead +
                              "[Vexor%20Renamer]\nMain_Width=11000\ntotNumberOfDirsRenamedNew=12\n"
                              "totNumberOfFilesRenamedNew=345\ntxtPath=/home/me\n\n" +
                              sharedTail;

} // namespace

// Both removals rewrite only the renamer's section: every other line and byte
// of the file stays.
TEST_F(PurgixTest, RemovingKeepsTheOtherSectionsByteForByte)
{
    const struct {
        QStringList arguments;
        QMessageBox::StandardButton answer;
        QByteArray after;
    } cases[] = {
        {{},
         QMessageBox::Yes,
         sharedHead + "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=12\ntotNumberOfFilesRenamedNew=345\n\n" +
             sharedTail},
        {{"uninst"}, QMessageBox::No, sharedHead + sharedTail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        writeFileBytes(storeFile(), sharedFile);
        run(c.arguments, c.answer);
        EXPECT_EQ(fileBytes(storeFile()), c.after);
    }
}

// A removal that cannot be written is told, with the reason, the file stays
// as it was, and the tool reports the failure to its caller.
TEST_F(PurgixTest, ARemovalThatCannotBeWrittenIsReported)
{
    // Larger than the limit below, so that the new file cannot be written.
    const QByteArray big = sharedFile + "[Big]\nb=" + QByteArray(64 * 1024, 'x') + "\n";
    for (const QStringList& arguments : {QStringList{}, QStringList{"/uninst"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        writeFileBytes(storeFile(), big);
        RecordingUi ui;
        ui.answers = {arguments.isEmpty() ? QMessageBox::Yes : QMessageBox::No, QMessageBox::Ok};
        bool done = true;
        {
            FileSizeLimit full(4096);
            done = purgixMain(arguments, ui);
        }
        EXPECT_FALSE(done);
        ASSERT_EQ(ui.asked.size(), 2u);
        EXPECT_EQ(ui.asked[1].text, QStringLiteral("The settings file %1 could not be written: Error 75 (Path/File "
                                                   "access error). The settings were not removed.")
                                        .arg(storeFile()));
        EXPECT_EQ(ui.icon, QMessageBox::Critical);
        EXPECT_EQ(fileBytes(storeFile()), big);
    }
}

// A removal whose write waits for another program that holds the settings
// file's lock shows that it waits; its Cancel gives the removal up, which is
// told as any write that failed, and the file stays as it was.
TEST_F(PurgixTest, AWaitForTheSettingsLockShowsAndCanBeCancelled)
{
    for (const QStringList& arguments : {QStringList{}, QStringList{"/uninst"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        storeSettings({"12", "345"});
        const QByteArray before = fileBytes(storeFile());
        QLockFile held(storeFile() + ".lock");
        ASSERT_TRUE(held.tryLock(0));
        QString title, text;
        whenModal<QDialog>([&](QDialog* d) {
            title = d->windowTitle();
            if (auto* label = d->findChild<QLabel*>())
                text = label->text();
            auto* buttons = d->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        RecordingUi ui;
        ui.answers = {arguments.isEmpty() ? QMessageBox::Yes : QMessageBox::No, QMessageBox::Ok};
        EXPECT_FALSE(purgixMain(arguments, ui));
        EXPECT_EQ(title, removeTitle);
        EXPECT_EQ(text, "Waiting for another program to finish writing the settings file " + storeFile() +
                            " (lock file " + storeFile() + ".lock)...");
        ASSERT_EQ(ui.asked.size(), 2u);
        EXPECT_EQ(ui.asked[1].text, QStringLiteral("The settings file %1 could not be written: Error 75 (Path/File "
                                                   "access error: the wait for the lock file %1.lock was "
                                                   "cancelled). The settings were not removed.")
                                        .arg(storeFile()));
        EXPECT_EQ(fileBytes(storeFile()), before);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A section of far more lines than the renamer reads (which it refuses) goes
// all the same, in both removals and in the real program: the statistics
// stay as they were, every other byte of the file too.
TEST_F(PurgixTest, ASectionOfAnyLineCountIsRemoved)
{
    QByteArray keys;
    for (int i = 0; i < 35000; ++i)
        keys += "pathHistory" + QByteArray::number(i) + "=/home/me/" + QByteArray::number(i) + "\nk" +
                QByteArray::number(i) + "=\"a, b\"\n";
    const QByteArray tail = "; about Third\n" + sharedTail;
    const QByteArray huge = sharedHead + "[Vexor%20Renamer]\n; mine\n" + keys.left(keys.indexOf("k17000=")) +
                            "totNumberOfDirsRenamedNew=12\n" + keys.mid(keys.indexOf("k17000=")) +
                            "totNumberOfFilesRenamedNew=345\n\n" + tail;
    const QByteArray withStatistics =
        sharedHead + "[Vexor%20Renamer]\n; mine\ntotNumberOfDirsRenamedNew=12\ntotNumberOfFilesRenamedNew=345\n\n" +
        tail;
    ASSERT_EQ(SettingsStore().readError(), 0);
    writeFileBytes(storeFile(), huge);
    ASSERT_EQ(SettingsStore().readError(), EOVERFLOW);

    const struct {
        QStringList arguments;
        QMessageBox::StandardButton answer;
        QByteArray after;
    } cases[] = {
        {{}, QMessageBox::Yes, withStatistics},
        {{"uninst"}, QMessageBox::No, sharedHead + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        writeFileBytes(storeFile(), huge);
        run(c.arguments, c.answer);
        EXPECT_EQ(fileBytes(storeFile()), c.after);
    }

    // The program itself, where its question takes its default answer, Yes.
    writeFileBytes(storeFile(), huge);
    QProcess p;
    p.setProcessEnvironment(programEnvironment());
    p.start(QCoreApplication::applicationDirPath() + "/purgix", {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(fileBytes(storeFile()), withStatistics);
}

// purgix as root with the user's folders (sudo -E), while the user swaps
// Thunar's folder with a link to a folder only root may read: the link is in
// place as purgix starts, and the user's folder comes back the very moment
// root's uca.xml is opened. Root's file is never opened, so none of its
// actions reaches the user's file; the box names the link.
TEST_F(PurgixTest, AsRootNoThunarFileIsReadThroughALinkSwappedIn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs on another user's folders";
    constexpr uid_t user = 65534;
    const QString config = root() + "/config";
    const QString thunar = config + "/Thunar";
    const QString swapped = config + "/Thunar.swap";
    const QString roots = root() + "/roots";
    const QByteArray mine = "<?xml version=\"1.0\"?>\n<actions>\n<action><name>Mine</name><unique-id>1-1</unique-id>"
                            "<command>true</command></action>\n</actions>\n";
    const QByteArray rootsFile =
        QByteArray("<actions>\n<action><name>SECRET-ACTION</name></action>\n<action><unique-id>") +
        platform::kThunarActionId + "</unique-id></action>\n</actions>\n";
    storeSettings({"12", "345"});
    writeFileBytes(swapped + "/uca.xml", mine);
    for (const QString& entry : {config, swapped, swapped + "/uca.xml"})
        ASSERT_EQ(::lchown(QFile::encodeName(entry).constData(), user, user), 0) << entry.toStdString();
    writeFileBytes(roots + "/uca.xml", rootsFile);
    ASSERT_EQ(::chmod(QFile::encodeName(roots).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(roots, thunar));
    ASSERT_EQ(::lchown(QFile::encodeName(thunar).constData(), user, user), 0);

    RecordingUi ui;
    ui.answers = {QMessageBox::Yes, QMessageBox::Ok};
    int opens = 0;
    {
        const OpenGate gate(roots + "/uca.xml", [&] {
            EXPECT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(thunar).constData(), AT_FDCWD,
                                  QFile::encodeName(swapped).constData(), RENAME_EXCHANGE),
                      0);
        });
        if (!gate.ok())
            GTEST_SKIP() << "this system does not let the test hold an open (fanotify)";
        purgixMain({}, ui);
        opens = gate.opens();
    }
    EXPECT_EQ(opens, 0);
    ASSERT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(ui.asked[1].text, "Error deleting keys from file manager entry!\n\n" + thunar +
                                    "/uca.xml could not be removed: " + thunar +
                                    " is a symbolic link owned by user 65534 in a folder another user may change; a "
                                    "run as root does not follow it.");
    const QString usersFolder = QFileInfo(thunar).isSymLink() ? swapped : thunar;
    const QByteArray users = fileBytes(usersFolder + "/uca.xml");
    EXPECT_FALSE(users.contains("SECRET-ACTION"));
    EXPECT_TRUE(users == mine);
    EXPECT_TRUE(fileBytes(roots + "/uca.xml") == rootsFile);
}
