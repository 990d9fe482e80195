/*
 * Tests for the commands of the file lists: double-click and Enter, "Open" through the desktop
 * launcher, header sorting, dragging rows, keys, F2 and how selected rows are drawn. Each test
 * calls start() first, builds files under work(), lists them and then drives named controls
 * fetched with ctl<> through QTest events or menuCommand(). Results are read back from three
 * places: the window's state (w->state()), what the ui object recorded (boxes in asked, opened
 * URLs in opened, launcher results in urlAnswers) and errors.txt in programFolder(). Before any
 * box appears, ui.answers must hold one queued answer for each box the step is expected to raise.
 */
#include "engine/logs.h"
#include "listui_fixture.h"

#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Adds nothing to ListUiTest; every test uses its helpers as they stand.
class ListCommandsTest : public ListUiTest {};

TEST_F(ListCommandsTest, DoubleClickOnAFreeSelectDirectoryShowsItAsTheWorkingDirectory)
{
    start();
    const QString sub = makeDir("photos");
    writeFile("photos/inside.jpg");
    const QString other = writeFile("other.txt");
    // Free Select then holds two rows, the folder and a file, so the check at the end can count
    // them.
    addToFreeSelect({sub, other});
    ctl<platform::TabStrip>("TabStripFilemode")->selectKey("dragdrop");
    ASSERT_EQ(w->fileMode(), 1);
    // Index 1 of lstFiles and lstDirs holds the Free Select entries; these copies show that the
    // double-click leaves them as they were.
    const QStringList filesBefore = w->state().files.lstFiles[1];
    const QStringList dirsBefore = w->state().files.lstDirs[1];
    const int r = rowOf(ctl<platform::ListView>("lwDragDrop"), "photos");
    ASSERT_GE(r, 0);
    // A double-click on a folder row switches to mode 0 and lists that folder, with a trailing
    // slash in the path box.
    QTest::mouseDClick(viewport(ctl<platform::ListView>("lwDragDrop")), Qt::LeftButton, {},
                       rowPoint(ctl<platform::ListView>("lwDragDrop"), r));
    EXPECT_EQ(w->fileMode(), 0);
    EXPECT_EQ(ctl<platform::TabStrip>("TabStripFilemode")->selectedKey(), "listview");
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), sub + "/");
    EXPECT_EQ(names(ctl<platform::ListView>("lwDirectory")), QStringList{"inside.jpg"});
    EXPECT_EQ(w->state().files.lstFiles[1], filesBefore);
    EXPECT_EQ(w->state().files.lstDirs[1], dirsBefore);
    // The folder row is not taken out of Free Select: the list still shows both rows.
    EXPECT_EQ(names(ctl<platform::ListView>("lwDragDrop")).size(), 2);
}

TEST_F(ListCommandsTest, EnterOpensAFileThroughTheDesktopAndAVanishedRowIsLogged)
{
    start();
    const QString a = writeFile("a.txt");
    writeFile("b.txt");
    listDirectory(work());
    clickRow(ctl<platform::ListView>("lwDirectory"), 0);
    key(ctl<platform::ListView>("lwDirectory"), Qt::Key_Return);
    // Row 0 is a.txt, so Enter hands exactly one URL, that of a.txt, to the desktop.
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0], QUrl::fromLocalFile(a));
    EXPECT_EQ(w->state().preview.previewToken, -1);

    // The row of a file that vanished: one error line, nothing opened.
    QFile::remove(work() + "/b.txt");
    // The list is not refreshed, so row 1 still names the b.txt that was just removed.
    clickRow(ctl<platform::ListView>("lwDirectory"), 1);
    key(ctl<platform::ListView>("lwDirectory"), Qt::Key_Return);
    EXPECT_EQ(ui.opened.size(), 1u);
    // The error line names both the path that was tried (NEWDIR) and the folder that was listed
    // (OLDDIR).
    const QString log = readText(programFolder() + "/errors.txt");
    EXPECT_TRUE(
        log.contains("Error 53 (File not found) lwDirectory_DblClick: NEWDIR=" + work() + "/b.txt OLDDIR=" + work()))
        << log.toStdString();

    // The Free Select hint row names no entry: opening it only logs.
    ctl<platform::TabStrip>("TabStripFilemode")->selectKey("dragdrop");
    // Row 0 of the Free Select list is the hint row "Drop files here...", which names no file.
    clickRow(ctl<platform::ListView>("lwDragDrop"), 0);
    key(ctl<platform::ListView>("lwDragDrop"), Qt::Key_Enter);
    EXPECT_EQ(ui.opened.size(), 1u);
    EXPECT_TRUE(readText(programFolder() + "/errors.txt").contains("lwDragDrop_DblClick: NEWDIR=Drop files here..."));
    // Unlike a folder row, the hint row leaves the list in mode 1.
    EXPECT_EQ(w->fileMode(), 1);
}

