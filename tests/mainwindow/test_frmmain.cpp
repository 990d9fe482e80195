/*
 * Drives the main window through its named controls. Each test calls start() to build the window
 * w, then reaches controls by object name through ctl, sets values, clicks or types, and checks
 * which panels, views, enabled states and status texts follow. listSample fills the working folder
 * and lists it, so tests that need real entries get two text files and one subdirectory. The
 * scripted ui stands in for user-facing effects: it takes a mouse pointer value, records questions
 * asked and console lines, and runs an onEscapeRead hook, so side effects can be counted without
 * real dialogs.
 */
#include "mainwindow/frmmain.h"
#include "mainwindow_fixture.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QToolButton>

class MainWindowTest : public MainWindowFixture<> {
protected:
    // The folder is read first and the views are refreshed from what was read; the subdirectory is
    // listed only when directories are ticked.
    void listSample()
    {
        writeFile("a.txt");
        writeFile("b.txt");
        makeDir("sub");
        ctl<QComboBox>("txtPath")->setEditText(work());
        w->readDirectory();
        w->updateFileViews();
    }
};

// On the default Case tab only frmConvertCase is visible among the eight panel frames checked. The
// drop list holds a single bold italic hint row in view 1. The last check shows that the name
// "frame(13)", index included, leads to exactly that group box.
TEST_F(MainWindowTest, StartsWithTitleDefaultTabAndHintRow)
{
    start();
    EXPECT_EQ(w->windowTitle(), "Vexor Renamer 4.62 - Press F1 for Help");
    EXPECT_EQ(ctl<platform::TabStrip>("TabStrip")->selectedKey(), "Case");
    for (QFrame* f :
         {ctl<QFrame>("frmFindReplace"), ctl<QFrame>("frmSetAttributes"), ctl<QFrame>("frmAddCrop"),
          ctl<QFrame>("frmMp3Tag"), ctl<QFrame>("frmEnum"), ctl<QFrame>("frmFormat"), ctl<QFrame>("frmMisc")})
        EXPECT_FALSE(f->isVisible()) << f->objectName().toStdString();
    EXPECT_TRUE(ctl<QFrame>("frmConvertCase")->isVisible());
    ASSERT_EQ(ctl<platform::ListView>("lwDragDrop")->count(), 1);
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->text(0), "Drop files here...");
    EXPECT_TRUE(ctl<platform::ListView>("lwDragDrop")->listFont().bold());
    EXPECT_TRUE(ctl<platform::ListView>("lwDragDrop")->listFont().italic());
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->view(), 1);
    EXPECT_EQ(w->findChild<QWidget*>("frame(13)"), ctl<QGroupBox>("frame(13)"));
}

TEST_F(MainWindowTest, CountsShowInTheMainPanel)
{
    start();
    listSample();
    // The subdirectory counts only once chkDirs is ticked, and ticking it updates the main panel
    // without another explicit read.
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "2 Files, 0 Directories");
    ctl<platform::CheckBox>("chkDirs")->setValue(1);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "2 Files, 1 Directories");
}

// The Mp3 tab ticks files, unticks and disables directories, and disables chkProcessFilename;
// dirsAllowed reads 0 there and -1 again after switching to Replace.
TEST_F(MainWindowTest, Mp3TabForcesFilesOnly)
{
    start();
    ctl<platform::CheckBox>("chkDirs")->setValue(1);
    ctl<platform::TabStrip>("TabStrip")->selectKey("Mp3");
    EXPECT_EQ(ctl<platform::CheckBox>("chkFiles")->value(), 1);
    EXPECT_EQ(ctl<platform::CheckBox>("chkDirs")->value(), 0);
    EXPECT_FALSE(ctl<platform::CheckBox>("chkDirs")->isEnabled());
    EXPECT_EQ(w->dirsAllowed(), 0);
    EXPECT_FALSE(ctl<platform::CheckBox>("chkProcessFilename")->isEnabled());
    ctl<platform::TabStrip>("TabStrip")->selectKey("Replace");
    EXPECT_TRUE(ctl<platform::CheckBox>("chkDirs")->isEnabled());
    EXPECT_EQ(w->dirsAllowed(), -1);
}

