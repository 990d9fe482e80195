// The options window opened from a real main window, and what its "Ok" does there.
#include "execute/dragdropadd.h"
#include "filelist/iconlists.h"
#include "mainwindow/frmmain.h"
#include "mainwindow_fixture.h"
#include "platform/settingsfile/settingsstore.h"
#include "platform/widgets/twips.h"
#include "settings/frmbatchreplaceadd.h"
#include "settings/frmsettings.h"
#include "settings/listeditor.h"
#include "test_support.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QScreen>
#include <QTest>

#include <sys/stat.h>

namespace {

// Short name for the test support's clickButton, used for every button press on the options window
// and the main window in this file.
void click(QAbstractButton* b)
{
    clickButton(b);
}

// Looks the tab up by its key and clicks that tab's button, so the switch goes through the same
// click path a user takes; the key is assumed to exist, since the index from indexOfKey is used
// unchecked.
void tab(FrmSettings* d, const char* key)
{
    click(d->TabStrip->tabButton(d->TabStrip->indexOfKey(QString::fromLatin1(key))));
}

} // namespace

// Helpers that drive the options window from a started main window; each one uses w and ctl, so a
// test calls start() before any of them.
class SettingsFromMainTest : public MainWindowFixture<> {
protected:
    // Puts the work folder into the path box, reads it and only then updates the views, so
    // lwDirectory shows the folder's files before a test changes any option.
    void listWork()
    {
        ctl<QComboBox>("txtPath")->setEditText(work());
        w->readDirectory();
        w->updateFileViews();
    }
    // Opens the options window with `opener` and runs `inside` on it while it is shown.
    void withSettings(QAbstractButton* opener, std::function<void(FrmSettings*)> inside)
    {
        // Set by the modal callback; the EXPECT_TRUE below fails if the opener never showed a
        // FrmSettings.
        bool ran = false;
        // Registered before the click, because the dialog is shown and run during that click.
        whenModal<FrmSettings>([&](FrmSettings* d) {
            ran = true;
            inside(d);
            // If `inside` left the window open (no Ok or Cancel), Cancel ends it here so the click
            // on the opener can return.
            if (d->isVisible())
                click(d->cmdCancel);
        });
        click(opener);
        EXPECT_TRUE(ran);
        // No dialog is left open afterwards to catch the input of later steps.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Column keys in model order, so column sets are compared by key rather than by title or
    // width.
    QStringList columnKeys(platform::ListView* list) const
    {
        QStringList keys;
        for (const platform::ListColumn& c : list->model()->columns())
            keys << c.key;
        return keys;
    }
};

// The first opening shows the "general" tab centred on the primary screen; later openers choose
// their own tab, and the plain settings button reopens at the last tab shown.
TEST_F(SettingsFromMainTest, OpenersShowTheirTabAndTheMainWindowCatchesUpAfterClosing)
{
    start();
    QString shownTab;
    QPoint shownAt;
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        shownTab = d->TabStrip->selectedKey();
        shownAt = d->pos();
        EXPECT_FALSE(w->isActiveWindow());
    });
    EXPECT_EQ(shownTab, "general");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The dialog's size is 8400 by 6300 twips; if that came to 560 pixels wide on a 1920-pixel
    // screen, x would be 960 - 280 = 680.
    const QSize size(platform::toPixels(8400), platform::toPixels(6300));
    EXPECT_EQ(shownAt, QPoint(screen.width() / 2 - size.width() / 2, screen.height() / 2 - size.height() / 2));
    // However it closed: a forced recount, the gate and a fresh preview.
    EXPECT_EQ(w->state().preview.previewRequested, -1);

    // The exceptions button opens straight at "exceptions", and the next plain opening stays there
    // instead of going back to "general".
    withSettings(ctl<QToolButton>("cmdExceptionsEdit"), [&](FrmSettings* d) { shownTab = d->TabStrip->selectedKey(); });
    EXPECT_EQ(shownTab, "exceptions");
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) { shownTab = d->TabStrip->selectedKey(); });
    EXPECT_EQ(shownTab, "exceptions");
    withSettings(ctl<QToolButton>("cmdReplaceEdit"), [&](FrmSettings* d) { shownTab = d->TabStrip->selectedKey(); });
    EXPECT_EQ(shownTab, "batchreplace");
    // The main window keeps the index of the last tab shown, here the batch replace tab.
    EXPECT_EQ(w->settingsTabIndex(), 6);
}