// "Open" in a list's menu hands the file to the desktop's launcher as one
// argument. Where the launcher fails (xdg-open ends with 3 without a program
// for the file), a box names the file, its control characters written as
// escapes, and errors.txt gets a line; a launcher that opens it shows nothing.
TEST_F(ListCommandsTest, OpenFromTheMenuNamesAFileTheLauncherCouldNotOpen)
{
    start();
    // The name mixes a leading dash, a quote, a control character, double quotes and an asterisk,
    // so it only arrives intact if the launcher gets it as one URL argument.
    const QString name = QString::fromUtf8("-x it's \x01\"q\"*.txt");
    const QString file = writeFile(name);
    listDirectory(work());
    addToFreeSelect({file});
    // Setting a UserLauncher as ui.launcher makes the menu command start the fake launcher script
    // rather than record the URL.
    UserLauncher desktop;
    ui.launcher = &desktop;
    const QString lineEnd = QStringLiteral("The file ") + file + QStringLiteral(" could not be opened.");
    // Each case names a list, its tab key, its menu item, the handler prefix of its error line and
    // the last line of the script, which sets the launcher's exit status.
    struct Case {
        const char* list;
        const char* tab;
        const char* item;
        const char* handler;
        QByteArray exit;
    };
    const Case cases[] = {
        {"lwDirectory", "listview", "mnuListviewOpen", "lwDirectory_DblClick: ", "exit 3"},
        {"lwDragDrop", "dragdrop", "mnuDragdropOpen", "lwDragDrop_DblClick: ", "exit 3"},
        {"lwDirectory", "listview", "mnuListviewOpen", "lwDirectory_DblClick: ", "exit 0"},
        {"lwDragDrop", "dragdrop", "mnuDragdropOpen", "lwDragDrop_DblClick: ", "exit 0"},
    };
    QStringList expectedLines;
    for (const Case& c : cases) {
        const std::string what = std::string(c.list) + " " + c.exit.toStdString();
        // The script writes its argument count on one line and then its first argument with no
        // newline, so args reads "1\n<url>".
        FakeLauncher fake(FakeLauncher::script("printf '%s\\n' \"$#\" > \"$here/args\"\n"
                                               "printf '%s' \"$1\" >> \"$here/args\"\n" +
                                               c.exit));
        const bool fails = c.exit != "exit 0";
        ui.asked.clear();
        ui.urlAnswers.clear();
        // Only the failing cases raise a box, so a single Ok is queued for them and none for the
        // exit-0 cases.
        ui.answers.assign(fails ? 1 : 0, QMessageBox::Ok);
        ctl<platform::TabStrip>("TabStripFilemode")->selectKey(c.tab);
        auto* lw = ctl<platform::ListView>(c.list);
        const int row = rowOf(lw, name);
        ASSERT_GE(row, 0) << what;
        menuCommand(lw, row, c.item);
        // The launcher ends asynchronously; urlAnswers gets an entry when it does, true when the
        // file was opened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui.urlAnswers.size() == 1u; }, 10000)) << what;
        EXPECT_EQ(ui.urlAnswers[0], !fails) << what;

        QFile args(fake.file("args"));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << what;
        const QByteArray given = args.readAll();
        EXPECT_TRUE(given.startsWith("1\n")) << what << ": " << given.constData();
        // mid(2) drops the "1\n"; the URL must decode strictly back to the exact local path.
        EXPECT_EQ(QUrl::fromEncoded(given.mid(2), QUrl::StrictMode).toLocalFile(), file) << what;

        if (fails) {
            ASSERT_EQ(ui.asked.size(), 1u) << what;
            // In the box, the control character appears as the four characters \x01, and the rest
            // of the name is shown unchanged.
            EXPECT_EQ(ui.asked[0].text,
                      "The file could not be opened:\n\n" + work() +
                          "/-x it's \\x01\"q\"*.txt\n\nThe desktop has no program that could open it.")
                << what;
            EXPECT_EQ(ui.asked[0].icon, QMessageBox::Warning) << what;
            // expectedLines grows across the cases: after the two exit-3 cases it holds two lines,
            // and the exit-0 cases must leave the log at that count.
            expectedLines << escapeControlChars(QString::fromLatin1(c.handler) + lineEnd);
        } else {
            EXPECT_TRUE(ui.asked.empty()) << what;
        }
        const QStringList lines = readLines(programFolder() + "/errors.txt");
        ASSERT_EQ(lines.size(), expectedLines.size()) << what << "\n" << lines.join('\n').toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].endsWith(") " + expectedLines[i])) << lines[i].toStdString();
    }
}

