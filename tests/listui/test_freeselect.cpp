/*
 * Drives the Free Select list of the main window through its real widgets and checks the stores,
 * status panels, icon lists and signals that result. FreeSelectTest starts the window, keeps the
 * FreeSelectCommands part and records every text the "main" status panel receives, so progress
 * percentages can be compared in the order they were shown. Its helpers switch to the Free Select
 * tab, send a drag-enter and a drop to a list's viewport, click report rows, and assert either the
 * empty hint state or the idle state that every add must end in. In the stores, index 1 holds Free
 * Select entries and index 0 holds the Directory list's entries.
 */
#include "listui/freeselectcommands.h"
#include "mainwindow/frmmain.h"
#include "mainwindow_fixture.h"
#include "test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <unistd.h>

class FreeSelectTest : public MainWindowFixture<> {
protected:
    FreeSelectCommands* fs = nullptr;
    QStringList mainTexts; // every text the "main" panel was given

    void start()
    {
        MainWindowFixture::start();
        fs = part<FreeSelectCommands>();
        ASSERT_NE(fs, nullptr);
        // Connected after the base start, so only texts set from here on are recorded; tests clear
        // mainTexts right before the step whose progress they compare.
        QObject::connect(ctl<platform::StatusPanels>("StatusBar"), &platform::StatusPanels::panelTextSet, w.get(),
                         [this](const QString& key, const QString& text) {
                             if (key == "main")
                                 mainTexts << text;
                         });
    }
    void showFreeSelect()
    {
        // Tab button 1 is the Free Select mode; the assert makes sure the click really switched
        // fileMode before the test goes on.
        QTest::mouseClick(ctl<platform::TabStrip>("TabStripFilemode")->tabButton(1), Qt::LeftButton);
        ASSERT_EQ(w->fileMode(), 1);
    }
    // Filtering on "%" keeps only the "Adding Files... n%" texts, so summaries such as "3 Files, 0
    // Directories" and "Clearing..." drop out of the comparison.
    QStringList percentTexts() const { return mainTexts.filter("%"); }
    // The preview timer's ticks leave a preview request alone, so a test reads it.
    void holdPreviewRequests() { QObject::disconnect(ctl<QTimer>("tmrPreview"), &QTimer::timeout, w.get(), nullptr); }

    // A shell drop of local files onto the list's visible view, as the user
    // makes it; the add runs right after the drop has been taken.
    bool drop(platform::ListView* list, const QStringList& paths, const QString& text = {})
    {
        // The mime data lives on the stack; it outlives both events because sendEvent delivers
        // them synchronously.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        // The URL list is set only when there are paths, so a text-only drag carries no URLs at
        // all, which is the case DropsWithoutLocalFilesAreNotTaken relies on.
        if (!urls.isEmpty())
            mime.setUrls(urls);
        if (!text.isEmpty())
            mime.setText(text);
        // activeView is whichever view the list currently shows (report or icons), so the drop
        // goes where a user would see it; the event position is the viewport's centre.
        QWidget* viewport = qobject_cast<QAbstractItemView*>(list->activeView())->viewport();
        const QPoint pos = viewport->rect().center();
        QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        // A view that refuses the enter would never be offered the drop, so no drop event is sent
        // and false tells the test the drag was rejected.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &dropped);
        // Runs the work that follows the accepted drop, so the add has finished and the stores and
        // panels are final when the helper returns.
        QCoreApplication::processEvents();
        return dropped.isAccepted();
    }
    // Clicks a row of the list's report view; Ctrl adds it to the selection.
    void clickRow(platform::ListView* list, int row, Qt::KeyboardModifiers mods = {})
    {
        QTreeView* v = list->reportView();
        // The rect of column 0 is invalid for a row that does not exist or is not laid out; the
        // assert names that row instead of clicking at a meaningless point.
        const QRect r = v->visualRect(list->model()->index(row, 0));
        ASSERT_TRUE(r.isValid()) << row;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, r.center());
    }
    QStringList names(const platform::ListView* list) const
    {
        QStringList n;
        for (int r = 0; r < list->count(); ++r)
            n << list->text(r);
        return n;
    }
    void expectHintState()
    {
        // The hint state: one unselected row "Drop files here..." with icon 0, a bold italic 10 pt
        // font and view 1, while both Free Select stores are empty.
        const platform::ListView* l = ctl<platform::ListView>("lwDragDrop");
        ASSERT_EQ(l->count(), 1);
        EXPECT_EQ(l->text(0), "Drop files here...");
        EXPECT_EQ(l->row(0).smallIcon, 0);
        EXPECT_TRUE(l->listFont().bold());
        EXPECT_TRUE(l->listFont().italic());
        EXPECT_EQ(l->listFont().pointSize(), 10);
        EXPECT_EQ(l->view(), 1);
        EXPECT_FALSE(l->isSelected(0));
        EXPECT_TRUE(w->state().files.lstFiles[1].isEmpty());
        EXPECT_TRUE(w->state().files.lstDirs[1].isEmpty());
    }
    void expectIdle()
    {
        // Every add path, including a cancel or an Escape, must re-enable the window, restore
        // mouse pointer 0 and clear the bulk-add flag.
        EXPECT_TRUE(w->isEnabled());
        EXPECT_EQ(ui.mousePointer(), 0);
        EXPECT_FALSE(fs->bulkAddRunning());
    }
};