// Two rows made in the window, then "Ok": the label counts them, "replace.txt"
// holds them, and a batch run applies them in their order.
TEST_F(SettingsFromMainTest, BatchRowsFromTheWindowAreCountedStoredAndAppliedInOrder)
{
    // The name's "a" becomes "x" and then "y" only if the rows are applied in the order they were
    // made.
    writeFile("abc.txt");
    start();
    listWork();
    // Each row's add dialog is modal, so its handler must be registered before the add button is
    // clicked; Return accepts the typed pair.
    const auto addRow = [](const char* find, const char* replace) {
        whenModal<FrmBatchReplaceAdd>([=](FrmBatchReplaceAdd* item) {
            QTest::keyClicks(item->txtFind, find);
            QTest::keyClicks(item->txtReplace, replace);
            QTest::keyClick(item->txtReplace, Qt::Key_Return);
        });
    };
    withSettings(ctl<QToolButton>("cmdReplaceEdit"), [&](FrmSettings* d) {
        addRow("a", "x");
        click(d->batchReplaceEditor->addButton());
        addRow("x", "y");
        click(d->batchReplaceEditor->addButton());
        EXPECT_EQ(d->batchReplaceEditor->count(), 2);
        click(d->cmdOK);
    });
    EXPECT_EQ(ctl<QLabel>("lblBatchReplace")->text(), "2 items in batch replace list...");
    // Each stored line is the find text, the replace text and four flag fields, one line per row
    // in the editor's order.
    EXPECT_EQ(readLines(programFolder() + "/replace.txt"), QStringList({"a/x/0/0/0/0", "x/y/0/0/0/0"}));

    // The Replace tab with the batch option chosen is what enables cmdExecute; the click handler
    // is then called directly.
    ctl<platform::TabStrip>("TabStrip")->selectKey("Replace");
    ctl<platform::OptionButton>("optReplaceBatch")->select();
    ASSERT_TRUE(ctl<QPushButton>("cmdExecute")->isEnabled());
    w->cmdExecute_Click();
    // First row: abc.txt becomes xbc.txt; second row: xbc.txt becomes ybc.txt. With the rows
    // reversed the result would be xbc.txt.
    EXPECT_EQ(QDir(work()).entryList(QDir::Files), QStringList({"ybc.txt"}));
}

// Ticking "show all columns" adds the same seven keyed columns to both lists, and unticking it
// removes them again.
TEST_F(SettingsFromMainTest, ShowAllColumnsAddsAndRemovesTheSevenColumnsByKey)
{
    // Five bytes of content, so the byte-size column can be checked against 5.
    writeFile("a.txt", "12345");
    start();
    listWork();
    const QStringList three = {"filename", "preview", "path"};
    const QStringList all = three + QStringList{"size", "date", "attrib", "ext", "type", "sizeb", "dateb"};
    for (platform::ListView* lw : {ctl<platform::ListView>("lwDirectory"), ctl<platform::ListView>("lwDragDrop")})
        EXPECT_EQ(columnKeys(lw), three);
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        tab(d, "interface");
        click(d->chkShowAllColumns);
        click(d->cmdOK);
    });
    for (platform::ListView* lw : {ctl<platform::ListView>("lwDirectory"), ctl<platform::ListView>("lwDragDrop")})
        EXPECT_EQ(columnKeys(lw), all);
    // Index 9 is "dateb", the tenth key in `all`.
    EXPECT_EQ(
        ctl<platform::ListView>("lwDirectory")->model()->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(),
        "Date Sorting");
    // Column index 3 is "size", the fourth column, whose stored width is named dirColWidth4.
    EXPECT_EQ(ctl<platform::ListView>("lwDirectory")->columnWidth(3), w->state().settings.dirColWidth4);
    // The "sizeb" column at index 8 is kept at width 0.
    EXPECT_EQ(ctl<platform::ListView>("lwDirectory")->columnWidth(8), 0);
    // The re-read filled the new columns.
    ASSERT_EQ(ctl<platform::ListView>("lwDirectory")->count(), 1);
    EXPECT_EQ(ctl<platform::ListView>("lwDirectory")->subItem(0, 8).toLongLong(), 5);

    // No tab switch is needed: the window reopens at "interface", the last tab shown.
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        click(d->chkShowAllColumns);
        click(d->cmdOK);
    });
    for (platform::ListView* lw : {ctl<platform::ListView>("lwDirectory"), ctl<platform::ListView>("lwDragDrop")})
        EXPECT_EQ(columnKeys(lw), three);
}

