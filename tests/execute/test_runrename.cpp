// End-to-end runs of "Rename!" on a real main window over temporary directories.
#include "run_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

// How many of the process's descriptors are open on `path`.
static int descriptorsOn(const QString& path)
{
    int n = 0;
    // canonicalFilePath resolves links and relative parts, so the comparison matches the absolute
    // target that each /proc/self/fd link reports for the same folder.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // System is in the filter so that links whose targets are not plain files or folders are still
    // listed, and every descriptor is checked. The listing opens its own descriptor on
    // /proc/self/fd, whose target never equals a work folder.
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)) == wanted)
            ++n;
    return n;
}

TEST_F(RunRenameTest, ReplaceRenamesAndLogsToTheWindowAndTheActivityLog)
{
    start();
    writeFile("alpha.txt", "A");
    writeFile("beta.txt", "B");
    listWork();
    replace("alpha", "gamma");
    // The click runs the whole pass before it returns, so every check below sees the renamed files
    // and the open log window.
    w->cmdExecute_Click();

    EXPECT_FALSE(exists("alpha.txt"));
    EXPECT_EQ(readText(work() + "/gamma.txt"), "A");
    // The window's log names entries relative to their folder, while the activity log on the next
    // line carries whole paths. A change to one format does not carry over to the other.
    EXPECT_EQ(logLines(), QStringList{"File Renamed: alpha.txt --> gamma.txt"});
    EXPECT_EQ(activity(), QStringList{"File Renamed: " + work() + "/alpha.txt --> " + work() + "/gamma.txt"});
    FrmExecute* lw = logWin();
    ASSERT_TRUE(lw);
    EXPECT_EQ(lw->windowTitle(), "Status: Ready!");
    EXPECT_EQ(lw->lblInfo_Files->text(), "1 Files Renamed.");
    EXPECT_EQ(lw->lblInfo_Skipped->text(), "0 Warnings.");
    EXPECT_TRUE(lw->cmdClose->isVisible() && lw->cmdClose->isEnabled());
    EXPECT_FALSE(lw->cmdCancel->isVisible());
    EXPECT_TRUE(lw->cmdSaveLog->isEnabled());
    // Both listed entries count towards progress, not only the one that changed, so two rows give
    // a value of 2.
    EXPECT_EQ(lw->progressValue(), 2);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "Ready!");

    EXPECT_TRUE(ctl<QPushButton>("cmdUndo")->isEnabledTo(w.get()));
    EXPECT_EQ(w->state().settings.totNumberOfFilesRenamedNew, 1);
    EXPECT_EQ(w->state().settings.totNumberOfDirsRenamedNew, 0);
    EXPECT_EQ(w->executeState().undo.undoFileCount, 1);
    EXPECT_EQ(w->executeState().undo.undoFiles[0].oldName, "alpha.txt");
    EXPECT_EQ(w->executeState().undo.undoFiles[0].newName, "gamma.txt");
    // The undo record keeps the folder with a trailing slash. This is the same form that the
    // renamed entries join onto.
    EXPECT_EQ(w->executeState().undo.undoFiles[0].dir, work() + "/");
    EXPECT_EQ(w->executeState().undo.undoIsChange, 0);
    EXPECT_TRUE(rowNames(ctl<platform::ListView>("lwDirectory")).contains("gamma.txt"));
    EXPECT_EQ(w->executeBusy(), 0);
    // An open descriptor on the folder left over after the run would make this count 1 or more.
    EXPECT_EQ(descriptorsOn(work()), 0) << "the run closes its working directory";

    // The main window stays disabled until the log window goes.
    EXPECT_FALSE(w->isEnabled());
    // Closing the log window is what gives control back to the main window. After that, logWin()
    // no longer finds one.
    lw->cmdClose->click();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(logWin(), nullptr);
    // A run without failures leaves no errors.txt in the program folder.
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "/errors.txt"));
}