// Free Select, key "dragdrop", sets fileMode to 1 and hides the path, pattern and directory
// button. It disables the three scope boxes but keeps their ticks, so switching back to "listview"
// finds them as they were.
TEST_F(MainWindowTest, FreeSelectHidesTheDirectoryControls)
{
    start();
    ctl<platform::CheckBox>("chkDirs")->setValue(1);
    ctl<platform::TabStrip>("TabStripFilemode")->selectKey("dragdrop");
    EXPECT_EQ(w->fileMode(), 1);
    EXPECT_FALSE(ctl<QComboBox>("txtPath")->isVisible());
    EXPECT_FALSE(ctl<platform::TextBox>("txtPattern")->isVisible());
    EXPECT_FALSE(ctl<QToolButton>("cmdShowDirReq")->isVisible());
    EXPECT_FALSE(ctl<platform::CheckBox>("chkFiles")->isEnabled());
    EXPECT_FALSE(ctl<platform::CheckBox>("chkDirs")->isEnabled());
    EXPECT_FALSE(ctl<platform::CheckBox>("chkSub")->isEnabled());
    EXPECT_EQ(ctl<platform::CheckBox>("chkDirs")->value(), 1); // ticks stay
    EXPECT_TRUE(ctl<platform::ListView>("lwDragDrop")->isVisible());
    EXPECT_TRUE(ctl<QToolButton>("cmdDragDropAdd")->isVisible());
    ctl<platform::TabStrip>("TabStripFilemode")->selectKey("listview");
    EXPECT_TRUE(ctl<QComboBox>("txtPath")->isVisible());
    EXPECT_TRUE(ctl<platform::CheckBox>("chkDirs")->isEnabled());
}

TEST_F(MainWindowTest, FilesAndDirectoriesNeverBothUnticked)
{
    start();
    ctl<platform::CheckBox>("chkDirs")->setValue(0);
    // Clicks go to the indicator point so they toggle the box. Unticking files while directories
    // are off ticks directories, the reverse ticks files, and filename and extension follow the
    // same rule.
    QTest::mouseClick(ctl<platform::CheckBox>("chkFiles"), Qt::LeftButton, {},
                      indicatorPoint(ctl<platform::CheckBox>("chkFiles")));
    EXPECT_EQ(ctl<platform::CheckBox>("chkDirs")->value(), 1);
    QTest::mouseClick(ctl<platform::CheckBox>("chkDirs"), Qt::LeftButton, {},
                      indicatorPoint(ctl<platform::CheckBox>("chkDirs")));
    EXPECT_EQ(ctl<platform::CheckBox>("chkFiles")->value(), 1);
    ctl<platform::CheckBox>("chkProcessFilename")->setValue(0);
    EXPECT_EQ(ctl<platform::CheckBox>("chkProcessFileExt")->value(), 1);
}

// Tree view disables preview, thumbnails and only-selected and shows TreeView; unticking it
// enables preview again and brings back lwDirectory.
TEST_F(MainWindowTest, ViewAsTreeDisablesPreviewThumbnailsAndOnlySelected)
{
    start();
    ctl<platform::CheckBox>("chkShowTreeview")->setValue(1);
    EXPECT_FALSE(ctl<platform::CheckBox>("chkPreview")->isEnabled());
    EXPECT_FALSE(ctl<platform::CheckBox>("chkThumbnails")->isEnabled());
    EXPECT_FALSE(ctl<platform::CheckBox>("chkOnlyRenameSelected")->isEnabled());
    EXPECT_TRUE(ctl<QTreeWidget>("TreeView")->isVisible());
    ctl<platform::CheckBox>("chkShowTreeview")->setValue(0);
    EXPECT_TRUE(ctl<platform::CheckBox>("chkPreview")->isEnabled());
    EXPECT_TRUE(ctl<platform::ListView>("lwDirectory")->isVisible());
}

TEST_F(MainWindowTest, CloseIsRefusedWhileDisabledOrBusy)
{
    start();
    // Both close attempts must return false and leave the window shown: first while it is
    // disabled, then while the pointer is set to 11.
    w->setEnabled(false);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    w->setEnabled(true);
    ui.setMousePointer(11);
    EXPECT_FALSE(w->close());
    // The pointer goes back to 0, so the refusal does not carry on past this test.
    ui.setMousePointer(0);
}

// On the Replace tab an empty find box keeps cmdExecute disabled, and typing one character enables
// it.
TEST_F(MainWindowTest, GateFollowsPanelInput)
{
    start();
    listSample();
    ctl<platform::TabStrip>("TabStrip")->selectKey("Replace");
    EXPECT_FALSE(ctl<QPushButton>("cmdExecute")->isEnabled());
    QTest::keyClicks(ctl<platform::TextBox>("txtFind"), "a");
    EXPECT_TRUE(ctl<QPushButton>("cmdExecute")->isEnabled());
    w->frame_Click(14); // batch replace with an empty list
    EXPECT_TRUE(ctl<platform::OptionButton>("optReplaceBatch")->isChecked());
    EXPECT_FALSE(ctl<QPushButton>("cmdExecute")->isEnabled());
}