// The re-read of "Ok" fills the Directory mode's lists only: the Free Select
// collection shown meanwhile stays as it was.
TEST_F(SettingsFromMainTest, AListingChangeWhileFreeSelectIsShownLeavesTheCollection)
{
    // The hidden file is left out of the first listing (2 files) and shows up only after the
    // option changes.
    writeFile("a.txt");
    writeFile("b.txt");
    writeFile(".hidden");
    start();
    listWork();
    EXPECT_EQ(w->state().files.lstFiles[0].size(), 2);
    // Free Select keeps its collection as full paths in lstFiles[1]; lstFiles[0] holds the
    // Directory mode's list.
    toFreeSelect({"a.txt"});
    const QStringList collected = w->state().files.lstFiles[1];
    ASSERT_EQ(collected, QStringList({work() + "/a.txt"}));
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        tab(d, "listing");
        click(d->chkHidden);
        click(d->cmdOK);
    });
    EXPECT_EQ(w->fileMode(), 1);
    EXPECT_EQ(w->state().files.lstFiles[1], collected);
    ASSERT_EQ(ctl<platform::ListView>("lwDragDrop")->count(), 1);
    EXPECT_EQ(ctl<platform::ListView>("lwDragDrop")->text(0), "a.txt");
    EXPECT_EQ(w->state().files.lstFiles[0].size(), 3); // the hidden file is listed now
    // The status bar counts the Free Select view that is still shown, not the re-read directory.
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "1 Files, 0 Directories");
}

// New thumbnail sizes empty both icon lists; the Free Select rows fetch their
// icons again, and make their thumbnails again while thumbnails are shown.
TEST_F(SettingsFromMainTest, ThumbnailSizeChangeGivesTheFreeSelectRowsTheirIconsAgain)
{
    writeFile("a.txt");
    makeDir("sub");
    start();
    toFreeSelect({"sub", "a.txt"});
    ASSERT_EQ(ctl<platform::ListView>("lwDragDrop")->count(), 2);
    // Gives both rows an icon index that would stay if nothing fetched icons again; the checks
    // below want each index inside the refilled lists.
    const auto makeStale = [&] {
        for (int r = 0; r < 2; ++r)
            ctl<platform::ListView>("lwDragDrop")->setIcons(r, 99, 99);
    };
    // Types the new thumbnail width on the second interface tab after a Delete key press, then
    // accepts with Ok.
    const auto resize = [&](const char* width) {
        withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
            tab(d, "interface2");
            d->txtThumbWidth->setFocus();
            QTest::keyClick(d->txtThumbWidth, Qt::Key_Delete);
            QTest::keyClicks(d->txtThumbWidth, width);
            click(d->cmdOK);
        });
    };
    makeStale();
    resize("96");
    const platform::ImageList& large = w->state().files.imagelistSysIconsFreeSelectLarge;
    // Only the width comes from the box; both large icon lists keep a height of 64.
    EXPECT_EQ(large.size, QSize(96, 64));
    EXPECT_EQ(w->state().files.imagelistSysIconsLarge.size, QSize(96, 64));
    const platform::ImageList& small = w->state().files.imagelistSysIconsFreeSelect;
    for (int r = 0; r < 2; ++r) {
        const platform::ListRow& row = ctl<platform::ListView>("lwDragDrop")->row(r);
        // Icon indexes are 1-based, so a valid one lies between 1 and the list's count.
        EXPECT_TRUE(row.smallIcon >= 1 && row.smallIcon <= small.count()) << r;
        EXPECT_TRUE(row.largeIcon >= 1 && row.largeIcon <= large.count()) << r;
        EXPECT_FALSE(small.image(row.smallIcon).isNull());
        EXPECT_FALSE(large.image(row.largeIcon).isNull());
    }
    // While Free Select thumbnails are off, the flag stays 0.
    EXPECT_EQ(w->state().files.thumbnailsShownFreeSel, 0);

    // Shows Free Select thumbnails, so the second resize goes through the thumbnail path and the
    // flag ends at -1.
    click(ctl<platform::CheckBox>("chkThumbnailsFreeSelect"));
    makeStale();
    resize("128");
    EXPECT_EQ(large.size, QSize(128, 64));
    EXPECT_TRUE(ctl<platform::ListView>("lwDragDrop")->row(0).largeIcon >= 1 &&
                ctl<platform::ListView>("lwDragDrop")->row(0).largeIcon <= large.count());
    EXPECT_EQ(w->state().files.thumbnailsShownFreeSel, -1);
}