// Run as root, "Open" starts no launcher, not even one on PATH that no other
// user may change: what it would open the file with follows PATH, $BROWSER
// and mimeapps.list, which su -m and sudo -E keep from the user. The box and
// errors.txt name the file and say why.
TEST_F(ListCommandsTest, AsRootOpenStartsNoLauncherAndSaysWhy)
{
    // The test only checks something under an effective uid of 0.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a run as root starts none";
    start();
    const QString file = writeFile("a.txt");
    listDirectory(work());
    addToFreeSelect({file});
    // The script is owned by root and, if it ever runs, leaves a file named ran behind.
    FakeLauncher fake(FakeLauncher::script("echo ran > \"$here/ran\""), FakeLauncher::Owner::Root);
    // The real platform service is used as the launcher, so the root check happens inside it.
    platform::QtUiService desktop;
    ui.launcher = &desktop;
    struct Case {
        const char* list;
        const char* tab;
        const char* item;
        const char* handler;
    };
    const Case cases[] = {
        {"lwDirectory", "listview", "mnuListviewOpen", "lwDirectory_DblClick: "},
        {"lwDragDrop", "dragdrop", "mnuDragdropOpen", "lwDragDrop_DblClick: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ui.asked.clear();
        ui.urlAnswers.clear();
        // Each case expects exactly one warning box.
        ui.answers.assign(1, QMessageBox::Ok);
        ctl<platform::TabStrip>("TabStripFilemode")->selectKey(c.tab);
        auto* lw = ctl<platform::ListView>(c.list);
        const int row = rowOf(lw, "a.txt");
        ASSERT_GE(row, 0);
        menuCommand(lw, row, c.item);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui.urlAnswers.size() == 1u; }, 10000));
        // A launcher answers once it has ended: by now it would have run.
        EXPECT_FALSE(QFileInfo::exists(fake.file("ran")));
        ASSERT_EQ(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0].text,
                  "The file could not be opened:\n\n" + file + "\n\nA run as root opens no other program.");
        EXPECT_EQ(ui.asked[0].icon, QMessageBox::Warning);
        const QStringList lines = readLines(programFolder() + "/errors.txt");
        ASSERT_FALSE(lines.isEmpty());
        // The error line joins the handler prefix, the file name and the reason.
        EXPECT_TRUE(lines.last().endsWith(") " + QString::fromLatin1(c.handler) + "The file " + file +
                                          " could not be opened. A run as root opens no other program."))
            << lines.last().toStdString();
    }
}