TEST_F(MainWindowTest, ThumbnailBoxesSwitchTheViewAndMakePicturesOnce)
{
    start();
    auto click = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, indicatorPoint(box)); };
    // The hint row holds no entries: the box does not tick.
    ASSERT_TRUE(ctl<platform::ListView>("lwDirectory")->listFont().bold());
    ASSERT_EQ(ctl<platform::ListView>("lwDirectory")->text(0), "Please choose a working directory...");
    const int hintView = ctl<platform::ListView>("lwDirectory")->view();
    click(ctl<platform::CheckBox>("chkThumbnails"));
    EXPECT_EQ(ctl<platform::CheckBox>("chkThumbnails")->value(), 0);
    EXPECT_EQ(ctl<platform::ListView>("lwDirectory")->view(), hintView);
    EXPECT_TRUE(ctl<platform::CheckBox>("chkPreview")->isEnabled());

    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // The saved picture plus the two sample text files make three listed files, which is the "3
    // Files" status text below.
    ASSERT_TRUE(picture.save(writeFile("photo.jpg"), "JPG"));
    listSample();
    int generated = 0;
    // onEscapeRead counts how often the picture making calls back into ui; it reaches three here
    // and must still be three after the box is ticked again.
    ui.onEscapeRead = [&] { ++generated; };
    click(ctl<platform::CheckBox>("chkThumbnails"));
    EXPECT_EQ(ctl<platform::CheckBox>("chkThumbnails")->value(), 1);
    EXPECT_EQ(ctl<platform::ListView>("lwDirectory")->view(), 0);
    EXPECT_FALSE(ctl<platform::CheckBox>("chkPreview")->isEnabled());
    EXPECT_FALSE(ctl<platform::CheckBox>("chkShowTreeview")->isEnabled());
    EXPECT_EQ(generated, 3);
    EXPECT_EQ(w->state().files.thumbnailsShownDir, -1);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "3 Files, 0 Directories");
    const platform::ImageList& large = w->state().files.imagelistSysIconsLarge;
    int photo = -1;
    for (int i = 0; i < ctl<platform::ListView>("lwDirectory")->count(); ++i)
        if (ctl<platform::ListView>("lwDirectory")->text(i) == "photo.jpg")
            photo = i;
    ASSERT_GE(photo, 0);
    // largeIcon is 1-based, hence the minus one, and the photo's large picture is keyed by its
    // full path in the working folder.
    EXPECT_EQ(large.keys.at(ctl<platform::ListView>("lwDirectory")->row(photo).largeIcon - 1), work() + "/photo.jpg");

    click(ctl<platform::CheckBox>("chkThumbnails"));
    // Unticking switches the list to view 3 and enables preview and tree view again; ticking once
    // more returns to view 0 without remaking the pictures.
    EXPECT_EQ(ctl<platform::ListView>("lwDirectory")->view(), 3);
    EXPECT_TRUE(ctl<platform::CheckBox>("chkPreview")->isEnabled());
    EXPECT_TRUE(ctl<platform::CheckBox>("chkShowTreeview")->isEnabled());
    click(ctl<platform::CheckBox>("chkThumbnails"));
    EXPECT_EQ(ctl<platform::ListView>("lwDirectory")->view(), 0);
    EXPECT_EQ(generated, 3) << "the pictures are made once";

    // The Free Select list's box refuses while the list shows "Drop files here...".
    ctl<platform::TabStrip>("TabStripFilemode")->selectKey("dragdrop");
    // The Free Select box refuses in the same way while its list shows only the hint row, and
    // lwDragDrop stays in view 1.
    click(ctl<platform::CheckBox>("chkThumbnailsFreeSelect"));
    EXPECT_EQ(ctl<platform::CheckBox>("chkThumbnailsFreeSelect")->value(), 0);
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->view(), 1);
}

