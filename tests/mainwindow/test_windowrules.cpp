// The main window's option pairs, its load order, the selection the user makes
// and the Escape key, driven through the real widgets.
#include "mainwindow/frmmain.h"
#include "mainwindow_fixture.h"
#include "platform/settingsfile/settingsstore.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// One two-option choice on a rename tab. The settings key stores 0 when the first button is
// checked and 1 when the second is, so the tests can predict which button a stored value or a
// start word checks.
struct Pair {
    const char* tab; // the rename-mode tab the pair lies on
    const char* key; // settings key: 0 the first option, 1 the second
    const char* first;
    const char* second;
};

// Five pairs, one per tab; the loops below go over all of them, so a pair added here is checked
// for exclusivity, load, save and restart without a new test.
const Pair kPairs[] = {
    {"Replace", "optReplace", "optReplaceSingle", "optReplaceBatch"},
    {"AddCrop", "optAddCrop", "optAdd", "optCrop"},
    {"Format", "chkFormatTab", "chkFormatTab_Format", "chkFormatTab_Detect"},
    {"Enum", "chkEnumTab", "chkEnumTab_Enum", "chkEnumTab_Normalize"},
    {"Attrib", "optAttrib", "optAttrib_Attributes", "optAttrib_Date"},
};

} // namespace

class WindowRulesTest : public MainWindowFixture<> {
protected:
    // Writes the values on top of whatever the store already holds and syncs before start(), so
    // the window created next reads them.
    static void store(const std::vector<std::pair<QString, QString>>& values)
    {
        platform::SettingsStore s;
        for (const auto& [key, value] : values)
            s.setValue(key, value);
        s.sync();
    }
    // Clicks the tab's own button as a user would, then asserts the strip reports that key, so a
    // missed click fails here and not in a later, puzzling check.
    void clickTab(const QString& key)
    {
        QTest::mouseClick(
            ctl<platform::TabStrip>("TabStrip")->tabButton(ctl<platform::TabStrip>("TabStrip")->indexOfKey(key)),
            Qt::LeftButton);
        ASSERT_EQ(ctl<platform::TabStrip>("TabStrip")->selectedKey(), key);
    }
    // Clicks at the button's centre so the press lands inside the widget and not on its edge.
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
    // Clicks the centre of the row's first-column cell in the report view's viewport; Ctrl or
    // Shift in mods extends the selection instead of replacing it.
    void clickRow(platform::ListView* list, int row, Qt::KeyboardModifiers mods = {})
    {
        auto* view = list->reportView();
        const QRect r = view->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, r.center());
    }
    // Only files, sorted by name, so a rename result can be compared with a fixed list.
    QStringList names() const { return QDir(work()).entryList(QDir::Files, QDir::Name); }
};

// Each pair must act as one radio group: clicking either button checks it alone, and clicking the
// checked one again leaves it checked.
TEST_F(WindowRulesTest, EachOptionPairStaysExclusiveUnderClicks)
{
    start();
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.tab);
        clickTab(p.tab);
        platform::OptionButton* a = ctl<platform::OptionButton>(p.first);
        platform::OptionButton* b = ctl<platform::OptionButton>(p.second);
        // The tab was just selected; the buttons must show, or the clicks below would test nothing
        // on screen.
        ASSERT_TRUE(a->isVisible() && b->isVisible());
        click(b);
        EXPECT_TRUE(b->isChecked());
        EXPECT_FALSE(a->isChecked());
        click(b); // the selected one stays selected
        EXPECT_TRUE(b->isChecked());
        EXPECT_FALSE(a->isChecked());
        click(a);
        EXPECT_TRUE(a->isChecked());
        EXPECT_FALSE(b->isChecked());
        // Clicking the already checked first button keeps it checked and the second unchecked.
        click(a);
        EXPECT_TRUE(a->isChecked());
        EXPECT_FALSE(b->isChecked());
    }
    // A change of the pair runs its handlers: the date option forbids directories.
    clickTab("Attrib");
    // The window must change both the chkDirs box and its own dirsAllowed value when the date
    // option is picked, and both back when attributes are picked.
    click(ctl<platform::OptionButton>("optAttrib_Date"));
    EXPECT_FALSE(ctl<platform::CheckBox>("chkDirs")->isEnabled());
    EXPECT_EQ(w->dirsAllowed(), 0);
    click(ctl<platform::OptionButton>("optAttrib_Attributes"));
    EXPECT_TRUE(ctl<platform::CheckBox>("chkDirs")->isEnabled());
    EXPECT_EQ(w->dirsAllowed(), -1);
}