// The dialog shows a percent before each file: the characters of the names before it over the
// characters after the folder, slashes included. Here 6 + 6 + 11 = 23, so the second file shows 5
// of 23 = 22% and the third 10 of 23 = 43%.
TEST(FreeSelectProgress, PercentagesOfTheDialogAndOfDrops)
{
    // Names of 5, 5 and 10 characters: 23 characters after the folder.
    EXPECT_EQ(addDialogPercents({"/wxyz/aaaaa", "/wxyz/bbbbb", "/wxyz/cccccccccc"}), (std::vector<int>{0, 22, 43}));
    // Only the names count, whatever the folder.
    EXPECT_EQ(addDialogPercents({"/aaaaa", "/bbbbb", "/cccccccccc"}), (std::vector<int>{0, 22, 43}));
    // "/x" and "/y" give 4 characters; before the second file one name character is done: 1 of 4 =
    // 25%.
    EXPECT_EQ(addDialogPercents({"/a/x", "/a/y"}), (std::vector<int>{0, 25}));
    struct Case {
        int i, n, percent;
    };
    // stepPercent is step i of n in percent. The cases send halves to the even neighbour: 1/8 =
    // 12.5 gives 12 and 3/8 = 37.5 gives 38, while 2/3 = 66.7 gives 67.
    for (const Case& c :
         {Case{1, 4, 25}, Case{4, 4, 100}, Case{1, 8, 12}, Case{3, 8, 38}, Case{1, 3, 33}, Case{2, 3, 67}})
        EXPECT_EQ(stepPercent(c.i, c.n), c.percent) << c.i << "/" << c.n;
}

TEST_F(FreeSelectTest, DragDropAddListsEachExistingEntryOnce)
{
    start();
    const QString file = writeFile("a.txt");
    makeDir("d");
    QString doubled = work() + "//a.txt";
    // dragDropAdd takes its path by reference and leaves it normalised; the next line checks that
    // the doubled slash is gone from the caller's string.
    fs->dragDropAdd(doubled);
    EXPECT_EQ(doubled, file);
    ASSERT_EQ(ctl<platform::ListView>("lwDragDrop")->count(), 1);
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->text(0), "a.txt");
    // Column 2 holds the entry's folder with a trailing "/".
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->subItem(0, 2), work() + "/");
    EXPECT_FALSE(ctl<platform::ListView>("lwDragDrop")->listFont().italic());
    EXPECT_FALSE(ctl<platform::ListView>("lwDragDrop")->listFont().bold());
    // The first real entry turns off the hint's bold italic font and moves the list from view 1 to
    // view 3.
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->view(), 3);

    // Nothing more: the same entry again, a missing path, the root, a name
    // relative to the program's working directory (even where one exists there).
    const QString savedCwd = QDir::currentPath();
    // With the working directory at work(), "a.txt" and "d" exist relative to it, so only a
    // refusal of relative names keeps the count at 1.
    QDir::setCurrent(work());
    for (QString p :
         {file, work() + "//a.txt", work() + "/missing.txt", QString("/"), QString("a.txt"), QString("d")}) {
        fs->dragDropAdd(p);
        EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->count(), 1) << p.toStdString();
    }
    // Restores the process-wide working directory so later tests see the one they started with.
    QDir::setCurrent(savedCwd);
    EXPECT_EQ(w->state().files.lstFiles[1], QStringList{file});
    EXPECT_TRUE(w->state().files.lstDirs[1].isEmpty());
    // None of the refused paths writes to the program's error file.
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "/errors.txt"));
}