TEST_F(RunRenameTest, OnlySelectedRowsAreRenamedAndTheSelectionComesBack)
{
    start();
    for (const char* n : {"x1.txt", "x2.txt", "x3.txt", "x4.txt", "x5.txt"})
        writeFile(n);
    listWork();
    // Rows are sorted by name, so the 0-based rows 1 and 3 are x2.txt and x4.txt. Those are the
    // only two names that change below.
    ctl<platform::ListView>("lwDirectory")->setSelected(1, true);
    ctl<platform::ListView>("lwDirectory")->setSelected(3, true);
    // The selection count must be recomputed after setting rows by hand. Only then does
    // onlySelectedActive report the selected-only mode that the run reads.
    w->updateSelectionCount(false);
    ASSERT_EQ(w->state().files.onlySelectedActive, -1);
    replace("x", "y");
    w->cmdExecute_Click();

    for (const char* n : {"x1.txt", "y2.txt", "x3.txt", "y4.txt", "x5.txt"})
        EXPECT_TRUE(exists(n)) << n;
    EXPECT_EQ(logLines().size(), 2);
    // After the run the selection lands on the renamed rows, y2.txt and y4.txt, and not on their
    // old names.
    EXPECT_EQ(selectedNames(ctl<platform::ListView>("lwDirectory")), (QStringList{"y2.txt", "y4.txt"}));
    EXPECT_EQ(logWin()->progressValue(), 5); // every entry steps, taking part or not
}

TEST_F(RunRenameTest, AnExistingTargetGivesAWarningAndBothFilesKeepTheirContent)
{
    start();
    writeFile("a.txt", "first");
    writeFile("b.txt", "second");
    listWork();
    // Replacing "a" with "b" turns a.txt into b.txt, which is already there. beta's file b.txt has
    // no "a" in it and is left as it is.
    replace("a", "b");
    w->cmdExecute_Click();

    EXPECT_EQ(readText(work() + "/a.txt"), "first");
    EXPECT_EQ(readText(work() + "/b.txt"), "second");
    EXPECT_EQ(logLines(), QStringList{"WARNING: Couldn't rename file <a.txt> as <b.txt> Filename already exists..."});
    EXPECT_EQ(activity(), QStringList{"WARNING: Couldn't rename file <" + work() + "/a.txt> as <" + work() +
                                      "/b.txt> Filename already exists..."});
    EXPECT_EQ(logWin()->lblInfo_Skipped->text(), "1 Warnings.");
    // The refused rename counts as one warning and adds nothing to undo. That is why the Undo
    // button stays disabled.
    EXPECT_EQ(w->executeState().run.warningCount, 1);
    EXPECT_EQ(w->executeState().undo.undoFileCount, 0);
    EXPECT_FALSE(ctl<QPushButton>("cmdUndo")->isEnabledTo(w.get()));
    EXPECT_EQ(w->state().settings.totNumberOfFilesRenamedNew, 0);
}

TEST_F(RunRenameTest, SubDirectoryTagsCreateTheMissingLevels)
{
    struct Case {
        bool aExists;
        QStringList created;
    };
    // Each case names the folders that the run must create, in creation order. When "a" already
    // exists, only "a/b" is missing.
    const Case cases[] = {
        {true, {"a/b"}},
        {false, {"a", "a/b"}},
    };
    start();
    for (const Case& c : cases) {
        // Each case starts again from a folder holding only c.txt, so the first case's a/b/c.txt
        // cannot affect the second.
        QDir(work()).removeRecursively();
        QDir().mkpath(work());
        writeFile("c.txt", "C");
        if (c.aExists)
            makeDir("a");
        listWork();
        // In the source, "<\\>" is the tag "<\>". The new name "a<\>b<\>c.txt" therefore means the
        // path a/b/c.txt below the work folder.
        replace("c", "a<\\>b<\\>c");
        w->cmdExecute_Click();
        // Each created folder by its whole path, in the window as in log.txt.
        QStringList lines;
        for (const QString& d : c.created)
            lines << "Created directory: " + work() + "/" + d;
        // The created-folder lines come before the rename line, because the levels must exist
        // before the file can move into them.
        lines << "File Renamed: c.txt --> a/b/c.txt";
        EXPECT_EQ(logLines(), lines);
        // The activity log grows across both cases. Only its last created-folder lines belong to
        // this case, hence the tail taken on the next line.
        const QStringList made = activity().filter("Created directory: "); // this case's lines last
        EXPECT_EQ(made.mid(made.size() - c.created.size()), lines.mid(0, c.created.size()));
        EXPECT_EQ(readText(work() + "/a/b/c.txt"), "C");
        // The expected undo list starts with one empty entry, followed by the whole path of each
        // folder the case created.
        QStringList created{QString()};
        for (const QString& d : c.created)
            created << work() + "/" + d;
        EXPECT_EQ(w->executeState().undo.createdDirs, created);
        EXPECT_EQ(w->executeState().undo.undoFiles[0].newName, "a/b/c.txt");
        // The log window is closed so the next case's run starts with the main window enabled
        // again.
        logWin()->cmdClose->click();
    }
}