// A name that is not UTF-8 is listed with U+FFFD in place of its bytes.
// "Open" hands the launcher the name's bytes, percent-encoded; where the
// launcher cannot open it, and for such a folder, which cannot become the
// working directory, a box and an errors.txt line show the bytes as the logs
// do ("\xFF").
TEST_F(ListCommandsTest, OpenHandsOverTheBytesOfANameThatIsNotUtf8)
{
    start();
    // encodeName gives the path as bytes; POSIX open and mkdir are used so that the raw bytes 0xFF
    // and 0xFE end up in the names.
    const QByteArray work8 = QFile::encodeName(work());
    const QByteArray file = work8 + "/bad\xff.txt";
    const int fd = ::open(file.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::mkdir((work8 + "/dir\xfe").constData(), 0755), 0);
    // chkDirs is set to 1 so that the folder is listed as well.
    ctl<platform::CheckBox>("chkDirs")->setValue(1);
    listDirectory(work());
    auto* lw = ctl<platform::ListView>("lwDirectory");
    // fromUtf8 turns the invalid byte into U+FFFD, which matches the text of the listed row.
    const QString fileRow = QString::fromUtf8("bad\xff.txt");
    const QString folderRow = QString::fromUtf8("dir\xfe");
    ASSERT_TRUE(fileRow.contains(QChar(QChar::ReplacementCharacter)));
    UserLauncher desktop;
    ui.launcher = &desktop;
    // Returns the last line of errors.txt, or an empty string when the log has no lines.
    const auto lastError = [this] {
        const QStringList lines = readLines(programFolder() + "/errors.txt");
        return lines.isEmpty() ? QString() : lines.last();
    };
    for (const QByteArray& exit : {QByteArray("exit 0"), QByteArray("exit 3")}) {
        SCOPED_TRACE(exit.constData());
        FakeLauncher fake(FakeLauncher::script("printf '%s\\n' \"$#\" > \"$here/args\"\n"
                                               "printf '%s' \"$1\" >> \"$here/args\"\n" +
                                               exit));
        const bool fails = exit != "exit 0";
        ui.asked.clear();
        ui.urlAnswers.clear();
        ui.answers.assign(fails ? 1 : 0, QMessageBox::Ok);
        // Kept so the exit-0 run can show that it added no error line.
        const QString errorsBefore = lastError();
        const int row = rowOf(lw, fileRow);
        ASSERT_GE(row, 0);
        menuCommand(lw, row, "mnuListviewOpen");
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui.urlAnswers.size() == 1u; }, 10000));
        EXPECT_EQ(ui.urlAnswers[0], !fails);
        QFile args(fake.file("args"));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        const QByteArray given = args.readAll();
        // The byte itself is percent-encoded as %FF in the URL, with slashes left as they are,
        // rather than the UTF-8 of U+FFFD.
        EXPECT_EQ(given, "1\nfile://" + work8.toPercentEncoding("/") + "/bad%FF.txt");
        EXPECT_EQ(QByteArray::fromPercentEncoding(given.mid(2 + 7)), file);
        if (fails) {
            ASSERT_EQ(ui.asked.size(), 1u);
            // The box writes the byte as the escape \xFF, next to the decoded folder path.
            EXPECT_EQ(ui.asked[0].text, "The file could not be opened:\n\n" + work() +
                                            "/bad\\xFF.txt\n\nThe desktop has no program that could open it.");
            EXPECT_TRUE(lastError().endsWith(") lwDirectory_DblClick: The file " + work() +
                                             "/bad\\xFF.txt could not be opened."))
                << lastError().toStdString();
        } else {
            EXPECT_TRUE(ui.asked.empty());
            EXPECT_EQ(lastError(), errorsBefore);
        }
    }

    // The folder stays where it was, and so does the working directory.
    ui.asked.clear();
    // One Ok is queued for the folder's warning box.
    ui.answers.assign(1, QMessageBox::Ok);
    const int row = rowOf(lw, folderRow);
    ASSERT_GE(row, 0);
    menuCommand(lw, row, "mnuListviewOpen");
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text,
              "The folder could not be opened:\n\n" + work() + "/dir\\xFE\n\nIts name is not valid UTF-8.");
    EXPECT_EQ(ui.asked[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(lastError().endsWith(") lwDirectory_DblClick: The folder " + work() + "/dir\\xFE could not be opened."))
        << lastError().toStdString();
    // The folder name cannot be decoded, so the path box still shows work().
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), work());

    // Gone since it was listed: the line names its bytes too.
    ASSERT_EQ(::unlink(file.constData()), 0);
    // The row is still listed after the unlink, so "Open" reaches the missing-file branch and logs
    // Error 53 with the escaped byte.
    menuCommand(lw, rowOf(lw, fileRow), "mnuListviewOpen");
    EXPECT_TRUE(lastError().endsWith(") Error 53 (File not found) lwDirectory_DblClick: NEWDIR=" + work() +
                                     "/bad\\xFF.txt OLDDIR=" + work()))
        << lastError().toStdString();
    ::rmdir((work8 + "/dir\xfe").constData()); // the clean-up works on decoded names
}

