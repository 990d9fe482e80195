// Attribute and date runs, the enumeration pass and Undo, end to end.
#include "execute/filetimes.h"
#include "filelist/swaplistitems.h"
#include "platform/settingsfile/settingsstore.h"
#include "platform/system/datetext.h"
#include "platform/system/fileops.h"
#include "run_fixture.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <QDirIterator>
#include <QSignalBlocker>
#include <sys/xattr.h>

// Test fixture for the run and Undo tests. Its helpers drive the main window `w` through its click
// handlers and close any log window a step opens, so the next step finds the main window usable.
class UndoTest : public RunRenameTest {
protected:
    // A failed ASSERT here ends only this helper, not the test, so the caller goes on with its
    // checks. When no log window is open (`logWin()` returns null), nothing is unloaded.
    void runAndClose()
    {
        ASSERT_TRUE(ctl<QPushButton>("cmdExecute")->isEnabled());
        w->cmdExecute_Click();
        if (FrmExecute* lw = logWin())
            lw->unload();
    }
    // The answer is queued before the click because `cmdUndo_Click` asks "Undo last operation?"
    // and takes the next queued answer. With No, no log window is expected, so the unload is
    // skipped.
    void undo(QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        ui.answers.push_back(answer);
        w->cmdUndo_Click();
        if (FrmExecute* lw = logWin())
            lw->unload();
    }
    // Lists only the top level of `work()`, sorted by name. Hidden entries are included and "."
    // and ".." are left out, so a comparison with an exact list catches stray entries.
    QStringList names() const
    {
        QStringList out = QDir(work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        return out;
    }
    // Auto zeros are off and the zero count is "1", so the expected names carry bare numbers such
    // as "1_c". The default format has no `<EXT>`, so the renamed entries lose their extension.
    void enumFormat(const QString& format = "<ENUM>_<NAME>")
    {
        ctl<platform::TabStrip>("TabStrip")->selectKey("Enum");
        ctl<platform::OptionButton>("chkEnumTab_Enum")->select();
        ctl<platform::TextBox>("txtEnumFormat")->setText(format);
        ctl<platform::CheckBox>("chkEnumAutoZeros")->setValue(0);
        ctl<platform::TextBox>("txtEnumZeros")->setText("1");
    }
    // Calls the preview timer's handler directly, so the column reflects the current options and
    // row order without waiting for the timer. Column 1 of each row holds the name the run would
    // give.
    QStringList previewColumn(platform::ListView* list)
    {
        w->state().preview.previewRequested = -1;
        w->tmrPreview_Timer();
        QStringList out;
        for (int r = 0; r < list->count(); ++r)
            out << list->subItem(r, 1);
        return out;
    }
};

// A hand-edited count at a 32-bit limit stays there: never an overflow.
TEST_F(UndoTest, CountsAtTheirLimitsStayThere)
{
    writeFile("a1.txt");
    start();
    listWork();
    replace("a", "b");
    // The run adds to this total. Starting at INT_MAX, the check below shows the sum is held at
    // the limit rather than wrapping to a negative value.
    w->state().settings.totNumberOfFilesRenamedNew = std::numeric_limits<int>::max();
    runAndClose();
    EXPECT_EQ(names(), QStringList{"b1.txt"});
    EXPECT_EQ(w->state().settings.totNumberOfFilesRenamedNew, std::numeric_limits<int>::max());
    // Undo takes away from the total. Starting at INT_MIN, it must stay at INT_MIN rather than
    // wrap to a large positive value.
    w->state().settings.totNumberOfFilesRenamedNew = std::numeric_limits<int>::min();
    undo();
    EXPECT_EQ(names(), QStringList{"a1.txt"});
    EXPECT_EQ(w->state().settings.totNumberOfFilesRenamedNew, std::numeric_limits<int>::min());
}

// With `chkDirs` on, the folder is renamed too, and files and folders are counted in separate
// totals: 2 files and 1 directory here, both back to 0 after the Undo.
TEST_F(UndoTest, ARenameRunUndoneRestoresNamesAndStatistics)
{
    writeFile("a1.txt", "1");
    writeFile("a2.txt", "2");
    makeDir("adir");
    start();
    ctl<platform::CheckBox>("chkDirs")->setValue(1);
    listWork();
    replace("a", "b");
    runAndClose();
    EXPECT_EQ(names(), QStringList({"b1.txt", "b2.txt", "bdir"}));
    EXPECT_EQ(w->state().settings.totNumberOfFilesRenamedNew, 2);
    EXPECT_EQ(w->state().settings.totNumberOfDirsRenamedNew, 1);
    EXPECT_TRUE(ctl<QPushButton>("cmdUndo")->isEnabled());
    // First the No answer: the prompt text is checked and the tree must be unchanged. Undo must
    // stay enabled, so declining does not use up the undo record.
    undo(QMessageBox::No);
    EXPECT_EQ(ui.asked.back().text, "Undo last operation?");
    EXPECT_EQ(names(), QStringList({"b1.txt", "b2.txt", "bdir"})); // "No" changes nothing
    EXPECT_TRUE(ctl<QPushButton>("cmdUndo")->isEnabled());
    undo();
    EXPECT_EQ(names(), QStringList({"a1.txt", "a2.txt", "adir"}));
    EXPECT_EQ(w->state().settings.totNumberOfFilesRenamedNew, 0);
    EXPECT_EQ(w->state().settings.totNumberOfDirsRenamedNew, 0);
    // After one accepted Undo the button goes off, so a second Undo of the same run cannot be
    // made.
    EXPECT_FALSE(ctl<QPushButton>("cmdUndo")->isEnabled());
    // `activity()` records the reverse rename with full paths on both sides, old name first.
    EXPECT_TRUE(activity().contains("File Renamed: " + work() + "/b1.txt --> " + work() + "/a1.txt"))
        << activity().join("\n").toStdString();
}

// A folder given with a ".." level, typed into the path box, given with /p or
// stored from the last start, is the folder it names: a run that renames the
// level typed before the ".." keeps its list, and its Undo gives every name back.
TEST_F(UndoTest, ARunAndItsUndoInAFolderGivenThroughDotDotGiveEveryNameBack)
{
    // Each way of giving the folder is run in turn on a fresh window and a fresh tree, and each
    // must end on the same resolved folder.
    enum class Given { Typed, CommandLine, Stored };
    // `work()` + "/inbox/.." names `work()` itself, while the run renames "inbox" to "INBOX". A
    // path kept with the ".." unresolved would point at a folder that no longer exists after the
    // run.
    const QString given = work() + "/inbox/..";
    const QStringList before = {"inbox", "inbox/mail.txt", "inbox/sub", "inbox/sub/note.txt", "other.txt"};
    const QStringList after = {"INBOX", "INBOX/MAIL.txt", "INBOX/SUB", "INBOX/SUB/NOTE.txt", "OTHER.txt"};
    // Lists every entry below `work()` recursively, relative to it: `mid(size + 1)` also drops the
    // joining slash. The list is sorted so the result does not depend on iteration order.
    const auto tree = [this] {
        QStringList all;
        QDirIterator it(work(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            all.append(it.next().mid(work().size() + 1));
        all.sort();
        return all;
    };
    // ASSERT_TRUE inside a lambda returns only from the lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the round when no log window exists.
    const auto closeLog = [this] {
        FrmExecute* lw = logWin();
        ASSERT_TRUE(lw);
        QTest::mouseClick(lw->cmdClose, Qt::LeftButton);
    };
    for (const Given g : {Given::Typed, Given::CommandLine, Given::Stored}) {
        SCOPED_TRACE(int(g));
        // Dropping the window before each round makes every round start a new main window, which
        // reads the command line and the stored path again.
        dropMainWindow();
        QDir(work()).removeRecursively();
        writeFile("inbox/mail.txt");
        writeFile("inbox/sub/note.txt");
        writeFile("other.txt");
        // The stored case keeps the path with a trailing slash. The other cases store an empty
        // value so the previous round's path cannot carry over.
        platform::SettingsStore().setValue("txtPath", g == Given::Stored ? given + "/" : QString());
        waitActive = true;
        // Only the CommandLine case passes `/p` with the ".." path. The other cases start with no
        // arguments.
        MainWindowFixture::start(g == Given::CommandLine ? QStringList{"/p", given} : QStringList{});
        w->executeState().run.yieldIntervalMs = 0;
        QComboBox* box = ctl<QComboBox>("txtPath");
        if (g == Given::Typed) {
            // The click focuses the edit box, Ctrl+A selects whatever path it already shows, and
            // the typed text replaces it. Return then makes the box take the path.
            QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
            QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, given);
            QTest::keyClick(box, Qt::Key_Return);
        }
        // Every route must show the resolved folder with its trailing slash, not the ".." form.
        EXPECT_EQ(box->currentText(), work() + "/");
        ctl<platform::CheckBox>("chkDirs")->setValue(1);
        ctl<platform::CheckBox>("chkSub")->setValue(1);
        ctl<platform::TabStrip>("TabStrip")->selectKey("Case");
        ctl<platform::OptionButton>("Case1_1")->select(); // upper case
        ctl<platform::OptionButton>("Case2_0")->select(); // the extension as it is
        // The options were set directly on the controls, so the Execute button's enabled state is
        // recomputed before it is clicked.
        w->updateExecuteButton();
        platform::ListView* list = ctl<platform::ListView>("lwDirectory");
        EXPECT_TRUE(rowNames(list).contains("inbox")) << rowNames(list).join(' ').toStdString();

        QTest::mouseClick(ctl<QPushButton>("cmdExecute"), Qt::LeftButton);
        // On failure, the log lines are printed with the message so the cause of any warning is
        // visible.
        EXPECT_EQ(w->executeState().run.warningCount, 0) << logLines().join('\n').toStdString();
        ASSERT_NO_FATAL_FAILURE(closeLog());
        EXPECT_EQ(tree(), after);
        EXPECT_EQ(box->currentText(), work() + "/");
        // The folder the list was read from is still the resolved one after the run, so the
        // refreshed list shows the new upper-case names.
        EXPECT_EQ(w->state().files.listedDirectory, work() + "/");
        EXPECT_TRUE(rowNames(list).contains("INBOX")) << rowNames(list).join(' ').toStdString();
        EXPECT_TRUE(rowNames(list).contains("OTHER.txt"));
        ASSERT_TRUE(ctl<QPushButton>("cmdUndo")->isEnabled());

        // Assigning rather than appending leaves exactly one queued answer, so an answer left over
        // from an earlier round cannot be used.
        ui.answers = {QMessageBox::Yes};
        QTest::mouseClick(ctl<QPushButton>("cmdUndo"), Qt::LeftButton);
        EXPECT_EQ(w->executeState().run.warningCount, 0) << logLines().join('\n').toStdString();
        ASSERT_NO_FATAL_FAILURE(closeLog());
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(w->state().files.listedDirectory, work() + "/");
        EXPECT_TRUE(rowNames(list).contains("inbox")) << rowNames(list).join(' ').toStdString();
        EXPECT_TRUE(rowNames(list).contains("other.txt"));
    }
}

// Where Undo cannot rename an entry back, its warning gives the cause: the
// entry is gone, or the folder it was renamed in is.
TEST_F(UndoTest, AnEntryUndoCannotRenameBackIsWarnedAboutWithTheCause)
{
    // Each case moves something to `work()` + "/moved" between the run and its Undo. The warning
    // for b1.txt must then name the matching cause.
    const struct {
        const char* what;
        const char* moved; // below work(), put elsewhere after the run
        const char* left;  // below work(), a name there after the Undo
        const char* cause;
    } cases[] = {
        {"the entry", "box/b1.txt", "box/a2.txt", "File not found"},
        {"its folder", "box", "moved/b1.txt", "No such file or directory"},
    };
    // One window serves both cases: each case rebuilds the tree, points the path box at "box" and
    // reads the list again by hand.
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(work()).removeRecursively();
        writeFile("box/a1.txt");
        writeFile("box/a2.txt");
        ctl<QComboBox>("txtPath")->setEditText(work() + "/box/");
        w->readDirectory();
        w->updateFileViews();
        replace("a", "b");
        runAndClose();
        ASSERT_TRUE(QFileInfo::exists(work() + "/box/b1.txt"));
        // In the first case b1.txt itself becomes the file "moved". In the second, the whole "box"
        // folder becomes "moved", so b1.txt ends up at `moved/b1.txt` and stays there after the
        // Undo.
        ASSERT_TRUE(QFile::rename(work() + "/" + c.moved, work() + "/moved"));
        ui.answers.push_back(QMessageBox::Yes);
        w->cmdUndo_Click();
        // In the first case box/a2.txt shows that the Undo went on past the skipped entry and
        // renamed b2.txt back. In the second case the moved file is left where it is.
        EXPECT_TRUE(QFileInfo::exists(work() + "/" + c.left));
        // The log window line carries bare names. The activity line below carries the same text
        // with the folder in front of both names.
        const QString line = QStringLiteral("WARNING: Couldn't rename file <b1.txt> as <a1.txt> Skipping... (") +
                             c.cause + QLatin1Char(')');
        EXPECT_TRUE(logLines().contains(line)) << logLines().join("\n").toStdString();
        const QString dir = work() + "/box/";
        EXPECT_TRUE(activity().contains("WARNING: Couldn't rename file <" + dir + "b1.txt> as <" + dir +
                                        "a1.txt> Skipping... (" + c.cause + ")"))
            << activity().join("\n").toStdString();
        if (FrmExecute* lw = logWin())
            lw->unload();
    }
}

// The replacement puts two separator marks into the name, so "x.txt" becomes "a/b/x.txt" and the
// run creates folders a and a/b. y.txt does not match and stays as it is.
TEST_F(UndoTest, CreatedDirectoriesAreRemovedInReverseOrderUnlessForeignFilesRemain)
{
    writeFile("x.txt", "x");
    writeFile("y.txt", "y");
    start();
    listWork();
    replace("x", "a<\\>b<\\>x");
    runAndClose();
    ASSERT_TRUE(exists("a/b/x.txt"));
    undo();
    EXPECT_TRUE(exists("x.txt"));
    EXPECT_FALSE(exists("a"));
    const QStringList lines = activity();
    // Both deletions are looked up in the activity log. "a/b" must come before "a", because a
    // folder still holding b could not be deleted.
    const auto inner = lines.indexOf("Deleted directory: " + work() + "/a/b");
    const auto outer = lines.indexOf("Deleted directory: " + work() + "/a");
    EXPECT_GE(inner, 0);
    EXPECT_GT(outer, inner);

    // A foreign file keeps its level.
    listWork();
    // The list is read again and the same replacement runs once more, creating a/b/x.txt again
    // before a file the run did not make is put into a.
    runAndClose();
    writeFile("a/foreign.txt", "f");
    // The Undo still moves x.txt back and deletes the now-empty a/b. It leaves a in place with a
    // warning, because foreign.txt is still inside it.
    undo();
    EXPECT_TRUE(exists("x.txt"));
    EXPECT_TRUE(exists("a/foreign.txt"));
    EXPECT_FALSE(exists("a/b"));
    EXPECT_TRUE(activity().contains("WARNING: Failed to delete directory <" + work() + "/a>"));
}

TEST_F(UndoTest, ChainsAndUnmappableNamesComeBackExactly)
{
    writeFile("a.txt", "A");
    writeFile("b.txt", "B");
    writeFile("a?b:c.txt", "Q");
    start();
    listWork();
    // The pairs are applied in order to each name. a.txt becomes c.txt through the first pair;
    // b.txt passes the first pair unchanged and becomes a.txt through the second. The run must
    // therefore free a.txt before reusing it, and Undo must rename a.txt back to b.txt before
    // c.txt can become a.txt again.
    w->state().tables.batchReplaceList = {{"a", "c", 0, 0, 0, 0}, {"b", "a", 0, 0, 0, 0}};
    ctl<platform::TabStrip>("TabStrip")->selectKey("Replace");
    ctl<platform::OptionButton>("optReplaceBatch")->select();
    runAndClose();
    // a -> c first, then b -> a: a chain inside one run.
    EXPECT_EQ(readText(work() + "/c.txt"), "A");
    // The contents, not just the names, show which original file now carries each name.
    EXPECT_EQ(readText(work() + "/a.txt"), "B");
    undo();
    EXPECT_EQ(readText(work() + "/a.txt"), "A");
    EXPECT_EQ(readText(work() + "/b.txt"), "B");
    EXPECT_EQ(readText(work() + "/a?b:c.txt"), "Q"); // "?" and ":" restored verbatim
    EXPECT_FALSE(exists("c.txt"));
}

// The file starts read-only and archive, and the folder starts with no changeable bits. The checks
// below show what each box value does.
TEST_F(UndoTest, AttributeRunAndItsUndo)
{
    const QString f = writeFile("f.txt", "x");
    const QString d = makeDir("d");
    setAttributesOf(f, platform::attr::ReadOnly | platform::attr::Archive);
    start();
    ctl<platform::CheckBox>("chkDirs")->setValue(1);
    listWork();
    ctl<platform::TabStrip>("TabStrip")->selectKey("Attrib");
    ctl<platform::OptionButton>("optAttrib_Attributes")->select();
    // Traced from the expectations: R at 0 clears read-only, H at 1 sets hidden, and S and A at 2
    // keep what each entry had. So f goes from [R--A] to [-H-A] and d from [----] to [-H--].
    ctl<platform::CheckBox>("chkR")->setValue(0);
    ctl<platform::CheckBox>("chkH")->setValue(1);
    ctl<platform::CheckBox>("chkS")->setValue(2);
    ctl<platform::CheckBox>("chkA")->setValue(2);
    runAndClose();
    EXPECT_EQ(platform::getAttributes(f), platform::attr::Hidden | platform::attr::Archive);
    // Only the changeable bits of the folder are compared, so any other bits a directory reports
    // do not affect the check.
    EXPECT_EQ(platform::getAttributes(d) & platform::attr::Changeable, platform::attr::Hidden);
    const QStringList after = activity();
    EXPECT_TRUE(after.contains("File Attribute Changed: " + f + " [R--A] -> [-H-A]")) << after.join("\n").toStdString();
    EXPECT_TRUE(after.contains("Directory Attribute Changed: " + d + " [----] -> [-H--]"));
    undo();
    EXPECT_EQ(platform::getAttributes(f), platform::attr::ReadOnly | platform::attr::Archive);
    EXPECT_EQ(platform::getAttributes(d) & platform::attr::Changeable, 0);
    const QStringList back = activity();
    // `lastIndexOf` finds the Undo's lines rather than the run's. The Undo reverses each change,
    // old and new sides swapped.
    const auto dirLine = back.lastIndexOf("Directory Attribute Changed: " + d + " [-H--] -> [----]");
    const auto fileLine = back.lastIndexOf("File Attribute Changed: " + f + " [-H-A] -> [R--A]");
    EXPECT_GE(dirLine, 0);
    EXPECT_GT(fileLine, dirLine); // directories first
}

TEST_F(UndoTest, DateRunOnModifiedTimeAndItsUndoAlsoWithoutWritePermission)
{
    const QString f = writeFile("f.txt", "x");
    const QString ro = writeFile("ro.txt", "y");
    const QDateTime original(QDate(2019, 4, 5), QTime(6, 7, 8));
    // Only the modified time is set (the access time is passed as nullopt), so the run and the
    // Undo are checked on the modified stamp alone.
    for (const QString& p : {f, ro})
        setTimesOf(p, std::nullopt, platform::toTimespec(original));
    setAttributesOf(ro, platform::attr::ReadOnly);
    // The mode is taken after the read-only flag is set. The run and the Undo must both change the
    // time of this file without loosening its permissions.
    const auto roMode = platform::entryInfo(ro)->mode;
    start();
    listWork();
    ctl<platform::TabStrip>("TabStrip")->selectKey("Attrib");
    ctl<platform::OptionButton>("optAttrib_Date")->select();
    ctl<platform::CheckBox>("chkDateModified")->setValue(1);
    ctl<platform::CheckBox>("chkDateDate")->setValue(1);
    ctl<platform::CheckBox>("chkDateTime")->setValue(1);
    ctl<QDateEdit>("dtDate")->setDate(QDate(2023, 1, 2));
    ctl<QTimeEdit>("dtTime")->setTime(QTime(3, 4, 5));
    runAndClose();
    for (const QString& p : {f, ro})
        EXPECT_EQ(platform::toDateTime(platform::entryInfo(p)->modified), QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(platform::entryInfo(ro)->mode, roMode);
    undo();
    for (const QString& p : {f, ro})
        EXPECT_EQ(platform::toDateTime(platform::entryInfo(p)->modified), original);
    EXPECT_EQ(platform::entryInfo(ro)->mode, roMode);
}

// The created date and the modified date are both asked for. The created change is expected to log
// a warning while the modified change still happens, so one failed stamp does not stop the other.
TEST_F(UndoTest, ANewCreationTimeIsAWarningWhileModifiedIsStillSet)
{
    const QString f = writeFile("f.txt", "x");
    start();
    listWork();
    ctl<platform::TabStrip>("TabStrip")->selectKey("Attrib");
    ctl<platform::OptionButton>("optAttrib_Date")->select();
    ctl<platform::CheckBox>("chkDateCreated")->setValue(1);
    ctl<platform::CheckBox>("chkDateModified")->setValue(1);
    ctl<QDateEdit>("dtDate")->setDate(QDate(2001, 2, 3));
    runAndClose();
    const QStringList lines = activity();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
        return l.startsWith("WARNING! Change File Created Date Failed: " + f);
    })) << lines.join("\n").toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const QString& l) { return l.startsWith("File Modified Date Changed: " + f); }));
    EXPECT_EQ(platform::toDateTime(platform::entryInfo(f)->modified).date(), QDate(2001, 2, 3));
    // A run that changed only some stamps still leaves an undo record.
    EXPECT_TRUE(ctl<QPushButton>("cmdUndo")->isEnabled()); // the file changed: it has its undo record
}