TEST_F(RunRenameTest, ATagInsideAnOldNameNeverCreatesADirectory)
{
    start();
    // The old name itself holds the tag. Only the rename pattern may turn a tag into a folder
    // level.
    writeFile("x<\\>y.txt", "T");
    listWork();
    replace("x", "z");
    w->cmdExecute_Click();
    // The tag carried over from the old name comes out as "[-]" in the new name, and no folder z
    // is made.
    EXPECT_EQ(readText(work() + "/z[-]y.txt"), "T");
    EXPECT_FALSE(exists("z"));
}

TEST_F(RunRenameTest, CancelAfterTheFirstEntryStopsThePass)
{
    start();
    for (const char* n : {"x1.txt", "x2.txt", "x3.txt"})
        writeFile(n);
    listWork();
    replace("x", "y");
    // Once filesDone reaches 1 during the pass, the hook clicks Cancel from inside the run. As a
    // result, only x1.txt is handled.
    atFirst([&] { return w->executeState().run.filesDone >= 1; }, [&] { logWin()->cmdCancel->click(); });
    w->cmdExecute_Click();

    EXPECT_TRUE(exists("y1.txt"));
    EXPECT_TRUE(exists("x2.txt"));
    EXPECT_TRUE(exists("x3.txt"));
    EXPECT_EQ(logLines().size(), 1);
    EXPECT_EQ(w->executeState().undo.undoFileCount, 1);
    EXPECT_EQ(logWin()->progressValue(), 0); // the cancelled entry gets no step
    EXPECT_TRUE(ctl<QPushButton>("cmdUndo")->isEnabledTo(w.get()));
    // The listing is rebuilt and sorted by name after the cancelled run, so y1.txt moves after
    // x2.txt and x3.txt.
    EXPECT_EQ(rowNames(ctl<platform::ListView>("lwDirectory")), (QStringList{"x2.txt", "x3.txt", "y1.txt"}));
    // The working directory must be released on the cancel path as well as on a completed run.
    EXPECT_EQ(descriptorsOn(work()), 0) << "also a cancelled run closes its working directory";
}

TEST_F(RunRenameTest, TheLogWindowRefusesToCloseAndRenameDoesNotRestartDuringARun)
{
    start();
    for (const char* n : {"x1.txt", "x2.txt"})
        writeFile(n);
    listWork();
    replace("x", "y");
    bool stillOpen = false;
    atFirst([&] { return w->executeState().run.filesDone >= 1; },
            [&] {
                FrmExecute* lw = logWin();
                // close() and Escape are both tried while the pass is still running. Neither may
                // take the window away.
                lw->close();
                QTest::keyClick(lw, Qt::Key_Escape);
                // A nested click made mid-run must return without starting a pass. stillOpen
                // records that the same window is still shown afterwards.
                w->cmdExecute_Click(); // a second run must not start
                stillOpen = logWin() == lw && lw->isVisible();
            });
    w->cmdExecute_Click();
    EXPECT_TRUE(stillOpen);
    // The pass goes on after the refused attempts, and both files are renamed.
    EXPECT_EQ(logLines().size(), 2);
    EXPECT_EQ(w->state().settings.totNumberOfFilesRenamedNew, 2);
}