TEST_F(ListCommandsTest, SizeHeaderSortsByBytesBothWaysWithDirectoriesFirstAscending)
{
    {
        // The setting is written, and the store goes out of its scope, before start().
        platform::SettingsStore store;
        store.setValue("showAllColumns", "1");
    }
    start();
    // With sizes 10, 9, 2000 and 100, the order by bytes (9, 10, 100, 2000) differs from both the
    // name order and the text order of the numbers.
    writeFile("ten.bin", QByteArray(10, 'x'));
    writeFile("nine.bin", QByteArray(9, 'x'));
    writeFile("big.bin", QByteArray(2000, 'x'));
    writeFile("hundred.bin", QByteArray(100, 'x'));
    makeDir("folder");
    ctl<platform::CheckBox>("chkDirs")->setValue(1);
    listDirectory(work());
    const int size = ctl<platform::ListView>("lwDirectory")->columnIndex("size");
    ASSERT_GE(size, 0);
    QHeaderView* header = ctl<platform::ListView>("lwDirectory")->reportView()->header();
    // The click lands 5 px inside the size section, halfway down the header.
    const QPoint at(header->sectionViewportPosition(size) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    const QStringList ascending{"folder", "nine.bin", "ten.bin", "hundred.bin", "big.bin"};
    EXPECT_EQ(names(ctl<platform::ListView>("lwDirectory")), ascending);
    // A header sort of the Directory list sets listOrderChanged to -1.
    EXPECT_EQ(w->state().files.listOrderChanged, -1);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    // Descending is the exact reverse, so the folder moves last; directories only come first when
    // sorting ascends.
    EXPECT_EQ(names(ctl<platform::ListView>("lwDirectory")), descending);
    // The order belongs to the list: another header flips it again.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(names(ctl<platform::ListView>("lwDirectory")),
              (QStringList{"folder", "big.bin", "hundred.bin", "nine.bin", "ten.bin"}));
}

TEST_F(ListCommandsTest, FreeSelectSortLeavesTheOrderFlagAlone)
{
    start();
    addToFreeSelect({writeFile("b.txt"), writeFile("a.txt")});
    ctl<platform::TabStrip>("TabStripFilemode")->selectKey("dragdrop");
    // The flag is set to 0 beforehand, so the check can see whether the sort touched it.
    w->state().files.listOrderChanged = 0;
    QHeaderView* header = ctl<platform::ListView>("lwDragDrop")->reportView()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(5, header->height() / 2));
    EXPECT_EQ(names(ctl<platform::ListView>("lwDragDrop")), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(w->state().files.listOrderChanged, 0);
}