TEST_F(FreeSelectTest, AddDialogWithThreeFilesShowsItsProgressAndKeepsTheFolder)
{
    start();
    // The remembered folder carries a trailing "/" so the check on openDirs shows that it is
    // removed before the dialog opens.
    w->state().settings.dragDropAddPath = work() + "/";
    const QString folder = makeDir("pics");
    const QStringList chosen = {writeFile("pics/aaaaa"), writeFile("pics/bbbbb"), writeFile("pics/cccccccccc")};
    // Each entry of openAnswers is the file list the next open dialog returns; an empty entry
    // stands for a cancel.
    ui.openAnswers.push_back(chosen);
    showFreeSelect();
    holdPreviewRequests();
    // Preset to 0 so the -1 checked below can only come from the add.
    w->state().preview.previewRequested = 0;
    mainTexts.clear();
    QTest::mouseClick(ctl<QToolButton>("cmdDragDropAdd"), Qt::LeftButton);

    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].title, "Select Files To Add");
    EXPECT_EQ(ui.openDirs.value(0), work()); // one trailing "/" removed
    EXPECT_EQ(ui.openFilters.value(0), "All Files (*)");
    // Three files give three texts, each shown before its file, so 100% never appears; see
    // PercentagesOfTheDialogAndOfDrops for the 22 and 43.
    EXPECT_EQ(percentTexts(), (QStringList{"Adding Files... 0%", "Adding Files... 22%", "Adding Files... 43%"}));
    EXPECT_EQ(names(ctl<platform::ListView>("lwDragDrop")), (QStringList{"aaaaa", "bbbbb", "cccccccccc"}));
    EXPECT_EQ(w->state().files.lstFiles[1], chosen);
    // After several files the remembered folder has no trailing "/", unlike the single-file case
    // in AddDialogCancelAndSingleFiles.
    EXPECT_EQ(w->state().settings.dragDropAddPath, folder);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "3 Files, 0 Directories");
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "0 items selected...");
    EXPECT_EQ(w->state().preview.previewRequested, -1);
    EXPECT_TRUE(ctl<platform::ListView>("lwDragDrop")->hasFocus());
    expectIdle();

    // The next dialog opens in that folder.
    QTest::mouseClick(ctl<QToolButton>("cmdDragDropAdd"), Qt::LeftButton);
    EXPECT_EQ(ui.openDirs.value(1), folder);
}

TEST_F(FreeSelectTest, AddDialogCancelAndSingleFiles)
{
    start();
    showFreeSelect();
    ctl<QComboBox>("txtPath")->setEditText(work() + "/");
    // A cancel: nothing added, the folder kept, the preview still stopped.
    w->state().preview.previewRequested = -1;
    ui.openAnswers.push_back({});
    QTest::mouseClick(ctl<QToolButton>("cmdDragDropAdd"), Qt::LeftButton);
    // With no remembered folder the dialog opens in the path box's text, its trailing "/" removed.
    EXPECT_EQ(ui.openDirs.value(0), work()); // the path box when no folder is remembered
    EXPECT_EQ(w->state().preview.previewRequested, 0);
    EXPECT_TRUE(w->state().settings.dragDropAddPath.isEmpty());
    expectHintState();

    // One file, even one whose name ends in "*": added, no progress, its folder kept with "/".
    for (const char* name : {"star*", "*"}) {
        // A fresh folder per name, "in 1" for "star*" and "in 2" for "*", so the remembered folder
        // differs each time.
        const QString folder = makeDir(QString("in %1").arg(name == QString("*") ? 2 : 1));
        const QString file = writeFile(QFileInfo(folder).fileName() + "/" + name);
        ui.openAnswers.push_back({file});
        mainTexts.clear();
        QTest::mouseClick(ctl<QToolButton>("cmdDragDropAdd"), Qt::LeftButton);
        EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->text(ctl<platform::ListView>("lwDragDrop")->count() - 1),
                  QString(name));
        EXPECT_EQ(w->state().files.lstFiles[1].last(), file);
        EXPECT_EQ(w->state().settings.dragDropAddPath, folder + "/");
        // A single file is added without any progress text.
        EXPECT_TRUE(percentTexts().isEmpty());
        expectIdle();
    }
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->count(), 2);
    // The remembered folder ends in "/"; the dialog still opens in it.
    ui.openAnswers.push_back({});
    QTest::mouseClick(ctl<QToolButton>("cmdDragDropAdd"), Qt::LeftButton);
    // The last remembered folder is "in 2/"; the dialog is handed it without the trailing "/".
    EXPECT_EQ(ui.openDirs.last(), work() + "/in 2");
}