TEST_F(RunRenameTest, ALoggedFailureEndsWithTheErrorMessageAndNoRestartFromItsYields)
{
    start();
    writeFile("song.mp3", "not really");
    listWork();
    // With no Mp3 library set, the Mp3 pass fails and writes to errors.txt rather than renaming.
    w->setMp3Library(nullptr); // the component is missing: its pass fails
    ctl<platform::TabStrip>("TabStrip")->selectKey("Mp3");
    ctl<platform::TextBox>("txtMp3Format")->setText("<TITLE>");
    ASSERT_TRUE(ctl<QPushButton>("cmdExecute")->isEnabled());
    int nestedRuns = 0;
    // onMessage runs when the error box is shown, late in the failing run. A nested click there
    // that brought a run in would either drop the log window or move filesDone.
    ui.onMessage = [&] {
        const qint32 before = w->executeState().run.filesDone;
        w->cmdExecute_Click(); // from inside the last steps: still refused
        nestedRuns += logWin() == nullptr || w->executeState().run.filesDone != before ? 1 : 0;
    };
    ui.answers.push_back(QMessageBox::Ok);
    w->cmdExecute_Click();

    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].title, "Vexor Renamer");
    EXPECT_EQ(ui.asked[0].text, "There were errors during execution!");
    EXPECT_EQ(nestedRuns, 0);
    const QStringList errors = readLines(programFolder() + "/errors.txt");
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.last().endsWith("executeMp3: Failed To Execute")) << errors.last().toStdString();
    // The error flag is cleared again once the message has been shown.
    EXPECT_EQ(w->state().logs.errorLogged, 0);
    EXPECT_EQ(w->executeBusy(), 0);
    EXPECT_TRUE(logWin()->cmdClose->isEnabled());
    EXPECT_TRUE(exists("song.mp3"));
}

TEST_F(RunRenameTest, AutoCloseLogWindowGivesTheMainWindowBack)
{
    start();
    writeFile("x1.txt");
    listWork();
    replace("x", "y");
    // autoCloseLogWindow makes the log window close by itself at the end of the run.
    w->state().settings.autoCloseLogWindow = 1;
    w->state().settings.Execute_Width = 6000;
    w->cmdExecute_Click();
    EXPECT_TRUE(exists("y1.txt"));
    EXPECT_EQ(logWin(), nullptr);
    EXPECT_TRUE(w->isEnabled());
    // The auto-closed window leaves the stored width of 6000 and the maximized flag untouched.
    EXPECT_EQ(w->state().settings.Execute_Width, 6000);
    EXPECT_EQ(w->state().settings.frmexecute_maximized, 0);
}

TEST_F(RunRenameTest, NothingToChangeLeavesUndoAndSaveLogDisabled)
{
    start();
    writeFile("plain.txt");
    listWork();
    // "zzz" matches no name, so the run renames nothing. Undo and Save Log therefore have nothing
    // to offer.
    replace("zzz", "y");
    w->cmdExecute_Click();
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_FALSE(ctl<QPushButton>("cmdUndo")->isEnabledTo(w.get()));
    EXPECT_FALSE(logWin()->cmdSaveLog->isEnabled());
    EXPECT_EQ(w->state().settings.totNumberOfFilesRenamedNew, 0);
}