TEST_F(ListCommandsTest, DraggingARowMovesItByNeighbourExchanges)
{
    start();
    for (const char* n : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt"})
        writeFile(n);
    listDirectory(work());
    platform::ListView* lw = ctl<platform::ListView>("lwDirectory");
    // Press on the from row, move through the midpoint to the to row, then release there.
    auto drag = [&](int from, int to) {
        QTest::mousePress(viewport(lw), Qt::LeftButton, {}, rowPoint(lw, from));
        QTest::mouseMove(viewport(lw), rowPoint(lw, (from + to) / 2));
        QTest::mouseMove(viewport(lw), rowPoint(lw, to));
        QTest::mouseRelease(viewport(lw), Qt::LeftButton, {}, rowPoint(lw, to));
    };
    // Rows are zero-based: 2.txt moves to index 4 and the rows in between each move up by one.
    drag(1, 4); // row 2 onto row 5
    EXPECT_EQ(names(lw), (QStringList{"1.txt", "3.txt", "4.txt", "5.txt", "2.txt", "6.txt"}));
    EXPECT_TRUE(lw->isSelected(4));
    EXPECT_EQ(lw->selectedCount(), 1);
    EXPECT_EQ(w->state().files.listOrderChanged, -1);
    // Column 2 holds the row's folder; joined with the name it gives the full path.
    EXPECT_EQ(lw->subItem(4, 2) + lw->text(4), work() + "/2.txt") << "the directory travels with the name";
    drag(4, 1); // and back
    EXPECT_EQ(names(lw), (QStringList{"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt"}));
    EXPECT_TRUE(lw->isSelected(1));
    // The path lists keep their order.
    EXPECT_EQ(w->state().files.lstFiles[0].first(), work() + "/1.txt");
    // A plain click after the drag selects, it does not drag.
    clickRow(lw, 3);
    EXPECT_EQ(names(lw), (QStringList{"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt"}));
}

TEST_F(ListCommandsTest, KeysOfTheLists)
{
    start();
    for (const char* n : {"a.txt", "b.txt", "c.txt"})
        writeFile(n);
    listDirectory(work());
    platform::ListView* lw = ctl<platform::ListView>("lwDirectory");
    clickRow(lw, 1);
    // Ctrl+A selects all three rows and puts the count in the status bar, leaving the pointer at 0
    // and the window enabled.
    key(lw, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(lw->selectedCount(), 3);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "3 items selected...");
    EXPECT_EQ(ui.mousePointer(), 0);
    EXPECT_TRUE(w->isEnabled());
    // Only the current row (1, b.txt) is copied, even though all three rows are selected.
    key(lw, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clip(), "b.txt");
    // A middle click copies the current row's name too.
    QGuiApplication::clipboard()->setText("x");
    QTest::mouseClick(viewport(lw), Qt::MiddleButton, {}, rowPoint(lw, 2));
    EXPECT_EQ(clip(), lw->text(lw->currentRow()));
    // A click on empty space clears the selection and requests a preview.
    key(lw, Qt::Key_A, Qt::ControlModifier);
    // Reset to 0 so the click on empty space can be seen to set it to -1.
    w->state().preview.previewRequested = 0;
    QTest::mouseClick(viewport(lw), Qt::LeftButton, {}, emptyPoint(lw));
    EXPECT_EQ(lw->selectedCount(), 0);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "0 items selected...");
    EXPECT_EQ(w->state().preview.previewRequested, -1);
    // With Ctrl held the selection stays.
    key(lw, Qt::Key_A, Qt::ControlModifier);
    QTest::mouseClick(viewport(lw), Qt::LeftButton, Qt::ControlModifier, emptyPoint(lw));
    EXPECT_EQ(lw->selectedCount(), 3);
}