// For every pair and each stored value, only the stored option is checked at load. The other one
// is then clicked, the window closed, and the key must hold the other value. For example,
// optReplace=0 checks optReplaceSingle; clicking optReplaceBatch saves "1", and a restart checks
// optReplaceBatch.
TEST_F(WindowRulesTest, EveryStoredChoiceComesBackAloneAndSoDoesAClickedOne)
{
    for (const Pair& p : kPairs) {
        for (int stored : {0, 1}) {
            SCOPED_TRACE(std::string(p.key) + "=" + std::to_string(stored));
            store({{p.key, QString::number(stored)}});
            start();
            platform::OptionButton* a = ctl<platform::OptionButton>(p.first);
            platform::OptionButton* b = ctl<platform::OptionButton>(p.second);
            EXPECT_EQ(a->isChecked(), stored == 0);
            EXPECT_EQ(b->isChecked(), stored == 1);
            // The other option, clicked and saved at exit, is the one a restart shows.
            clickTab(p.tab);
            click(stored == 0 ? b : a);
            // close() must succeed for the exit save to run; reset() destroys the window before
            // the store is read back.
            EXPECT_TRUE(w->close());
            w.reset();
            EXPECT_EQ(platform::SettingsStore().value(p.key), QString::number(1 - stored));
            start();
            a = ctl<platform::OptionButton>(p.first);
            b = ctl<platform::OptionButton>(p.second);
            EXPECT_EQ(a->isChecked(), stored == 1);
            EXPECT_EQ(b->isChecked(), stored == 0);
            dropMainWindow();
        }
    }
}