TEST_F(RunRenameTest, SaveLogWritesTheLines)
{
    start();
    writeFile("x1.txt");
    writeFile("x2.txt");
    listWork();
    replace("x", "y");
    w->cmdExecute_Click();
    FrmExecute* lw = logWin();
    ui.saveAnswers.push_back(root() + "/saved");
    lw->cmdSaveLog->click();
    EXPECT_EQ(readLines(root() + "/saved.txt"),
              (QStringList{"File Renamed: x1.txt --> y1.txt", "File Renamed: x2.txt --> y2.txt"}));
    // Cancelled dialog: nothing written.
    lw->cmdSaveLog->click();
    // No answer is queued this time, so the dialog counts as cancelled and no second saved* file
    // is made.
    EXPECT_EQ(QDir(root()).entryList({"saved*"}).size(), 1);
    // A file that cannot be written: the error message.
    ui.saveAnswers.push_back(root() + "/missing/dir/log.txt");
    ui.answers.push_back(QMessageBox::Ok);
    lw->cmdSaveLog->click();
    ASSERT_FALSE(ui.asked.empty());
    EXPECT_EQ(ui.asked.back().title, "Error!");
    EXPECT_EQ(ui.asked.back().text, "Error saving log file!");
    EXPECT_EQ(lw->lines().size(), 2);

    // A FIFO in the chosen place is refused without blocking and stays; a link
    // to a file of the user's is written through and stays a link.
    const QByteArray fifo = QFile::encodeName(root() + "/pipe.txt");
    // A FIFO with no reader would block a plain open for writing. The save must report an error
    // instead and leave the FIFO in place.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ui.saveAnswers.push_back(root() + "/pipe.txt");
    ui.answers.push_back(QMessageBox::Ok);
    const auto errorBoxes = [&] {
        return std::count_if(ui.asked.begin(), ui.asked.end(),
                             [](const ScriptedUi::Asked& a) { return a.text == "Error saving log file!"; });
    };
    const auto before = errorBoxes();
    lw->cmdSaveLog->click();
    EXPECT_EQ(errorBoxes(), before + 1);
    struct stat st {};
    // lstat looks at the entry itself rather than through it, showing that the FIFO was not
    // replaced by a regular file.
    ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    {
        QFile target(root() + "/target.txt");
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("old\n");
    }
    // linked.txt is a link to target.txt. Saving there writes into target.txt with no error box
    // and keeps the link.
    ASSERT_TRUE(QFile::link(root() + "/target.txt", root() + "/linked.txt"));
    ui.saveAnswers.push_back(root() + "/linked.txt");
    lw->cmdSaveLog->click();
    EXPECT_EQ(errorBoxes(), before + 1);
    EXPECT_TRUE(QFileInfo(root() + "/linked.txt").isSymLink());
    // target.txt now holds exactly the two log lines, so the earlier "old" line was replaced and
    // not appended to.
    EXPECT_EQ(readLines(root() + "/target.txt").size(), 2);
}