TEST_F(SettingsFromMainTest, OkAppliesTheOptionsThatShowInTheMainWindowAndStoresThem)
{
    // Stored before start, so the tree view's box is offered and can be ticked.
    platform::SettingsStore().setValue("enableTreeview", "1");
    makeDir("sub");
    start();
    listWork();
    click(ctl<platform::CheckBox>("chkShowTreeview"));
    ASSERT_TRUE(ctl<QTreeWidget>("TreeView")->isVisible());
    // The desktop entry that the "show Vexor in the shell" option creates and removes.
    const QString entry = root() + "/data/file-manager/actions/vexorren.desktop";

    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        // Still on the tab the window opens at; the remaining options are on "interface" and
        // "listing".
        click(d->chkShellShowVexor); // off
        tab(d, "interface");
        click(d->chkEnableTreeview);   // off
        click(d->chkLwShowGuidelines); // on
        tab(d, "listing");
        click(d->chkPatternFile);       // off: no pattern option left
        click(d->chkHideSystemFolders); // off
        click(d->cmdOK);
    });
    // With the tree disabled, its box is unticked and hidden, and the directory list takes the
    // tree's place.
    EXPECT_EQ(ctl<platform::CheckBox>("chkShowTreeview")->value(), 0);
    EXPECT_FALSE(ctl<platform::CheckBox>("chkShowTreeview")->isVisible());
    EXPECT_FALSE(ctl<QTreeWidget>("TreeView")->isVisible());
    EXPECT_TRUE(ctl<platform::ListView>("lwDirectory")->isVisible());
    EXPECT_FALSE(ctl<platform::TextBox>("txtPattern")->isEnabled());
    EXPECT_EQ(ctl<QComboBox>("txtPath")->lineEdit()->palette().color(QPalette::Text), QColor(0, 0, 0));
    EXPECT_FALSE(QFileInfo::exists(entry));
    platform::SettingsStore store;
    EXPECT_EQ(store.value("shellShowVexor"), "0");
    EXPECT_EQ(store.value("enableTreeview"), "0");
    EXPECT_EQ(store.value("lwShowGuidelines"), "1");
    // "Ok" stores the start directory of the run, not the path box's text.
    EXPECT_EQ(store.value("txtPath", "<none>"), "");

    // Ticking the option again recreates the entry without any message box.
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        click(d->chkShellShowVexor);
        click(d->cmdOK);
    });
    EXPECT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(ui.asked.empty());
}

// "/p DIR/a.txt" puts "a.txt" into the pattern box for this run only: neither
// the exit nor "Ok" stores it, while a pattern the user types there is stored.
TEST_F(SettingsFromMainTest, APatternFromTheCommandLineIsStoredOnlyWhenTheUserTypesOne)
{
    // A stored pattern that both runs must leave in place unless the user types a new one.
    const QString dir = makeDir("songs");
    writeFile("songs/a.txt");
    writeFile("songs/b.txt");
    platform::SettingsStore().setValue("txtPattern", "*.txt");
    const auto storedPattern = [] { return platform::SettingsStore().value("txtPattern"); };

    // "/p" with a file path fills the pattern box with the file's name.
    start({"/p", dir + "/a.txt"});
    EXPECT_EQ(ctl<platform::TextBox>("txtPattern")->text(), "a.txt");
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) { click(d->cmdOK); });
    EXPECT_EQ(storedPattern(), "*.txt");
    w->close();
    ASSERT_TRUE(w->exited());
    w.reset();
    EXPECT_EQ(storedPattern(), "*.txt");

    start({"/p", dir + "/a.txt"});
    auto* box = ctl<platform::TextBox>("txtPattern");
    // Ctrl+A selects the command-line pattern so the typed "b*" replaces it; Return applies the
    // filter, leaving only b.txt.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "b*");
    QTest::keyClick(box, Qt::Key_Return);
    auto* list = ctl<platform::ListView>("lwDirectory");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->text(0), "b.txt");
    w->close();
    ASSERT_TRUE(w->exited());
    w.reset();
    EXPECT_EQ(storedPattern(), "b*");
}