TEST_F(FreeSelectTest, DropOfFourFilesOntoTheDirectoryListSwitchesToFreeSelect)
{
    start();
    writeFile("listed.txt");
    ctl<QComboBox>("txtPath")->setEditText(work());
    // Reading the folder fills the Directory list with "listed.txt", so the test can check that
    // the drop leaves that list alone.
    w->readDirectory();
    w->updateFileViews();
    ASSERT_EQ(w->fileMode(), 0);
    const QStringList files = {writeFile("x/1.txt"), writeFile("x/2.txt"), writeFile("x/3.txt"), writeFile("x/4.txt")};
    mainTexts.clear();
    ASSERT_TRUE(drop(ctl<platform::ListView>("lwDirectory"), files));

    EXPECT_EQ(w->fileMode(), 1);
    EXPECT_EQ(ctl<platform::TabStrip>("TabStripFilemode")->selectedKey(), "dragdrop");
    EXPECT_TRUE(ctl<platform::ListView>("lwDragDrop")->isVisible());
    EXPECT_FALSE(ctl<platform::ListView>("lwDirectory")->isVisible());
    // A drop shows its percent after each step: 1 to 4 of 4 give 25, 50, 75 and 100.
    EXPECT_EQ(percentTexts(), (QStringList{"Adding Files... 25%", "Adding Files... 50%", "Adding Files... 75%",
                                           "Adding Files... 100%"}));
    EXPECT_EQ(names(ctl<platform::ListView>("lwDragDrop")), (QStringList{"1.txt", "2.txt", "3.txt", "4.txt"}));
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "4 Files, 0 Directories");
    EXPECT_EQ(w->state().files.lstFiles[0].size(), 1); // the directory list keeps its own
    expectIdle();
}

// As root, a folder that is new to the collection is reached as the working
// folder is: a dropped entry behind a link of another user (to one of root's
// folders), or behind root's link in a folder another user may change, is not
// added, and a box names the link; root's own link in root's folder is followed.
TEST_F(FreeSelectTest, AsRootADroppedEntryIsNotAddedThroughALinkOfAnotherUser)
{
    // Only a process running as root can chown the folder and links below to another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a run as root keeps away from other users' links";
    // The uid named nobody serves as the other user in the link owners and the shared folder.
    constexpr uid_t nobody = 65534;
    start();
    const QString rootsFolder = root() + "/roots", users = root() + "/users";
    writeFileBytes(rootsFolder + "/a.txt", "root's");
    ASSERT_TRUE(QDir().mkpath(users));
    // Giving the "users" folder to nobody makes it a folder another user may change, the third
    // case's condition.
    ASSERT_EQ(::chown(QFile::encodeName(users).constData(), nobody, nobody), 0);
    const struct {
        const char* what;
        QString link;
        uid_t owner;
        QString why; // empty: followed
    } cases[] = {
        {"root's link in root's folder", work() + "/mine", 0, ""},
        {"another user's link", work() + "/theirs", nobody, " is a symbolic link owned by user 65534"},
        {"root's link in another user's folder", users + "/linked", 0,
         " is a symbolic link in a folder another user may change"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing between cases makes each drop start from an empty collection with no folders
        // known.
        QTest::mouseClick(ctl<QToolButton>("cmdDragDropClear"), Qt::LeftButton);
        ASSERT_TRUE(QFile::link(rootsFolder, c.link));
        // lchown changes the owner of the link itself, not of root's folder it points to.
        ASSERT_EQ(::lchown(QFile::encodeName(c.link).constData(), c.owner, c.owner), 0);
        ui.asked.clear();
        // Answers the box that names the refused link.
        ui.answers = {QMessageBox::Ok};
        ASSERT_TRUE(drop(ctl<platform::ListView>("lwDragDrop"), {c.link + "/a.txt"}));
        if (c.why.isEmpty()) {
            EXPECT_EQ(w->state().files.lstFiles[1], QStringList{c.link + "/a.txt"});
            EXPECT_TRUE(ui.asked.empty());
            continue;
        }
        EXPECT_EQ(w->state().files.lstFiles[1], QStringList());
        // A refused entry must also leave no folder recorded for the collection.
        EXPECT_TRUE(w->state().files.freeSelectFolders.isEmpty());
        ASSERT_EQ(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0].text, "Nothing was added from these folders:\n\nPermission denied: " + c.link + c.why +
                                        "; a run as root does not follow it");
    }
    expectIdle();
}