// As root with the user's folders (sudo -E), the log is not saved through a
// link of the user's to root's file: the box says why, naming the link, and
// root's file stays as it was.
TEST_F(RunRenameTest, ARootSaveOfTheLogFollowsNoLinkTheUserPlanted)
{
    // The case needs an effective uid of 0, because only root can hand the folder and the link to
    // another uid.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs on another user's folders";
    // The folder and the link are given to this uid. The error text below repeats it.
    constexpr uid_t user = 65534;
    start();
    writeFile("x1.txt");
    listWork();
    replace("x", "y");
    w->cmdExecute_Click();
    FrmExecute* lw = logWin();
    const QString secret = root() + "/etc/secret.txt";
    writeFileBytes(secret, "root's\n");
    // secret.txt belongs to root with mode 0600, and the link in the user's folder points at it.
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QString users = root() + "/user";
    ASSERT_TRUE(QDir().mkpath(users));
    ASSERT_EQ(::chown(QFile::encodeName(users).constData(), user, user), 0);
    const QString link = users + "/saved.txt";
    ASSERT_TRUE(QFile::link(secret, link));
    // lchown changes the owner of the link itself rather than of secret.txt behind it.
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), user, user), 0);
    ui.saveAnswers.push_back(link);
    ui.answers.push_back(QMessageBox::Ok);
    QTest::mouseClick(lw->cmdSaveLog, Qt::LeftButton);
    ASSERT_FALSE(ui.asked.empty());
    EXPECT_EQ(ui.asked.back().title, "Error!");
    // The box names the link and its owner's uid, giving the reason the save was refused.
    EXPECT_EQ(ui.asked.back().text, "Error saving log file!\n\n" + link +
                                        " is a symbolic link owned by user 65534 in a folder another user may "
                                        "change; a run as root does not follow it");
    // Root's file keeps its single line, so nothing was written through the link.
    EXPECT_EQ(fileBytes(secret), "root's\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(RunRenameTest, KeepFileOrderPutsSwappedRowsBack)
{
    struct Case {
        int keepFileOrder;
        QStringList rows;
    };
    // keepFileOrder 1 keeps the hand-made order after the run, while 0 sorts the renamed rows by
    // name again.
    for (const Case& c : {Case{1, {"c2.txt", "b2.txt", "a2.txt"}}, Case{0, {"a2.txt", "b2.txt", "c2.txt"}}}) {
        // Each case builds a fresh window, which is torn down at the end of the loop by setExited
        // and reset.
        start();
        QDir(work()).removeRecursively();
        QDir().mkpath(work());
        for (const char* n : {"a1.txt", "b1.txt", "c1.txt"})
            writeFile(n);
        listWork();
        ExecuteHost h = w->executeHost();
        // The row numbers here are 1-based. Swapping 1 and 3 exchanges the first and last rows,
        // giving c1, b1, a1.
        h.swapListItems(1, 3);
        ASSERT_EQ(rowNames(ctl<platform::ListView>("lwDirectory")), (QStringList{"c1.txt", "b1.txt", "a1.txt"}));
        // A hand-made swap marks the list order as changed.
        EXPECT_EQ(w->state().files.listOrderChanged, -1);
        w->state().settings.keepFileOrder = c.keepFileOrder;
        replace("1", "2");
        w->cmdExecute_Click();
        EXPECT_EQ(rowNames(ctl<platform::ListView>("lwDirectory")), c.rows) << c.keepFileOrder;
        w->setExited();
        w.reset();
    }
}

TEST_F(RunRenameTest, DirectoriesAreRenamedAfterTheirContents)
{
    start();
    makeDir("xdir/xsub");
    writeFile("xdir/x1.txt", "1");
    // The entries go into the free-select collection shown in lwDragDrop, not into the folder
    // listing.
    toFreeSelect({"xdir", "xdir/xsub", "xdir/x1.txt"});
    replace("x", "y");
    w->cmdExecute_Click();

    // The file comes first, then xsub, then xdir. Each folder is renamed only after what lies
    // inside it, so paths to the inner entries still hold when they are renamed.
    EXPECT_EQ(logLines(), (QStringList{"File Renamed: x1.txt --> y1.txt", "Directory Renamed: xsub --> ysub",
                                       "Directory Renamed: xdir --> ydir"}));
    EXPECT_TRUE(exists("ydir/ysub"));
    EXPECT_EQ(readText(work() + "/ydir/y1.txt"), "1");
    EXPECT_EQ(logWin()->lblInfo_Dirs->text(), "2 Directories Renamed.");
    EXPECT_EQ(w->state().settings.totNumberOfDirsRenamedNew, 2);
    // The collection follows the renamed directory.
    EXPECT_EQ(w->state().files.lstFiles[1], QStringList{work() + "/ydir/y1.txt"});
    EXPECT_EQ(w->state().files.lstDirs[1], (QStringList{work() + "/ydir/ysub", work() + "/ydir"}));
    EXPECT_EQ(rowNames(ctl<platform::ListView>("lwDragDrop")), (QStringList{"y1.txt", "ysub", "ydir"}));
}

TEST_F(RunRenameTest, FreeSelectKeepsUnselectedEntriesAndItsOrder)
{
    start();
    makeDir("dx");
    writeFile("fx1.txt");
    writeFile("fx2.txt");
    toFreeSelect({"dx", "fx1.txt", "fx2.txt"});
    // Rows 0 and 1 are dx and fx1.txt, in the order given to toFreeSelect. fx2.txt is left
    // unselected.
    ctl<platform::ListView>("lwDragDrop")->setSelected(0, true);
    ctl<platform::ListView>("lwDragDrop")->setSelected(1, true);
    w->updateSelectionCount(false);
    ASSERT_EQ(w->state().files.onlySelectedActive, -1);
    w->state().settings.keepFileOrder = 1;
    replace("x", "y");
    w->cmdExecute_Click();

    EXPECT_TRUE(exists("dy"));
    EXPECT_TRUE(exists("fy1.txt"));
    EXPECT_TRUE(exists("fx2.txt"));
    // With keepFileOrder set, the renamed entries keep their places, and the unselected fx2.txt
    // stays unchanged between them.
    EXPECT_EQ(rowNames(ctl<platform::ListView>("lwDragDrop")), (QStringList{"dy", "fy1.txt", "fx2.txt"}));
    EXPECT_EQ(selectedNames(ctl<platform::ListView>("lwDragDrop")), (QStringList{"dy", "fy1.txt"}));
    // The collection still has all three entries, so none were dropped or added twice.
    EXPECT_EQ(w->state().files.lstFiles[1].size() + w->state().files.lstDirs[1].size(), 3);
}

TEST_F(RunRenameTest, AFilesOnlyPassKeepsTheDirectoriesOfTheCollection)
{
    start();
    makeDir("d");
    writeFile("f.txt");
    toFreeSelect({"d", "f.txt"});
    ctl<platform::TabStrip>("TabStrip")->selectKey("Format");
    ctl<platform::OptionButton>("chkFormatTab_Detect")->select();
    ASSERT_EQ(w->dirsAllowed(), 0);
    ASSERT_TRUE(ctl<QPushButton>("cmdExecute")->isEnabled());
    w->cmdExecute_Click();
    EXPECT_EQ(w->state().files.lstDirs[1], QStringList{work() + "/d"});
    EXPECT_EQ(w->state().files.lstFiles[1], QStringList{work() + "/f.txt"});
    // Only the file counts towards progress, so the maximum is 1 rather than 2.
    EXPECT_EQ(logWin()->progressMax(), 1);
}

TEST_F(RunRenameTest, ARenameInDirectoryModeFollowsIntoTheCollection)
{
    start();
    writeFile("alpha.txt");
    writeFile("other.txt");
    toFreeSelect({"alpha.txt", "other.txt"});
    // The collection was filled first, then the mode switches to the folder listing, and the
    // rename runs from there.
    ctl<platform::TabStrip>("TabStripFilemode")->selectKey("listview");
    listWork();
    replace("alpha", "gamma");
    w->cmdExecute_Click();
    // The rename made from the listing also updates the path stored in the collection, and its row
    // there.
    EXPECT_EQ(w->state().files.lstFiles[1], (QStringList{work() + "/gamma.txt", work() + "/other.txt"}));
    EXPECT_EQ(rowNames(ctl<platform::ListView>("lwDragDrop")), (QStringList{"gamma.txt", "other.txt"}));
}

TEST_F(RunRenameTest, CancelInFreeSelectKeepsTheEntriesThePassDidNotReach)
{
    start();
    for (const char* n : {"x1.txt", "x2.txt", "x3.txt"})
        writeFile(n);
    makeDir("xd");
    toFreeSelect({"x1.txt", "x2.txt", "x3.txt", "xd"});
    replace("x", "y");
    // Cancel is clicked once the first entry is done, so only x1.txt is renamed.
    atFirst([&] { return w->executeState().run.filesDone >= 1; }, [&] { logWin()->cmdCancel->click(); });
    w->cmdExecute_Click();

    // Entries the pass never reached keep their old paths in the collection, and the unreached
    // folder xd is still there.
    EXPECT_EQ(w->state().files.lstFiles[1], (QStringList{work() + "/y1.txt", work() + "/x2.txt", work() + "/x3.txt"}));
    EXPECT_EQ(w->state().files.lstDirs[1], QStringList{work() + "/xd"});
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->count(), 4);
}