// With no Thunar file of the user's, "Ok" starts one from Thunar's defaults,
// so the folder menu keeps Thunar's own actions next to ours; with the option
// off the copy goes again. A place it cannot write is named in one box and in
// an error line, which makes the exit status 1.
TEST_F(SettingsFromMainTest, OkKeepsThunarsOwnActionsAndNamesAPlaceItCannotWrite)
{
    // Thunar's system-wide defaults, holding one action of its own that must survive in the user's
    // copy.
    const QByteArray defaults = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>"
                                "<icon>utilities-terminal</icon><name>Open Terminal Here</name>"
                                "<command>exo-open --working-directory %f --launch TerminalEmulator</command>"
                                "<directories/></action>\n</actions>\n";
    // For every user to read, as in /etc/xdg: a run as root copies no other.
    ASSERT_EQ(::chmod(QFile::encodeName(root()).constData(), 0711), 0);
    // The system config folder is where the defaults are read from when the user has no file.
    QDir().mkpath(systemConfig() + "/Thunar");
    {
        QFile f(systemConfig() + "/Thunar/uca.xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(defaults);
    }
    // The user's Thunar file, absent at first.
    const QString thunar = root() + "/config/Thunar/uca.xml";
    start();

    // The option is ticked at start, so Ok alone creates the user's file with both actions.
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        EXPECT_TRUE(d->chkShellShowVexor->isChecked());
        click(d->cmdOK);
    });
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_TRUE(readText(thunar).contains("<name>Open Terminal Here</name>"));
    EXPECT_TRUE(readText(thunar).contains("<name>Start Vexor Renamer...</name>"));

    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        click(d->chkShellShowVexor); // off
        click(d->cmdOK);
    });
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_FALSE(QFileInfo::exists(thunar));

    // The user's file kept elsewhere behind a link is never written through.
    const QString dotfile = writeFile("dotfiles/uca.xml", defaults);
    ASSERT_TRUE(QFile::link(dotfile, thunar));
    // Answer for the one error box that this Ok raises.
    ui.answers = {QMessageBox::Ok};
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        click(d->chkShellShowVexor); // on
        click(d->cmdOK);
    });
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "Error creating keys in file manager entry!\n\n" + thunar +
                                    " is a symbolic link; the action was not added there.");
    EXPECT_EQ(ui.asked[0].icon, QMessageBox::Critical);
    EXPECT_EQ(readText(dotfile).toUtf8(), defaults);
    // The desktop entry is still written even though Thunar's file was refused.
    EXPECT_TRUE(QFileInfo::exists(root() + "/data/file-manager/actions/vexorren.desktop"));
    const QStringList errors = readLines(programFolder() + "/errors.txt");
    ASSERT_EQ(errors.size(), 1);
    // Whatever precedes the closing parenthesis in the log line is not checked.
    EXPECT_TRUE(errors[0].endsWith(") Error creating keys in file manager entry! " + thunar +
                                   " is a symbolic link; the action was not added there."))
        << errors[0].toStdString();
    // One logged error is enough to make the exit status 1.
    EXPECT_EQ(w->exitStatus(), 1);
}

// "Ok" stores the settings at once: where the file cannot be written, the user
// is told in a box and the error log has the save's line.
TEST_F(SettingsFromMainTest, OkWhereTheSettingsFileCannotBeWrittenSaysSo)
{
    // The main window is started before the blocking file is made, so only the save under Ok meets
    // it.
    start();
    const QString folder = root() + "/config/Taborin";
    // A plain file where the settings folder belongs, so the ini inside it cannot be written.
    writeFileBytes(folder, "not a folder");
    // Answer for the error box.
    ui.answers.push_back(QMessageBox::Ok);
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        click(d->chkShellShowVexor);
        click(d->cmdOK);
    });
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].icon, QMessageBox::Critical);
    EXPECT_EQ(ui.asked[0].text, "Error 76 (Path not found) Error saving settings!\n\nThe settings file " + folder +
                                    "/Taborin.ini could not be written; the settings were not saved.");
    const QStringList errors = readLines(programFolder() + "/errors.txt");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(") Error 76 (Path not found) Error saving settings!")) << errors[0].toStdString();
    // The save leaves the blocking file as it was.
    EXPECT_EQ(fileBytes(folder), "not a folder");
}