TEST_F(MainWindowTest, ANewThumbnailSizeRemakesTheFreeSelectPictures)
{
    start();
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(writeFile("photo.jpg"), "JPG"));
    writeFile("notes.txt");
    ctl<platform::TabStrip>("TabStripFilemode")->selectKey("dragdrop");
    // A plain font and two real rows replace the hint row, so the Free Select thumbnail box can
    // tick; cells[0] holds the name and cells[2] the folder with a trailing slash.
    ctl<platform::ListView>("lwDragDrop")->setListFont(QApplication::font());
    std::vector<platform::ListRow> rows(2);
    rows[0].cells[0] = "photo.jpg";
    rows[1].cells[0] = "notes.txt";
    for (platform::ListRow& r : rows)
        r.cells[2] = work() + "/";
    ctl<platform::ListView>("lwDragDrop")->setRows(rows);
    QTest::mouseClick(ctl<platform::CheckBox>("chkThumbnailsFreeSelect"), Qt::LeftButton, {},
                      indicatorPoint(ctl<platform::CheckBox>("chkThumbnailsFreeSelect")));
    ASSERT_EQ(w->state().files.thumbnailsShownFreeSel, -1);
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->view(), 0);

    w->listOptions().thumbsWidth = 96;
    w->listOptions().thumbsHeight = 40;
    // After the size changes to 96 by 40, resetIconLists remakes the photo's large picture at that
    // size, keyed by its path. The small icons and the text file's large icon are keyed by ">"
    // plus the upper-case extension, and the folder list's large image list takes the new size
    // too.
    w->resetIconLists();
    const platform::ImageList& small = w->state().files.imagelistSysIconsFreeSelect;
    const platform::ImageList& large = w->state().files.imagelistSysIconsFreeSelectLarge;
    EXPECT_EQ(large.keys.at(ctl<platform::ListView>("lwDragDrop")->row(0).largeIcon - 1), work() + "/photo.jpg");
    EXPECT_EQ(large.image(ctl<platform::ListView>("lwDragDrop")->row(0).largeIcon).size(), QSize(96, 40));
    EXPECT_EQ(small.keys.at(ctl<platform::ListView>("lwDragDrop")->row(0).smallIcon - 1), ">JPG");
    EXPECT_EQ(small.keys.at(ctl<platform::ListView>("lwDragDrop")->row(1).smallIcon - 1), ">TXT");
    EXPECT_EQ(large.keys.at(ctl<platform::ListView>("lwDragDrop")->row(1).largeIcon - 1), ">TXT");
    EXPECT_EQ(w->state().files.thumbnailsShownFreeSel, -1);
    EXPECT_EQ(w->state().files.imagelistSysIconsLarge.size, QSize(96, 40));
}

TEST_F(MainWindowTest, CaptionsAndToolTipsReadRight)
{
    start();
    EXPECT_EQ(ctl<QToolButton>("cmdShowDirReq")->toolTip(), "Change Directory");
    EXPECT_EQ(ctl<QToolButton>("cmdParentDir")->toolTip(), "Parent Directory");
    EXPECT_EQ(ctl<QToolButton>("cmdRefresh")->toolTip(), "Refresh Directory (F12)");
    EXPECT_EQ(ctl<QCheckBox>("chkSpaceEnd")->text(), "Remove trailing spaces");
    auto* format = ctl<QComboBox>("cmbFormat");
    EXPECT_GE(format->findText("Accessed Date <ADATE>"), 0);
    EXPECT_GE(format->findText("Accessed Time <ATIME>"), 0);
}

// A window started from a terminal tells an error line that errors.txt cannot
// take there, as an unattended run does; no box asks about it.
TEST_F(MainWindowTest, AnErrorLineErrorsTxtCannotTakeGoesToStandardErrorNotToABox)
{
    // errors.txt and replace.txt are made as folders, so the log cannot be written and the
    // configuration file cannot be read.
    ASSERT_TRUE(QDir().mkpath(programFolder() + "/errors.txt"));
    ASSERT_TRUE(QDir().mkpath(programFolder() + "/replace.txt")); // an error line at the start
    start();
    // No question is asked; both problems go to the console, and the second line is only checked
    // from the ")" to its end.
    EXPECT_TRUE(ui.asked.empty());
    ASSERT_EQ(ui.consoleLines.size(), 2) << ui.consoleLines.join('\n').toStdString();
    EXPECT_EQ(ui.consoleLines[0],
              "Vexor Renamer: Cannot write to the error log " + programFolder() + "/errors.txt: Is a directory");
    EXPECT_TRUE(ui.consoleLines[1].endsWith(") The configuration file " + programFolder() +
                                            "/replace.txt was not read (it is a folder); it is left unchanged."))
        << ui.consoleLines[1].toStdString();
}