TEST_F(RunRenameTest, ADisabledRenameDoesNothing)
{
    start();
    // With no rows listed, the Rename! button is disabled.
    listWork(); // an empty folder: nothing to rename
    replace("x", "y");
    ASSERT_FALSE(ctl<QPushButton>("cmdExecute")->isEnabled());
    // A direct call while the button is disabled must return at once: no log window, no busy
    // pointer and no log.txt.
    w->cmdExecute_Click();
    EXPECT_EQ(logWin(), nullptr);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(ui.mousePointer(), 0);
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "/log.txt"));
}

// F5 runs Rename! from any control of the window; F1 opens the help page.
TEST_F(RunRenameTest, WindowKeysRunAndOpenHelp)
{
    start();
    writeFile("alpha.txt", "A");
    listWork();
    replace("alpha", "gamma");
    ctl<platform::TextBox>("txtFind")->setFocus();
    // The key is sent only after focus has really moved to the box, waiting up to 2000 ms. This
    // shows F5 works from a control that is not the button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl<platform::TextBox>("txtFind")->hasFocus(); }, 2000));
    QTest::keyClick(ctl<platform::TextBox>("txtFind"), Qt::Key_F5);
    EXPECT_TRUE(exists("gamma.txt"));
    EXPECT_FALSE(exists("alpha.txt"));
    ASSERT_TRUE(logWin());
    logWin()->cmdClose->click();

    // The main window is activated again after the log window closes, so that F1 is handled by the
    // main window.
    w->activateWindow();
    ctl<platform::TextBox>("txtReplace")->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl<platform::TextBox>("txtReplace")->hasFocus(); }, 2000));
    QTest::keyClick(ctl<platform::TextBox>("txtReplace"), Qt::Key_F1);
    // The help page is recorded in ui.opened rather than shown, and is matched by its file name.
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_TRUE(ui.opened[0].toLocalFile().endsWith("help.html"));
}