TEST_F(UndoTest, AStampWhoseNewValueEqualsTheOldOneIsNoChange)
{
    // These stamps get nanosecond marks of 111 and 222 below. A stamp written back, even with an
    // equal value, would lose its mark, so the marks show whether the run touched the file at all.
    const QDateTime accessed(QDate(2018, 3, 4), QTime(5, 6, 7));
    const QDateTime modified(QDate(2019, 4, 5), QTime(6, 7, 8));
    struct Case {
        const char* what;
        bool accessedBox, newDate, newTime;
        QDate date;
        QTime time;
        QStringList lines; // the date lines of the run, without their tails
    };
    // Traced for the fourth case: the new date equals the modified date and New Time is off, so
    // the modified stamp keeps its value. The access date moves from 2018-03-04 to 2019-04-05, so
    // only the accessed line appears.
    const Case cases[] = {
        {"both New boxes unticked", true, false, false, QDate(2001, 1, 1), QTime(1, 1, 1), {}},
        {"the old date, time unticked", false, true, false, modified.date(), QTime(1, 1, 1), {}},
        {"the old date and time", false, true, true, modified.date(), modified.time(), {}},
        {"the modified date: only access changes",
         true,
         true,
         false,
         modified.date(),
         QTime(1, 1, 1),
         {"File Accessed Date Changed: f.txt"}},
        {"a new date", false, true, false, QDate(2023, 1, 2), QTime(1, 1, 1), {"File Modified Date Changed: f.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(work()).removeRecursively();
        QDir().mkpath(work());
        const QString f = writeFile("f.txt", "x");
        // Only the seconds come from the QDateTime values. The nanoseconds are the marks 111 and
        // 222 checked after the run.
        setTimesOf(f, timespec{platform::toTimespec(accessed).tv_sec, 111},
                   timespec{platform::toTimespec(modified).tv_sec, 222});
        // The activity lines already written are counted, so only this round's lines are compared.
        const qsizetype before = activity().size();
        start();
        listWork();
        ctl<platform::TabStrip>("TabStrip")->selectKey("Attrib");
        ctl<platform::OptionButton>("optAttrib_Date")->select();
        ctl<platform::CheckBox>("chkDateAccessed")->setValue(c.accessedBox ? 1 : 0);
        ctl<platform::CheckBox>("chkDateModified")->setValue(1);
        {
            // The window keeps one of "New Date:" and "New Time:" ticked; the
            // run's own rule for neither is reached past those handlers.
            std::optional<QSignalBlocker> keepBoth;
            // The blocker exists only for the case with both boxes off. It is released at the end
            // of the braces, so later changes to chkDateTime reach their handlers again.
            if (!c.newDate && !c.newTime)
                keepBoth.emplace(ctl<platform::CheckBox>("chkDateTime"));
            ctl<platform::CheckBox>("chkDateDate")->setValue(c.newDate ? 1 : 0);
            ctl<platform::CheckBox>("chkDateTime")->setValue(c.newTime ? 1 : 0);
        }
        ctl<QDateEdit>("dtDate")->setDate(c.date);
        ctl<QTimeEdit>("dtTime")->setTime(c.time);
        runAndClose();
        QStringList lines;
        for (const QString& l : activity().mid(before))
            if (l.contains("Date"))
                lines << l.left(l.indexOf(" [")).replace(work() + "/", QString());
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(ctl<QPushButton>("cmdUndo")->isEnabled(), !c.lines.isEmpty()); // an undo record only for a change
        // A date run counts each changed file in the same total as renamed files: 1 for a change,
        // 0 otherwise.
        EXPECT_EQ(w->state().settings.totNumberOfFilesRenamedNew, c.lines.isEmpty() ? 0 : 1);
        const auto info = platform::entryInfo(f);
        if (c.lines.isEmpty()) {
            EXPECT_EQ(info->modified.tv_nsec, 222); // not even rewritten
            EXPECT_EQ(info->accessed.tv_nsec, 111);
        }
        // The modified date moves only in the "a new date" case. Every other case must leave it on
        // the original date.
        EXPECT_EQ(platform::toDateTime(info->modified).date(),
                  c.lines == QStringList{"File Modified Date Changed: f.txt"} ? c.date : modified.date());
        // The window is marked exited and then destroyed, so the next round's `start()` builds a
        // new one.
        w->setExited();
        w.reset();
    }
}

TEST_F(UndoTest, AfterAnUndoTheRowsFollowTheKeepFileOrderRule)
{
    struct Case {
        int keepFileOrder;
        bool swapped; // rows 1 and 3 exchanged by hand before the run
        QStringList afterRun, afterUndo;
    };
    // The hand swap turns rows a1, b1, c1 into c1, b1, a1. Only with `keepFileOrder` 1 and that
    // swap does the renamed row keep its place: z1 stays third after the run and a1 comes back
    // third after the Undo. In every other case the rows are sorted by name.
    const Case cases[] = {
        {0, false, {"b1.txt", "c1.txt", "z1.txt"}, {"a1.txt", "b1.txt", "c1.txt"}},
        {1, false, {"b1.txt", "c1.txt", "z1.txt"}, {"a1.txt", "b1.txt", "c1.txt"}},
        {0, true, {"b1.txt", "c1.txt", "z1.txt"}, {"a1.txt", "b1.txt", "c1.txt"}},
        {1, true, {"c1.txt", "b1.txt", "z1.txt"}, {"c1.txt", "b1.txt", "a1.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keep=" << c.keepFileOrder << " swapped=" << c.swapped);
        QDir(work()).removeRecursively();
        QDir().mkpath(work());
        for (const char* n : {"a1.txt", "b1.txt", "c1.txt"})
            writeFile(n);
        start();
        listWork();
        w->state().settings.keepFileOrder = c.keepFileOrder;
        if (c.swapped) {
            // The swap goes through the execute host on a local copy, the same swap a user makes
            // on rows 1 and 3.
            ExecuteHost h = w->executeHost();
            h.swapListItems(1, 3);
        }
        replace("a", "z");
        runAndClose();
        EXPECT_EQ(rowNames(ctl<platform::ListView>("lwDirectory")), c.afterRun);
        undo();
        // Whatever the row order, the names on disk must be the originals.
        EXPECT_EQ(names(), QStringList({"a1.txt", "b1.txt", "c1.txt"}));
        EXPECT_EQ(rowNames(ctl<platform::ListView>("lwDirectory")), c.afterUndo);
        w->setExited();
        w.reset();
    }
}

TEST_F(UndoTest, AFreeSelectRunUndoneRepathsItsEntries)
{
    writeFile("one.txt", "1");
    writeFile("two.txt", "2");
    start();
    listWork();
    // The free-select collection holds two.txt before one.txt. The checks below show that the run
    // and the Undo keep that order.
    toFreeSelect({"two.txt", "one.txt"});
    // "o" becomes "0", so one.txt becomes 0ne.txt and two.txt becomes tw0.txt, and both rows must
    // point at the new paths.
    replace("o", "0");
    runAndClose();
    EXPECT_TRUE(exists("0ne.txt"));
    EXPECT_EQ(rowNames(ctl<platform::ListView>("lwDragDrop")), QStringList({"tw0.txt", "0ne.txt"}));
    undo();
    EXPECT_TRUE(exists("one.txt"));
    EXPECT_TRUE(exists("two.txt"));
    EXPECT_EQ(rowNames(ctl<platform::ListView>("lwDragDrop")), QStringList({"two.txt", "one.txt"}));
    // After the Undo the collection holds exactly two entries, each pointing at its restored path.
    EXPECT_EQ(w->state().files.lstFiles[1].size(), 2);
}

TEST_F(UndoTest, EnumerationNumbersRowsAsThePreviewShowed)
{
    writeFile("c.txt");
    writeFile("a.txt");
    writeFile("b.txt");
    start();
    listWork();
    enumFormat();
    // c moved to the top of the list: the numbers follow the rows.
    FileListHost fh = w->fileListHost();
    swapListItems(fh, 1, 3); // c a b -> rows: c, b, a
    swapListItems(fh, 2, 3); //          -> rows: c, a, b
    EXPECT_EQ(rowNames(ctl<platform::ListView>("lwDirectory")), QStringList({"c.txt", "a.txt", "b.txt"}));
    // The preview numbers follow the row order, not the names, and the run below must give exactly
    // those names.
    EXPECT_EQ(previewColumn(ctl<platform::ListView>("lwDirectory")), QStringList({"1_c", "2_a", "3_b"}));
    runAndClose();
    EXPECT_EQ(names(), QStringList({"1_c", "2_a", "3_b"}));
}

TEST_F(UndoTest, EnumerationWithOnlySelectedAndResetPerDirectory)
{
    writeFile("a.txt");
    writeFile("b.txt");
    writeFile("c.txt");
    writeFile("sub/d.txt");
    writeFile("sub/e.txt");
    start();
    ctl<platform::CheckBox>("chkSub")->setValue(1);
    listWork();
    enumFormat();
    // With reset on, numbering starts again at 1 in sub, giving 1_d and 2_e after 1_a, 2_b and
    // 3_c.
    ctl<platform::CheckBox>("chkEnumResetBetweenDirs")->setValue(1);
    // The preview is read before the run, so the run is compared with what it showed.
    const QStringList shown = previewColumn(ctl<platform::ListView>("lwDirectory"));
    runAndClose();
    EXPECT_EQ(shown, QStringList({"1_a", "2_b", "3_c", "1_d", "2_e"})) << shown.join(",").toStdString();
    EXPECT_TRUE(exists("3_c"));
    EXPECT_TRUE(exists("sub/2_e"));

    // Only the selected rows, numbered densely.
    ctl<platform::CheckBox>("chkEnumResetBetweenDirs")->setValue(0);
    // After the first run the top-level rows are 1_a, 2_b and 3_c. Only 1_a and 3_c are selected,
    // so 2_b shows that an unselected row is left as it is.
    listWork();
    for (int r = 0; r < ctl<platform::ListView>("lwDirectory")->count(); ++r)
        if (ctl<platform::ListView>("lwDirectory")->text(r) == "1_a" ||
            ctl<platform::ListView>("lwDirectory")->text(r) == "3_c")
            ctl<platform::ListView>("lwDirectory")->setSelected(r, true);
    // Selecting rows directly does not update the window's selection state, so it is refreshed
    // before the run.
    w->updateSelectionCount(true);
    ctl<platform::TextBox>("txtEnumFormat")->setText("n<ENUM>");
    // The two selected rows are numbered 1 and 2 with no gap for the unselected 2_b. That gives n1
    // and n2.
    runAndClose();
    EXPECT_TRUE(exists("n1"));
    EXPECT_TRUE(exists("n2"));
    EXPECT_TRUE(exists("2_b")); // unselected rows keep their names
}

TEST_F(UndoTest, EnumerationResetsPerDirectoryInTheFreeSelectCollection)
{
    writeFile("d1/a.txt");
    writeFile("d2/b.txt");
    writeFile("d1/c.txt");
    start();
    listWork();
    // The collection order puts d1/c.txt after a d2 entry, so a count that reset whenever the
    // folder changed would give c the number 1.
    toFreeSelect({"d1/a.txt", "d2/b.txt", "d1/c.txt"});
    enumFormat();
    ctl<platform::CheckBox>("chkEnumResetBetweenDirs")->setValue(1);
    const QStringList shown = previewColumn(ctl<platform::ListView>("lwDragDrop"));
    // d1 recurs after d2: it goes on with its own count.
    EXPECT_EQ(shown, QStringList({"1_a", "1_b", "2_c"}));
    runAndClose();
    EXPECT_TRUE(exists("d1/1_a"));
    EXPECT_TRUE(exists("d2/1_b"));
    EXPECT_TRUE(exists("d1/2_c"));
}

TEST_F(UndoTest, ResetEachDirNumbersEveryFolderOfASubdirectoryListOnItsOwn)
{
    // Three albums read with their subdirectories: the list is sorted by name
    // across the folders, so their rows alternate.
    for (const char* album : {"A", "B", "C"})
        for (int t = 1; t <= 3; ++t)
            writeFile(QStringLiteral("%1/Track 0%2.mp3").arg(QLatin1String(album)).arg(t), "x");
    waitActive = true;
    start();
    listWork();
    // Reading subdirectories lists all nine tracks. Sorting by name puts the three "Track 01.mp3"
    // rows first, one from each album, as the next checks show.
    clickButton(ctl<QCheckBox>("chkSub"));
    auto* list = ctl<platform::ListView>("lwDirectory");
    ASSERT_EQ(list->count(), 9);
    EXPECT_EQ(list->text(0), "Track 01.mp3");
    EXPECT_EQ(list->text(1), "Track 01.mp3");

    auto* tabs = ctl<platform::TabStrip>("TabStrip");
    QTest::mouseClick(tabs->tabButton(tabs->indexOfKey("Enum")), Qt::LeftButton);
    auto* format = ctl<QLineEdit>("txtEnumFormat");
    QTest::mouseClick(format, Qt::LeftButton);
    QTest::keyClick(format, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects the existing format first, so the typed text replaces it instead of being
    // added to it.
    QTest::keyClicks(format, "Trip <ENUM>.<EXT>");
    clickButton(ctl<QCheckBox>("chkEnumResetBetweenDirs"));

    // With reset on, each album is numbered 1 to 3 on its own. Each row's preview is then its own
    // name with "Track" replaced by "Trip", whichever album it is in.
    const QStringList shown = previewColumn(list);
    for (int r = 0; r < list->count(); ++r) {
        // Track 0n of every album becomes Trip 0n.
        EXPECT_EQ(shown[r], QString(list->text(r)).replace("Track", "Trip")) << list->subItem(r, 2).toStdString();
    }
    clickButton(ctl<QPushButton>("cmdExecute"));
    // The run must log no name clash for any album.
    EXPECT_FALSE(logLines().join("\n").contains("already exists")) << logLines().join("\n").toStdString();
    if (FrmExecute* lw = logWin())
        lw->unload();
    for (const char* album : {"A", "B", "C"})
        for (int t = 1; t <= 3; ++t)
            EXPECT_TRUE(exists(QStringLiteral("%1/Trip 0%2.mp3").arg(QLatin1String(album)).arg(t))) << album << t;
}

// Same-named files of two folders: "log.txt" names the folder of every date
// line, the log window only with "Show full path in log window"; Undo reports
// the one stamp the run changed, not the ones it left alone.
TEST_F(UndoTest, DateLinesNameTheirFolderInLogTxtAndUndoReportsOnlyTheStampsItChanged)
{
    const QDateTime accessed(QDate(2018, 3, 4), QTime(5, 6, 7));
    const QDateTime modified(QDate(2019, 4, 5), QTime(6, 7, 8));
    for (const char* name : {"one/f.txt", "two/f.txt"})
        setTimesOf(writeFile(name, "x"), platform::toTimespec(accessed), platform::toTimespec(modified));
    for (const bool fullPathShown : {false, true}) {
        SCOPED_TRACE(fullPathShown ? "full path shown" : "names only");
        // The log file is removed before each round, so the exact line counts below cover this
        // round alone.
        QFile::remove(programFolder() + "/log.txt");
        start();
        w->state().settings.showFullPath = fullPathShown ? 1 : 0;
        clickButton(ctl<QCheckBox>("chkSub"));
        listWork();
        auto* tabs = ctl<platform::TabStrip>("TabStrip");
        QTest::mouseClick(tabs->tabButton(tabs->indexOfKey("Attrib")), Qt::LeftButton);
        clickButton(ctl<QRadioButton>("optAttrib_Date"));
        // Each box is clicked only when its state differs from the one wanted, which leaves only
        // Modified ticked.
        for (const char* box : {"chkDateCreated", "chkDateAccessed", "chkDateModified"}) {
            auto* c = ctl<QCheckBox>(box);
            if (c->isChecked() != (QByteArray(box) == "chkDateModified"))
                clickButton(c);
        }
        ctl<QDateEdit>("dtDate")->setDate(QDate(2023, 1, 2));
        clickButton(ctl<QPushButton>("cmdExecute"));
        // The log window shows the folder only when full paths are on. The activity lines always
        // carry it.
        const QString shown = fullPathShown ? work() + "/one/" : QString();
        const QStringList windowLines = logLines();
        // One date line per file is expected, with nothing logged for the created and accessed
        // stamps, which were not asked for.
        ASSERT_EQ(windowLines.size(), 2) << windowLines.join("\n").toStdString();
        EXPECT_TRUE(windowLines[0].startsWith("File Modified Date Changed: " + shown + "f.txt ["))
            << windowLines[0].toStdString();
        clickButton(logWin()->cmdClose);
        QStringList logged = activity();
        ASSERT_EQ(logged.size(), 2);
        EXPECT_TRUE(logged[0].startsWith("File Modified Date Changed: " + work() + "/one/f.txt ["));
        EXPECT_TRUE(logged[1].startsWith("File Modified Date Changed: " + work() + "/two/f.txt ["));

        ui.answers.push_back(QMessageBox::Yes);
        clickButton(ctl<QPushButton>("cmdUndo"));
        QStringList undone = logLines();
        ASSERT_EQ(undone.size(), 2) << undone.join("\n").toStdString();
        EXPECT_TRUE(undone[0].startsWith("File Modified Date Changed: " + shown + "f.txt ["))
            << undone[0].toStdString();
        clickButton(logWin()->cmdClose);
        // The run's two lines are skipped, leaving the Undo's two lines.
        logged = activity().mid(2);
        ASSERT_EQ(logged.size(), 2) << logged.join("\n").toStdString();
        EXPECT_TRUE(logged[1].startsWith("File Modified Date Changed: " + work() + "/two/f.txt ["))
            << logged[1].toStdString();
        // Both files are back on their original modified time after the Undo.
        for (const char* name : {"one/f.txt", "two/f.txt"})
            EXPECT_EQ(platform::toDateTime(platform::entryInfo(work() + "/" + name)->modified), modified);
        dropMainWindow();
    }
}

// Each time a Date run sets is read back: a file system keeps only a range of
// times and puts its nearest one in place of any other (ext4: 1901-12-13
// 20:45:52 to 2446-05-10 22:38:55 UTC). Such a time is a warning naming what
// the file has, an error line, and a run that ends as one with failures; Undo
// still puts the old times back. Where the test's file system keeps the time,
// a stand-in keeps ext4's range, and one case always runs on the stand-in.
TEST_F(UndoTest, ATimeTheFileSystemDoesNotKeepIsAWarningAndUndoPutsTheOldOneBack)
{
    // Only the seconds come from the QDateTime values. The nanosecond marks 111 and 222 let the
    // checks tell a stamp put back exactly from one rewritten.
    const timespec accessed{platform::toTimespec(QDateTime(QDate(2018, 3, 4), QTime(5, 6, 7))).tv_sec, 111};
    const timespec modified{platform::toTimespec(QDateTime(QDate(2019, 4, 5), QTime(6, 7, 8))).tv_sec, 222};
    // Bounds in seconds of the range given in the comment above, used to clamp the asked time.
    const qint64 ext4First = -2147483648LL, ext4Last = 15032385535LL;
    const auto keptByExt4 = [&](const QDateTime& t) {
        return QDateTime::fromSecsSinceEpoch(std::clamp(t.toSecsSinceEpoch(), ext4First, ext4Last));
    };
    // Matches `writeFileTimes`: it clamps each asked stamp's seconds to the range, drops its
    // nanoseconds and writes through `setFileTimesAt`. A stamp not asked for (nullopt) passes
    // through untouched.
    const auto ext4 = [&](int dirFd, const QByteArray& name, const std::optional<timespec>& a,
                          const std::optional<timespec>& m) {
        const auto cut = [&](const std::optional<timespec>& t) {
            return t ? std::optional<timespec>(timespec{std::clamp<qint64>(t->tv_sec, ext4First, ext4Last), 0}) : t;
        };
        platform::setFileTimesAt(dirFd, name, cut(a), cut(m));
    };
    // Formats a time the way the log lines show it: the date text, a space, then the time text.
    const auto shown = [](const QDateTime& t) {
        return platform::dateText(t.date()) + ' ' + platform::timeText(t.time());
    };
    const struct {
        const char* what;
        QDateTime asked;
        bool standIn; // even where the file system does not keep it
    } cases[] = {
        {"after the range", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), false},
        {"before the range", QDateTime(QDate(1752, 9, 14), QTime(0, 0, 1)), false},
        {"after the range, on the stand-in", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(work()).removeRecursively();
        QDir().mkpath(work());
        QFile::remove(programFolder() + "/errors.txt");
        QFile::remove(programFolder() + "/log.txt");
        const QString f = writeFile("f.txt", "x");
        setTimesOf(f, accessed, modified);
        // `keptModifiedTime` reports the time this folder's file system would actually keep for
        // the asked one.
        QDateTime kept = keptModifiedTime(work(), c.asked);
        start();
        // When the file system keeps the asked time exactly there would be no "not kept" case, so
        // the clamping writer above is swapped in and the expected time is clamped the same way.
        if (c.standIn || kept == c.asked) {
            w->executeState().writeFileTimes = ext4;
            kept = keptByExt4(c.asked);
        }
        // The rest of the case needs the kept time to differ from the asked one.
        ASSERT_NE(kept, c.asked);
        listWork();
        auto* tabs = ctl<platform::TabStrip>("TabStrip");
        QTest::mouseClick(tabs->tabButton(tabs->indexOfKey("Attrib")), Qt::LeftButton);
        clickButton(ctl<QRadioButton>("optAttrib_Date"));
        // Only Modified, New Date and New Time end up ticked; Created and Accessed are cleared.
        for (const char* box : {"chkDateCreated", "chkDateAccessed", "chkDateModified", "chkDateDate", "chkDateTime"}) {
            auto* b = ctl<QCheckBox>(box);
            if (b->isChecked() != (QByteArray(box) != "chkDateCreated" && QByteArray(box) != "chkDateAccessed"))
                clickButton(b);
        }
        ctl<QDateEdit>("dtDate")->setDate(c.asked.date());
        ctl<QTimeEdit>("dtTime")->setTime(c.asked.time());
        ui.answers.push_back(QMessageBox::Ok); // "There were errors during execution!"
        clickButton(ctl<QPushButton>("cmdExecute"));
        // The warning lists three times: the old time, the asked time and the time the file really
        // has.
        const QString line = "WARNING! File Modified Date Not Kept: f.txt [" + shown(platform::toDateTime(modified)) +
                             "] --> [" + shown(c.asked) + "] the file has [" + shown(kept) + "]";
        EXPECT_EQ(logLines().filter(" Date "), QStringList{line});
        clickButton(logWin()->cmdClose);
        // The activity line is the same warning with the file's full path.
        EXPECT_EQ(activity().filter(" Date "), QStringList{QString(line).replace("f.txt", work() + "/f.txt")});
        // One line in errors.txt is expected for the one stamp not kept.
        EXPECT_EQ(readLines(programFolder() + "/errors.txt").size(), 1);
        EXPECT_TRUE(readText(programFolder() + "/errors.txt")
                        .contains(") Error 6 (Overflow) executeDates: FILE=" + work() +
                                  "/f.txt MODIFIED=" + shown(c.asked) + " KEPT=" + shown(kept) + "\n"))
            << readText(programFolder() + "/errors.txt").toStdString();
        EXPECT_EQ(w->executeState().run.warningCount, 1);
        EXPECT_EQ(w->executeState().run.outcome, RunOutcome::SomeFailed);
        EXPECT_TRUE(std::any_of(ui.asked.begin(), ui.asked.end(),
                                [](const auto& a) { return a.text == "There were errors during execution!"; }));
        // The file carries the kept time. The access time was not asked for, so it keeps its 111
        // nanosecond mark.
        const auto after = platform::entryInfo(f);
        EXPECT_EQ(platform::toDateTime(after->modified), kept);
        EXPECT_EQ(after->accessed.tv_nsec, 111); // not asked for: untouched

        ASSERT_TRUE(ctl<QPushButton>("cmdUndo")->isEnabled()); // the file did change
        ui.answers.push_back(QMessageBox::Yes);
        clickButton(ctl<QPushButton>("cmdUndo"));
        clickButton(logWin()->cmdClose);
        const auto undone = platform::entryInfo(f);
        // Undo must bring back both the seconds and the nanosecond marks of both stamps.
        EXPECT_EQ(undone->modified.tv_sec, modified.tv_sec);
        EXPECT_EQ(undone->modified.tv_nsec, modified.tv_nsec);
        EXPECT_EQ(undone->accessed.tv_nsec, accessed.tv_nsec);
        dropMainWindow();
    }
}

// An attribute run undone leaves the extended attributes as they were before:
// entries that had no user.DOSATTRIB have none again, the others get their
// exact old bytes back (another program's data after the bits included).
TEST_F(UndoTest, UndoOfAnAttributeRunRestoresTheStoredAttributesExactly)
{
    // Reads the attribute without following symbolic links, into a 4096-byte buffer. A negative
    // return, which includes an attribute that is not there, gives nullopt; otherwise the bytes
    // read are returned.
    const auto stored = [](const QString& path) -> std::optional<QByteArray> {
        QByteArray buf(4096, '\0');
        const ssize_t n =
            lgetxattr(QFile::encodeName(path).constData(), "user.DOSATTRIB", buf.data(), size_t(buf.size()));
        return n < 0 ? std::nullopt : std::optional<QByteArray>(buf.left(n));
    };
    // Flags 0 let `setxattr` create the attribute or replace an existing one.
    const auto store = [](const QString& path, const QByteArray& value) {
        return setxattr(QFile::encodeName(path).constData(), "user.DOSATTRIB", value.constData(), size_t(value.size()),
                        0) == 0;
    };
    // A probe file tests whether the folder's file system takes user extended attributes at all.
    // If it does not, the test is skipped.
    const QString probe = writeFile("probe", "p");
    if (!store(probe, "0x0"))
        GTEST_SKIP() << "the file system of " << work().toStdString() << " keeps no user extended attributes";
    QFile::remove(probe);

    // Maps each entry's path to its attribute bytes before the run, with nullopt for an entry that
    // had none.
    std::map<QString, std::optional<QByteArray>> before;
    for (int i = 1; i <= 3; ++i)
        before[writeFile("plain" + QString::number(i) + ".txt", "x")] = std::nullopt;
    before[makeDir("folder")] = std::nullopt;
    const QByteArray sambaLike = QByteArray("0x20\0", 5) + QByteArray::fromHex("03000300000011000000200000001a2b");
    // These two files start with stored values in different forms. The Undo must return each one
    // byte for byte.
    for (const auto& [name, value] :
         {std::pair("samba.txt", sambaLike), std::pair("wide.txt", QByteArray("0X00000020"))}) {
        const QString f = writeFile(name, "x");
        ASSERT_TRUE(store(f, value));
        before[f] = value;
    }

    start();
    clickButton(ctl<QCheckBox>("chkDirs"));
    ASSERT_EQ(ctl<platform::CheckBox>("chkDirs")->value(), 1);
    listWork();
    auto* tabs = ctl<platform::TabStrip>("TabStrip");
    QTest::mouseClick(tabs->tabButton(tabs->indexOfKey("Attrib")), Qt::LeftButton);
    clickButton(ctl<QRadioButton>("optAttrib_Attributes"));
    // A click steps the box through its states, so up to three clicks reach the wanted value. The
    // assert catches a box that never reaches it.
    for (const auto& [box, wanted] : {std::pair("chkS", 1), std::pair("chkA", 1)}) {
        auto* c = ctl<platform::CheckBox>(box);
        for (int clicks = 0; clicks < 3 && c->value() != wanted; ++clicks)
            clickButton(c);
        ASSERT_EQ(c->value(), wanted) << box;
    }
    clickButton(ctl<QPushButton>("cmdExecute"));
    clickButton(logWin()->cmdClose);
    for (const auto& [path, old] : before) {
        SCOPED_TRACE(path.toStdString());
        // After the run every entry has S and A set and carries a stored attribute, including the
        // ones that had none before.
        EXPECT_EQ(platform::getAttributes(path) & (platform::attr::System | platform::attr::Archive),
                  platform::attr::System | platform::attr::Archive);
        EXPECT_TRUE(stored(path).has_value());
    }

    ui.answers.push_back(QMessageBox::Yes);
    clickButton(ctl<QPushButton>("cmdUndo"));
    const QStringList undone = logLines();
    clickButton(logWin()->cmdClose);
    // The Undo writes one log line per entry it changed back: five files and one folder here.
    EXPECT_EQ(undone.size(), qsizetype(before.size())) << undone.join("\n").toStdString();
    for (const auto& [path, old] : before) {
        SCOPED_TRACE(path.toStdString());
        // An entry that had no stored attribute must have none again, and any other must hold its
        // exact old bytes.
        EXPECT_EQ(stored(path), old);
    }
    EXPECT_TRUE(undone.contains("File Attribute Changed: plain1.txt [--SA] -> [----]"))
        << undone.join("\n").toStdString();
    EXPECT_TRUE(undone.contains("File Attribute Changed: wide.txt [--SA] -> [---A]"));
    EXPECT_TRUE(undone.contains("Directory Attribute Changed: folder [--SA] -> [----]"));
}

// Run after run and Undo after Undo, through the buttons and keys a user
// presses: each opens a log window on the screen, and its Close (the button,
// Escape, Enter or the window's close box) gives the main window back.
TEST_F(UndoTest, EveryRunAndEveryUndoShowsItsLogWindowAndItsCloseEnablesTheMainWindow)
{
    writeFile("alpha.txt");
    writeFile("beta.txt");
    waitActive = true;
    start();
    listWork();
    ctl<platform::TabStrip>("TabStrip")->selectKey("Case");
    ctl<platform::OptionButton>("Case1_5")->select(); // "Invert": every run changes the names
    w->updateExecuteButton();
    // Waits for the log window to be exposed and visible. It returns null when no window appears,
    // so the caller's assert can report which command opened none.
    const auto shownLog = [&]() -> FrmExecute* {
        FrmExecute* lw = logWin();
        if (!lw || !QTest::qWaitForWindowExposed(lw))
            return nullptr;
        return lw->isVisible() ? lw : nullptr;
    };
    // Round n closes its log windows with method n, so each close path is tested once on a run and
    // once on an Undo.
    const std::function<void(FrmExecute*)> closes[] = {
        [](FrmExecute* lw) { QTest::mouseClick(lw->cmdClose, Qt::LeftButton); },
        [](FrmExecute* lw) { QTest::keyClick(lw, Qt::Key_Escape); },
        [](FrmExecute* lw) { QTest::keyClick(lw, Qt::Key_Return); },
        [](FrmExecute* lw) { lw->close(); }, // the window's close box
    };
    const QStringList upper = {"ALPHA.txt", "BETA.txt"}, lower = {"alpha.txt", "beta.txt"};
    // The command's log window is on the screen, finished, over a disabled
    // main window, with the names it made; its close gives the window back.
    const auto finishedAndClosed = [&](const char* command, const QStringList& made,
                                       const std::function<void(FrmExecute*)>& close) {
        FrmExecute* lw = shownLog();
        ASSERT_TRUE(lw) << "no log window after " << command;
        EXPECT_EQ(lw->windowTitle(), "Status: Ready!");
        EXPECT_EQ(names(), made);
        EXPECT_FALSE(w->isEnabled());
        close(lw);
        ASSERT_EQ(logWin(), nullptr);
        EXPECT_TRUE(w->isEnabled());
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const auto& close = closes[round];
        // Even rounds start the run with a mouse click on Execute. Odd rounds press F5 on the
        // focused widget instead, which needs the main window active first.
        if (round % 2 == 0) {
            QTest::mouseClick(ctl<QPushButton>("cmdExecute"), Qt::LeftButton);
        } else {
            // A window manager activates the main window again when the log
            // window goes; the offscreen platform leaves that to the test.
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
            // F5 goes to whichever widget has focus in the active main window, as a user's key
            // press would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        }
        ASSERT_NO_FATAL_FAILURE(finishedAndClosed("Rename!", upper, close));

        // Undo answered No changes nothing and opens no window.
        ui.answers = {QMessageBox::No};
        QTest::mouseClick(ctl<QPushButton>("cmdUndo"), Qt::LeftButton);
        EXPECT_EQ(logWin(), nullptr);
        EXPECT_TRUE(w->isEnabled());
        EXPECT_EQ(names(), upper);

        ui.answers = {QMessageBox::Yes};
        QTest::mouseClick(ctl<QPushButton>("cmdUndo"), Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(finishedAndClosed("Undo", lower, close));
        // After each Undo the button goes off until the next run creates a new record.
        EXPECT_FALSE(ctl<QPushButton>("cmdUndo")->isEnabled());
    }
}