// Each case stores the opposite of what its word selects, e.g. optReplace=1 for modereplace, so a
// checked optReplaceSingle can only come from the word.
TEST_F(WindowRulesTest, EachStartModeWordSelectsItsOptionWhateverIsStored)
{
    struct Case {
        const char* word;
        const char* key;
        const char* stored; // the other option
        const char* wanted;
        const char* other;
        const char* tab;
    };
    const Case cases[] = {
        {"modereplace", "optReplace", "1", "optReplaceSingle", "optReplaceBatch", "Replace"},
        {"modebatchreplace", "optReplace", "0", "optReplaceBatch", "optReplaceSingle", "Replace"},
        {"modeadd", "optAddCrop", "1", "optAdd", "optCrop", "AddCrop"},
        {"modecrop", "optAddCrop", "0", "optCrop", "optAdd", "AddCrop"},
        {"modeformat", "chkFormatTab", "1", "chkFormatTab_Format", "chkFormatTab_Detect", "Format"},
        {"modefiletype", "chkFormatTab", "0", "chkFormatTab_Detect", "chkFormatTab_Format", "Format"},
        {"modeenum", "chkEnumTab", "1", "chkEnumTab_Enum", "chkEnumTab_Normalize", "Enum"},
        {"modenormalize", "chkEnumTab", "0", "chkEnumTab_Normalize", "chkEnumTab_Enum", "Enum"},
        {"modeattrib", "optAttrib", "1", "optAttrib_Attributes", "optAttrib_Date", "Attrib"},
        {"modedate", "optAttrib", "0", "optAttrib_Date", "optAttrib_Attributes", "Attrib"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // No working directory: "Rename!" stays disabled, so nothing runs.
        store({{c.key, c.stored}, {"startupInLastDir", "0"}});
        start({"/e", c.word});
        EXPECT_EQ(ctl<platform::TabStrip>("TabStrip")->selectedKey(), c.tab);
        EXPECT_TRUE(ctl<platform::OptionButton>(c.wanted)->isChecked());
        EXPECT_FALSE(ctl<platform::OptionButton>(c.other)->isChecked());
        dropMainWindow();
    }
}

// Both process boxes are stored unticked, yet the window shows the name box ticked, so loading
// runs the boxes' handlers instead of copying raw values. The ticked tree disables preview,
// thumbnails and only-selected at load as a click would.
TEST_F(WindowRulesTest, StoredValuesRunTheirHandlersWhileTheyLoad)
{
    store({{"chkProcessFilename", "0"}, {"chkProcessFileExt", "0"}, {"enableTreeview", "1"}, {"chkShowTreeview", "1"}});
    start();
    EXPECT_EQ(ctl<platform::CheckBox>("chkProcessFilename")->value(), 1);
    EXPECT_EQ(ctl<platform::CheckBox>("chkProcessFileExt")->value(), 0);
    EXPECT_FALSE(ctl<platform::CheckBox>("chkPreview")->isEnabled());
    EXPECT_FALSE(ctl<platform::CheckBox>("chkThumbnails")->isEnabled());
    EXPECT_FALSE(ctl<platform::CheckBox>("chkOnlyRenameSelected")->isEnabled());
    // Unticking the tree by a click gives the three boxes back.
    QTest::mouseClick(ctl<platform::CheckBox>("chkShowTreeview"), Qt::LeftButton, {},
                      indicatorPoint(ctl<platform::CheckBox>("chkShowTreeview")));
    EXPECT_TRUE(ctl<platform::CheckBox>("chkPreview")->isEnabled());
    EXPECT_TRUE(ctl<platform::CheckBox>("chkOnlyRenameSelected")->isEnabled());
    // What is saved is what the window shows.
    EXPECT_TRUE(w->close());
    w.reset();
    EXPECT_EQ(platform::SettingsStore().value("chkProcessFilename"), "1");
    EXPECT_EQ(platform::SettingsStore().value("chkProcessFileExt"), "0");
}

// Rows 1 and 3 are picked by a click and a Ctrl+click. With only-selected on, only those rows get
// a preview and only those files are renamed; rows 0 and 2 keep "1".
TEST_F(WindowRulesTest, AMouseSelectionIsCountedPreviewedAndRenamedExactly)
{
    for (const char* n : {"a1.txt", "b1.txt", "c1.txt", "d1.txt"})
        writeFile(n);
    store({{"txtPath", work()}, {"chkOnlyRenameSelected", "1"}});
    start();
    platform::ListView* list = ctl<platform::ListView>("lwDirectory");
    ASSERT_EQ(list->count(), 4);
    clickTab("Replace");
    click(ctl<platform::OptionButton>("optReplaceSingle"));
    QTest::keyClicks(ctl<platform::TextBox>("txtFind"), "1");
    QTest::keyClicks(ctl<platform::TextBox>("txtReplace"), "2");
    clickRow(list, 1);
    clickRow(list, 3, Qt::ControlModifier);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "2 items selected...");
    EXPECT_EQ(w->state().files.onlySelectedActive, -1);
    // The preview is not filled at once after the click, so the test polls for up to three seconds
    // before reading the columns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->subItem(1, 1) == "b2.txt"; }, 3000));
    EXPECT_EQ(list->subItem(0, 1), "");
    EXPECT_EQ(list->subItem(2, 1), "");
    EXPECT_EQ(list->subItem(3, 1), "d2.txt");
    ASSERT_TRUE(ctl<QPushButton>("cmdExecute")->isEnabled());
    QTest::mouseClick(ctl<QPushButton>("cmdExecute"), Qt::LeftButton);
    EXPECT_EQ(names(), QStringList({"a1.txt", "b2.txt", "c1.txt", "d2.txt"}));
}

// The system takes at most 255 bytes of UTF-8 in a name: typed two-byte
// letters that make 255 bytes show in the preview and are renamed; one byte
// more shows nothing, is not counted and is left with a warning.
TEST_F(WindowRulesTest, ANameOverTheSystemsByteLimitShowsNoPreview)
{
    writeFile("a.txt");
    writeFile("ab.txt");
    store({{"txtPath", work()}});
    start();
    platform::ListView* list = ctl<platform::ListView>("lwDirectory");
    ASSERT_EQ(list->count(), 2);
    clickTab("Replace");
    click(ctl<platform::OptionButton>("optReplaceSingle"));
    const QString typed = QString::fromUtf8("é").repeated(125) + "x"; // 251 bytes
    QTest::keyClicks(ctl<platform::TextBox>("txtFind"), "a");
    auto* replace = ctl<platform::TextBox>("txtReplace");
    for (int i = 0; i < 125; ++i) // the "é" key of a French keyboard
        QTest::sendKeyEvent(QTest::Click, replace, Qt::Key_Eacute, QString::fromUtf8("é"), Qt::NoModifier);
    QTest::keyClick(replace, Qt::Key_X);
    ASSERT_EQ(ctl<platform::TextBox>("txtReplace")->text(), typed);
    // Find "a" in "a.txt" gives typed + ".txt" = 251 + 4 = 255 bytes; in "ab.txt" it gives typed +
    // "b.txt" = 256 bytes, one over the limit.
    const QString fits = typed + ".txt"; // 255 bytes; "ab.txt" would take 256
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->subItem(0, 1) == fits; }, 3000)) << list->subItem(0, 1).size();
    // The over-long row keeps its name with an empty preview, and the status counts only the row
    // that fits.
    EXPECT_EQ(list->text(1), "ab.txt");
    EXPECT_EQ(list->subItem(1, 1), "");
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("preview"), "1 item to rename...");
    ASSERT_TRUE(ctl<QPushButton>("cmdExecute")->isEnabled());
    QTest::mouseClick(ctl<QPushButton>("cmdExecute"), Qt::LeftButton);
    EXPECT_EQ(names(), QStringList({"ab.txt", fits}));
    // The row left over the limit is counted as one warning of the run.
    EXPECT_EQ(w->executeState().run.warningCount, 1);
}