TEST_F(RunRenameTest, AddAndCropCountCharactersOutsideTheBasicPlaneOnDisk)
{
    struct Case {
        bool crop;
        const char* before;
        const char* after;
    };
    // The emoji is one character made of two UTF-16 units. Adding "X" at position 1 puts it after
    // the whole emoji, and cropping one character at position 0 removes the whole emoji.
    for (const Case& c : {Case{false, "😀b.txt", "😀Xb.txt"}, Case{true, "😀b.txt", "b.txt"}}) {
        SCOPED_TRACE(c.after);
        QDir(work()).removeRecursively();
        QDir().mkpath(work());
        writeFile(QString::fromUtf8(c.before), "x");
        // The file is written before start(), so the first listing already shows it.
        start();
        listWork();
        ctl<platform::TabStrip>("TabStrip")->selectKey("AddCrop");
        (c.crop ? ctl<platform::OptionButton>("optCrop") : ctl<platform::OptionButton>("optAdd"))->select();
        ctl<platform::TextBox>("txtAdd")->setText("X");
        ctl<platform::TextBox>("txtAddPos")->setText("1");
        ctl<platform::TextBox>("txtCropNumber")->setText("1");
        ctl<platform::TextBox>("txtCropPos")->setText("0");
        w->cmdExecute_Click();
        // Only the expected name is left on disk. No half-cut surrogate name or leftover original
        // remains.
        EXPECT_EQ(QDir(work()).entryList(QDir::Files), QStringList{QString::fromUtf8(c.after)});
        EXPECT_EQ(readText(work() + "/" + QString::fromUtf8(c.after)), "x");
        // The log names the entry that exists.
        EXPECT_EQ(logLines(), QStringList{QString::fromUtf8("File Renamed: %1 --> %2")
                                              .arg(QString::fromUtf8(c.before), QString::fromUtf8(c.after))});
        w->setExited();
        w.reset();
    }
}