// "Ok" whose save waits for another program that holds the settings file's
// lock: the wait shows over the options window, the main window refuses to
// close meanwhile (no second save starts under the first), and Cancel gives
// the save up with its box.
TEST_F(SettingsFromMainTest, OkThatWaitsForTheSettingsLockKeepsTheMainWindowOpenMeanwhile)
{
    start();
    // The lock sits next to the settings file, so its folder must exist before the lock is taken.
    const QString file = platform::SettingsStore().fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QLockFile held(file + ".lock");
    // Held by the test for the whole run, as another program would hold it; tryLock(0) does not
    // wait.
    ASSERT_TRUE(held.tryLock(0));
    bool overOptions = false, closed = true, seen = false;
    // The options window is a modal dialog too: the wait's is told by its name.
    QTimer poll;
    // Limits the polling to ten seconds, so a missing wait dialog cannot block the test.
    QElapsedTimer clock;
    clock.start();
    // Runs on every event-loop pass inside the modal loops; once the wait dialog is up, it notes
    // its parent, tries to close the main window and then cancels the wait.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && d->isVisible() && d->objectName() == "lockWaitDialog") {
            poll.stop();
            seen = true;
            overOptions = qobject_cast<FrmSettings*>(d->parentWidget()) != nullptr;
            // close() returns false while the save waits, which the checks below expect.
            closed = w->close();
            QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        } else if (clock.elapsed() > 10000) {
            poll.stop();
            if (d && d->objectName() == "lockWaitDialog")
                d->reject();
        }
    });
    // Answer for the error box that follows the cancelled wait.
    ui.answers.push_back(QMessageBox::Ok);
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        // Interval 0, so the poll fires as soon as the event loop runs, including inside the
        // wait's own loop.
        poll.start(0);
        click(d->cmdOK);
    });
    EXPECT_TRUE(seen) << "no wait was shown";
    EXPECT_TRUE(overOptions);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->exited());
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text, "Error 75 (Path/File access error: the wait for the lock file " + file +
                                    ".lock was cancelled) Error saving settings!\n\nThe settings file " + file +
                                    " could not be written; the settings were not saved.");
    EXPECT_EQ(readLines(programFolder() + "/errors.txt").size(), 1);
    // A cancelled save creates no settings file.
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The thumbnail and directory work that Ok triggers runs only after the options window has gone
// from the screen.
TEST_F(SettingsFromMainTest, OkClosesTheWindowBeforeTheThumbnailsAreRedrawn)
{
    // A real JPEG, so thumbnails are generated for it in both modes.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(writeFile("photo.jpg"), "JPG"));
    start();
    listWork();
    click(ctl<QCheckBox>("chkThumbnails"));
    toFreeSelect({"photo.jpg"});
    click(ctl<QCheckBox>("chkThumbnailsFreeSelect"));
    ASSERT_EQ(w->state().files.thumbnailsShownFreeSel, -1);

    // What the status bar says while the options window is still on screen.
    QStringList whileShown;
    // Records main-panel texts set while any FrmSettings child of the main window is still
    // visible.
    QObject::connect(ctl<platform::StatusPanels>("StatusBar"), &platform::StatusPanels::panelTextSet, w.get(),
                     [&](const QString& key, const QString& text) {
                         // The texts from the cases below must not appear in this list.
                         for (FrmSettings* d : w->findChildren<FrmSettings*>())
                             if (key == "main" && d->isVisible())
                                 whileShown << text;
                     });
    QStringList afterwards;
    // Records every main-panel text; w is the context object, so both handlers are disconnected
    // when the main window is destroyed.
    QObject::connect(ctl<platform::StatusPanels>("StatusBar"), &platform::StatusPanels::panelTextSet, w.get(),
                     [&](const QString& key, const QString& text) {
                         if (key == "main")
                             afterwards << text;
                     });
    withSettings(ctl<QPushButton>("cmdSettings"), [&](FrmSettings* d) {
        tab(d, "interface2");
        d->txtThumbWidth->setFocus();
        QTest::keyClick(d->txtThumbWidth, Qt::Key_Delete);
        QTest::keyClicks(d->txtThumbWidth, "96");
        click(d->cmdOK);
    });
    // Neither message appears while the window is shown; both appear after it closes, so the work
    // ran after closing.
    EXPECT_FALSE(whileShown.contains("Generating Thumbnails...")) << whileShown.join("|").toStdString();
    EXPECT_FALSE(whileShown.contains("Reading Directory Structure...")) << whileShown.join("|").toStdString();
    EXPECT_TRUE(afterwards.contains("Generating Thumbnails...")) << afterwards.join("|").toStdString();
    EXPECT_TRUE(afterwards.contains("Reading Directory Structure...")) << afterwards.join("|").toStdString();
    EXPECT_EQ(w->state().files.thumbnailsShownFreeSel, -1);
    // The new width reached the Free Select list, while the height stays 64.
    EXPECT_EQ(w->state().files.imagelistSysIconsFreeSelectLarge.size, QSize(96, 64));
}