TEST_F(FreeSelectTest, EscapeDuringADropKeepsWhatWasAdded)
{
    start();
    showFreeSelect();
    const QStringList files = {writeFile("1.txt"), writeFile("2.txt"), writeFile("3.txt"), writeFile("4.txt")};
    ASSERT_TRUE(drop(ctl<platform::ListView>("lwDragDrop"), {writeFile("0.txt")}));
    // Clicking the indicator ticks "Thumbnails", which switches the list to large icons once a
    // drop completes.
    QTest::mouseClick(ctl<platform::CheckBox>("chkThumbnailsFreeSelect"), Qt::LeftButton, {},
                      indicatorPoint(ctl<platform::CheckBox>("chkThumbnailsFreeSelect")));
    ASSERT_EQ(ctl<platform::CheckBox>("chkThumbnailsFreeSelect")->value(), 1);
    QSignalSpy thumbnails(fs, &FreeSelectCommands::thumbnailsWanted);
    QSignalSpy gate(fs, &FreeSelectCommands::validate);
    holdPreviewRequests();
    w->state().preview.previewRequested = 0;
    // A press left from before the drop does not count; one while the first
    // file is being added stops the drop after it.
    ui.latchEscape();
    // Latches Escape when 25% is shown, that is after the first of four files, so the drop stops
    // after adding 1.txt.
    auto press = QObject::connect(ctl<platform::StatusPanels>("StatusBar"), &platform::StatusPanels::panelTextSet,
                                  w.get(), [this](const QString&, const QString& text) {
                                      if (text == "Adding Files... 25%")
                                          ui.latchEscape();
                                  });
    ASSERT_TRUE(drop(ctl<platform::ListView>("lwDragDrop"), files));
    // Removed so the second drop below sees only the press latched before it.
    QObject::disconnect(press);

    // 0.txt comes from the earlier drop, 1.txt from this one; 2.txt to 4.txt were never added.
    EXPECT_EQ(names(ctl<platform::ListView>("lwDragDrop")), (QStringList{"0.txt", "1.txt"}));
    EXPECT_EQ(w->state().files.lstFiles[1], (QStringList{work() + "/0.txt", files[0]}));
    // A stopped drop emits neither thumbnailsWanted nor validate and leaves the preview request at
    // 0.
    EXPECT_EQ(thumbnails.count(), 0);
    EXPECT_EQ(gate.count(), 0);
    EXPECT_EQ(w->state().preview.previewRequested, 0);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "2 Files, 0 Directories");
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "0 items selected...");
    expectIdle();

    // The same drop again, with only a press from before it, completes: the
    // pictures, the gate and a preview request.
    ui.latchEscape();
    ASSERT_TRUE(drop(ctl<platform::ListView>("lwDragDrop"), files));
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->count(), 5);
    // View 0 is the large-icon view chosen because "Thumbnails" is ticked.
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->view(), 0); // "Thumbnails" ticked: large icons
    EXPECT_EQ(thumbnails.count(), 1);
    EXPECT_EQ(w->state().files.thumbnailsShownFreeSel, -1);
    EXPECT_EQ(gate.count(), 1);
    EXPECT_EQ(w->state().preview.previewRequested, -1);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "5 Files, 0 Directories");
    expectIdle();
}

TEST_F(FreeSelectTest, DropsWithoutLocalFilesAreNotTaken)
{
    start();
    showFreeSelect();
    // Text with no local file is refused at drag-enter, so the helper returns false and the hint
    // stays.
    EXPECT_FALSE(drop(ctl<platform::ListView>("lwDragDrop"), {}, "just text"));
    expectHintState();
    // A directory handed on with a trailing "/" is the directory.
    const QString dir = makeDir("folder");
    // The trailing "/" is dropped: the entry is named "folder" and stored without it.
    ASSERT_TRUE(drop(ctl<platform::ListView>("lwDragDrop"), {dir + "/"}));
    EXPECT_EQ(names(ctl<platform::ListView>("lwDragDrop")), QStringList{"folder"});
    EXPECT_EQ(w->state().files.lstDirs[1], QStringList{dir});
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "0 Files, 1 Directories");
}