// Shift+Down twice from row 0 extends the selection to rows 0 to 2, and both the status text and
// selectedCount show 3 right after the key presses, with no wait.
TEST_F(WindowRulesTest, ASelectionByKeysIsCountedAtOnce)
{
    for (const char* n : {"a.txt", "b.txt", "c.txt"})
        writeFile(n);
    store({{"txtPath", work()}});
    start();
    platform::ListView* list = ctl<platform::ListView>("lwDirectory");
    ASSERT_EQ(list->count(), 3);
    clickRow(list, 0);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "1 item selected...");
    QTest::keyClick(list->reportView(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(list->reportView(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "3 items selected...");
    EXPECT_EQ(w->state().files.selectedCount, 3);
}

TEST_F(WindowRulesTest, EscapeWhileIdleDoesNotCancelTheNextRead)
{
    writeFile("a.txt");
    writeFile("b.txt");
    store({{"txtPath", work()}});
    start();
    ASSERT_EQ(ctl<platform::ListView>("lwDirectory")->count(), 2);
    // The latch is bound to ui and to this window; the presses below are then taken through
    // ui.takeEscape().
    platform::EscapeLatch latch(ui);
    latch.window = w.get();
    QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(ui.takeEscape()); // the press was seen ...
    // A second press while idle, then a click on chkSub starts a new read, which must still list
    // both files and not report a cancel.
    QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    // ... and does not reach the read that a click starts later.
    QTest::mouseClick(ctl<platform::CheckBox>("chkSub"), Qt::LeftButton, {},
                      indicatorPoint(ctl<platform::CheckBox>("chkSub")));
    EXPECT_EQ(ctl<platform::ListView>("lwDirectory")->count(), 2);
    EXPECT_NE(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "User Cancelled!");
    EXPECT_EQ(w->state().files.lstFiles[0].size(), 2);
    // A press while the read runs still cancels it.
    QTimer::singleShot(0, [&] { QTest::keyClick(w->windowHandle(), Qt::Key_Escape); });
    QTest::mouseClick(ctl<platform::CheckBox>("chkSub"), Qt::LeftButton, {},
                      indicatorPoint(ctl<platform::CheckBox>("chkSub")));
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("selected"), "User Cancelled!");
    EXPECT_TRUE(w->state().files.lstFiles[0].isEmpty());
}

// A stored start of -1 and a count of 5000 are shown as 0 and 999, and the run uses those: every
// "o" in "photo.jpg" is replaced, giving "ph0t0.jpg".
TEST_F(WindowRulesTest, AStoredStartOutsideTheSpinnerRangeIsUsedWithinIt)
{
    writeFile("photo.jpg");
    store({{"txtPath", work()},
           {"tabStrip", "1"},
           {"optReplace", "0"},
           {"txtFind", "o"},
           {"txtReplace", "0"},
           {"txtReplaceStart", "-1"},
           {"txtReplaceCount", "5000"}});
    start();
    EXPECT_EQ(ctl<platform::TextBox>("txtReplaceStart")->text(), "0");
    EXPECT_EQ(ctl<platform::TextBox>("txtReplaceCount")->text(), "999");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ctl<platform::ListView>("lwDirectory")->subItem(0, 1) == "ph0t0.jpg"; }, 3000));
    QTest::mouseClick(ctl<QPushButton>("cmdExecute"), Qt::LeftButton);
    EXPECT_EQ(names(), QStringList{"ph0t0.jpg"});
}