TEST_F(ListCommandsTest, F2LeavesNothingSelectedAndShowsZero)
{
    start();
    writeFile("a.txt");
    writeFile("b.txt");
    listDirectory(work());
    platform::ListView* lw = ctl<platform::ListView>("lwDirectory");
    key(lw, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(lw->selectedCount(), 2);
    // F2 clears the selection in both the view and the state, and opens an editor.
    key(lw, Qt::Key_F2);
    EXPECT_EQ(lw->selectedCount(), 0);
    EXPECT_EQ(w->state().files.selectedCount, 0);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "0 items selected...");
    EXPECT_TRUE(editor(lw));
    // Escape closes the editor without renaming anything.
    QTest::keyClick(editor(lw), Qt::Key_Escape);

    // On the hint row no edit opens, yet the selection is cleared and counted.
    ctl<platform::TabStrip>("TabStripFilemode")->selectKey("dragdrop");
    // Row 0 of Free Select is the hint row.
    clickRow(ctl<platform::ListView>("lwDragDrop"), 0);
    key(ctl<platform::ListView>("lwDragDrop"), Qt::Key_F2);
    EXPECT_FALSE(editor(ctl<platform::ListView>("lwDragDrop")));
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->selectedCount(), 0);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "0 items selected...");
}

TEST_F(ListCommandsTest, AHeaderClickAlwaysChangesTheOrderShown)
{
    start();
    writeFile("b.txt");
    writeFile("a.txt");
    writeFile("c.txt");
    listDirectory(work());
    auto* lw = ctl<platform::ListView>("lwDirectory");
    const QStringList ascending{"a.txt", "b.txt", "c.txt"};
    const QStringList descending{"c.txt", "b.txt", "a.txt"};
    // The directory is read in ascending name order, so no sort has been applied yet.
    ASSERT_EQ(names(lw), ascending); // read in ascending name order
    QHeaderView* header = lw->reportView()->header();
    const QPoint name(header->sectionViewportPosition(0) + 5, header->height() / 2);
    // The rows already ascend by name: the first click descends, the next ascends.
    for (const QStringList& expected : {descending, ascending, descending}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
        EXPECT_EQ(names(lw), expected);
    }

    // The Free Select list stands in the order its entries were added: it ascends first.
    clickButton(ctl<platform::TabStrip>("TabStripFilemode")->tabButton(1));
    // Added in the order b, c, a, so the first click ascends and the second one descends.
    toFreeSelect({"b.txt", "c.txt", "a.txt"});
    auto* fs = ctl<platform::ListView>("lwDragDrop");
    QHeaderView* fsHeader = fs->reportView()->header();
    const QPoint fsName(fsHeader->sectionViewportPosition(0) + 5, fsHeader->height() / 2);
    for (const QStringList& expected : {ascending, descending}) {
        QTest::mouseClick(fsHeader->viewport(), Qt::LeftButton, {}, fsName);
        EXPECT_EQ(names(fs), expected);
    }
}

TEST_F(ListCommandsTest, SelectedRowsStayReadableWithGuidelines)
{
    start();
    writeFile("abcdefgh.txt");
    writeFile("other.txt");
    listDirectory(work());
    auto* lw = ctl<platform::ListView>("lwDirectory");
    clickRow(lw, 0);
    ASSERT_TRUE(lw->isSelected(0));
    // The name cell of the selected row shows its text: pixels that stand out
    // clearly from the cell's background.
    auto textPixels = [&] {
        QAbstractItemView* v = view(lw);
        const QRect cell = v->visualRect(lw->model()->index(0, 0));
        const QImage shot = v->viewport()->grab().toImage();
        // The background is sampled 3 px inside the cell's right edge, at half its height.
        const QColor background = shot.pixelColor(cell.right() - 3, cell.center().y());
        int n = 0;
        // Only pixels from 24 px into the cell are counted, skipping 2 px at the top and edges; a
        // pixel counts when its gray level differs by more than 80.
        for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
            for (int x = cell.left() + 24; x < cell.right() - 4; ++x)
                if (std::abs(qGray(shot.pixel(x, y)) - qGray(background.rgb())) > 80)
                    ++n;
        return n;
    };
    // With grid lines on and off, the selected name cell must show more than 20 such pixels.
    for (bool gridLines : {true, false}) {
        lw->setGridLines(gridLines);
        EXPECT_GT(textPixels(), 20) << gridLines;
    }
}