TEST_F(FreeSelectTest, RemoveSelectedTakesEverySelectedRowAndEndsInTheHint)
{
    start();
    showFreeSelect();
    const QStringList files = {writeFile("1.txt"), writeFile("2.txt"), writeFile("3.txt"), writeFile("4.txt")};
    const QString dir = makeDir("5");
    ASSERT_TRUE(drop(ctl<platform::ListView>("lwDragDrop"), files + QStringList{dir}));
    platform::ListView* l = ctl<platform::ListView>("lwDragDrop");
    ASSERT_EQ(l->count(), 5);

    // Two neighbours and a directory: none is skipped.
    clickRow(l, 1);
    clickRow(l, 2, Qt::ControlModifier);
    clickRow(l, 4, Qt::ControlModifier);
    QTest::mouseClick(ctl<QToolButton>("cmdDragDropDel"), Qt::LeftButton);
    EXPECT_EQ(names(l), (QStringList{"1.txt", "4.txt"}));
    EXPECT_EQ(w->state().files.lstFiles[1], (QStringList{files[0], files[3]}));
    EXPECT_TRUE(w->state().files.lstDirs[1].isEmpty());
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "2 Files, 0 Directories");
    EXPECT_TRUE(l->hasFocus());

    // A selected row whose entry is in neither store stays, still selected.
    w->state().files.lstFiles[1].removeAll(files[3]);
    // Rows 0 and 1 are 1.txt and 4.txt; only 1.txt is in a store.
    clickRow(l, 0);
    clickRow(l, 1, Qt::ControlModifier);
    QTest::mouseClick(ctl<QToolButton>("cmdDragDropDel"), Qt::LeftButton);
    EXPECT_EQ(names(l), QStringList{"4.txt"});
    EXPECT_TRUE(l->isSelected(0));

    // The last entry gone: the hint state again.
    w->state().files.lstFiles[1] << files[3];
    clickRow(l, 0);
    QTest::mouseClick(ctl<QToolButton>("cmdDragDropDel"), Qt::LeftButton);
    expectHintState();
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "0 Files, 0 Directories");
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "");
    expectIdle();
}

TEST_F(FreeSelectTest, ClearAllEndsInTheHintAndFollowsTheIconCacheSetting)
{
    start();
    showFreeSelect();
    const QStringList entries = {writeFile("a.txt"), makeDir("b")};
    struct Case {
        int cacheIcons;
        bool keeps;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.cacheIcons);
        // Clear All keeps the cached icons only when cacheIcons is set; the two cases check both.
        w->listOptions().cacheIcons = c.cacheIcons;
        ASSERT_TRUE(drop(ctl<platform::ListView>("lwDragDrop"), entries));
        ASSERT_EQ(ctl<platform::ListView>("lwDragDrop")->count(), 2);
        // The entries' icons and one more cached since the lists were reset.
        w->state().files.imagelistSysIconsFreeSelect.add("cached", QPixmap(16, 16));
        w->state().files.imagelistSysIconsFreeSelectLarge.add("cached", QPixmap(64, 64));
        const int small = w->state().files.imagelistSysIconsFreeSelect.count();
        const int large = w->state().files.imagelistSysIconsFreeSelectLarge.count();
        ASSERT_GT(small, 3);
        mainTexts.clear();
        QTest::mouseClick(ctl<QToolButton>("cmdDragDropClear"), Qt::LeftButton);
        EXPECT_TRUE(mainTexts.contains("Clearing..."));
        expectHintState();
        // Without the cache only the three default pictures are left.
        EXPECT_EQ(w->state().files.imagelistSysIconsFreeSelect.count(), c.keeps ? small : 3);
        EXPECT_EQ(w->state().files.imagelistSysIconsFreeSelectLarge.count(), c.keeps ? large : 3);
        EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "0 Files, 0 Directories");
        EXPECT_TRUE(ctl<platform::ListView>("lwDragDrop")->hasFocus());
        EXPECT_FALSE(ctl<QPushButton>("cmdExecute")->isEnabled());
        expectIdle();
    }
}

TEST_F(FreeSelectTest, AddSelectedTakesTheSelectedDirectoryRowsAndKeepsTheMode)
{
    start();
    writeFile("a.txt");
    writeFile("b.txt");
    writeFile("c.txt");
    ctl<QComboBox>("txtPath")->setEditText(work());
    w->readDirectory();
    w->updateFileViews();
    platform::ListView* l = ctl<platform::ListView>("lwDirectory");
    ASSERT_EQ(names(l), (QStringList{"a.txt", "b.txt", "c.txt"}));

    // Nothing selected: every row visited, nothing added.
    mainTexts.clear();
    // With no row selected the command still steps through all three rows, 1, 2 and 3 of 3 giving
    // 33, 67 and 100%, and adds nothing.
    fs->mnuListviewAdd->trigger();
    EXPECT_EQ(percentTexts(), (QStringList{"Adding Files... 33%", "Adding Files... 67%", "Adding Files... 100%"}));
    expectHintState();

    // Row 2 is clicked before row 0, yet the entries arrive in row order, a.txt then c.txt.
    clickRow(l, 2);
    clickRow(l, 0, Qt::ControlModifier);
    fs->mnuListviewAdd->trigger();
    // Adding from the Directory list leaves that list's mode and view in place.
    EXPECT_EQ(w->fileMode(), 0);
    EXPECT_TRUE(l->isVisible());
    EXPECT_EQ(names(ctl<platform::ListView>("lwDragDrop")), (QStringList{"a.txt", "c.txt"})); // row order
    EXPECT_EQ(w->state().files.lstFiles[1], (QStringList{work() + "/a.txt", work() + "/c.txt"}));
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"),
              "3 Files, 0 Directories"); // the gate of the Directory mode
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "2 items selected...");
    expectIdle();
}

TEST_F(FreeSelectTest, TheButtonsAndActionsCarryTheirTexts)
{
    start();
    EXPECT_EQ(ctl<QToolButton>("cmdDragDropAdd")->toolTip(), "Add Files");
    EXPECT_EQ(ctl<QToolButton>("cmdDragDropDel")->toolTip(), "Remove Selected");
    EXPECT_EQ(ctl<QToolButton>("cmdDragDropClear")->toolTip(), "Remove All");
    QStringList actions;
    // The part's actions are listed in their order, each as objectName=text.
    for (QAction* a : fs->actions())
        actions << a->objectName() + "=" + a->text();
    EXPECT_EQ(actions,
              (QStringList{"mnuListviewAdd=Add Selected to Free Select", "mnuDragdropRemove=Remove Selected   (Del)",
                           "mnuDragdropClear=Clear All   (Shift+Del)"}));
    // Shown only in the Free Select mode.
    EXPECT_FALSE(ctl<QToolButton>("cmdDragDropAdd")->isVisible());
    showFreeSelect();
    for (QWidget* b : {static_cast<QWidget*>(ctl<QToolButton>("cmdDragDropAdd")),
                       static_cast<QWidget*>(ctl<QToolButton>("cmdDragDropDel")),
                       static_cast<QWidget*>(ctl<QToolButton>("cmdDragDropClear"))})
        EXPECT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
}

// The desktop's own font may be bold or italic: entries drawn in it are still
// entries, not the hint row, and the next add keeps them.
TEST_F(FreeSelectTest, ABoldItalicDesktopFontIsNotTakenForTheHintRow)
{
    // The application font is changed for this test only and restored once the entries are added.
    const QFont saved = QApplication::font();
    QFont desktop = saved;
    desktop.setBold(true);
    desktop.setItalic(true);
    QApplication::setFont(desktop);
    start();
    const QString a = writeFile("a.txt"), b = writeFile("b.txt");
    writeFile("c.txt");
    ctl<QComboBox>("txtPath")->setEditText(work());
    w->readDirectory();
    w->updateFileViews();
    // A full Directory list drawn in a bold italic font is still not taken for the hint row.
    EXPECT_FALSE(ctl<platform::ListView>("lwDirectory")->showsHintRow());
    EXPECT_EQ(ctl<platform::ListView>("lwDirectory")->count(), 3);
    QString pa = a, pb = b;
    fs->dragDropAdd(pa);
    fs->dragDropAdd(pb);
    QApplication::setFont(saved);
    ASSERT_EQ(ctl<platform::ListView>("lwDragDrop")->count(), 2);
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->text(0), "a.txt");
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->text(1), "b.txt");
    EXPECT_FALSE(ctl<platform::ListView>("lwDragDrop")->showsHintRow());
}
