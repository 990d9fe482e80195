/*
 * Drives the settings dialog as a user would, with real mouse clicks and key presses on a shown
 * window, and checks what it writes into Settings and ConfigTables and which signals it sends on
 * "Ok". The fixture owns the Settings, tables, scripted prompts and remembered tab index that
 * open() hands to a fresh FrmSettings. open() also logs each tracked signal by a short name into
 * steps, so tests can compare the exact order "Ok" produces. Tests switch pages through the tab
 * strip's buttons and type through typeInto(). They edit the exception and batch-replace lists
 * through ListEditor buttons, where ScriptedUi supplies the prompt answers and records what was
 * asked. The batch-replace item dialog is driven by a callback that whenModal runs on the dialog
 * the following click opens.
 */
#include "platform/widgets/twips.h"
#include "settings/editorrules.h"
#include "settings/frmbatchreplaceadd.h"
#include "settings/frmsettings.h"
#include "settings/listeditor.h"
#include "test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// Every button press in these tests goes through the shared clickButton helper, so presses behave
// the same way everywhere.
void click(QAbstractButton* b)
{
    clickButton(b);
}

// Flattens each list row into one string with its cells joined by '|'. A row of cells old, new, x,
// empty, 0, 2 reads "old|new|x||0|2", so an empty cell shows as two bars side by side.
QStringList texts(const ListEditor* e)
{
    QStringList out;
    for (const QStringList& row : e->rows())
        out << row.join(u'|');
    return out;
}

// Clicks the centre of the row's rectangle inside the viewport, so the view's own selection and
// double-click handling run as they would for a real mouse. Passing twice sends a double-click
// instead. The row must exist and be laid out on screen.
void clickRow(QTreeWidget* list, int row, bool twice = false)
{
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    else
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// Each test gets fresh state from this fixture, and every open() builds a new dialog over the same
// s, tables, ui and tabIndex. Values the dialog stored on one close are therefore what the next
// open() reads.
class SettingsWindowTest : public TempEnv {
public:
    Settings s;
    ConfigTables tables;
    // Holds the queued prompt replies (inputs for text prompts, answers for message boxes) and
    // records each prompt in asked.
    ScriptedUi ui;
    // Passed to the dialog, which writes back the tab it was left on. A value of 1 opens on the
    // general tab, and leaving on the exceptions tab stores 5.
    qint16 tabIndex = 1;
    // Replaced by each open(), which destroys the previous dialog together with its signal
    // connections.
    std::unique_ptr<FrmSettings> d;
    // Every signal of "Ok", by name, in the order it came.
    QStringList steps;

    // Because the ASSERTs here sit inside a void helper, a failure returns only from open() and
    // not from the calling test.
    void open()
    {
        d = std::make_unique<FrmSettings>(s, tables, ui, tabIndex);
        // Clearing steps means each open() records only the signals of its own dialog.
        steps.clear();
        // note turns a name into a slot that appends that name to steps. It captures the pointer
        // to a string literal, which stays valid for the whole run.
        const auto note = [this](const char* name) { return [this, name] { steps << QString::fromLatin1(name); }; };
        QObject::connect(d.get(), &FrmSettings::iconListsReset, note("icons"));
        QObject::connect(d.get(), &FrmSettings::pathBoxBlack, note("black"));
        QObject::connect(d.get(), &FrmSettings::patternBoxEnabled, note("pattern"));
        QObject::connect(d.get(), &FrmSettings::treeOptionApplied, note("tree"));
        QObject::connect(d.get(), &FrmSettings::detailColumnsChanged, note("columns"));
        QObject::connect(d.get(), &FrmSettings::listLookApplied, note("look"));
        QObject::connect(d.get(), &FrmSettings::batchLabelChanged, note("label"));
        QObject::connect(d.get(), &FrmSettings::saveRequested, note("save"));
        QObject::connect(d.get(), &FrmSettings::rereadRequested, note("reread"));
        // Showing the window, then waiting for it to be exposed and active, is needed before any
        // key click will reach its widgets.
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        activate();
    }
    void activate()
    {
        // Also called after a modal item dialog closes, so that focus returns to the settings
        // window before the next click.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    }
    // Presses the strip's button for the key instead of setting an index, so the dialog's own
    // tab-switch handling runs.
    void tab(const char* key) { click(d->TabStrip->tabButton(d->TabStrip->indexOfKey(QString::fromLatin1(key)))); }
    QStringList shownFrames() const
    {
        QStringList out;
        // isVisible() is true only when every ancestor is shown, so only the frames on the current
        // page count. Sorting the names makes the result independent of child order.
        for (QGroupBox* g : d->findChildren<QGroupBox*>())
            if (g->isVisible())
                out << g->objectName();
        out.sort();
        return out;
    }
    // Types into a box as a user does: click into it (which selects its text), type, leave with Tab.
    void typeInto(QLineEdit* box, const QString& keys, bool leave = true)
    {
        // QLineEdit selects all its text when it gains focus with TabFocusReason. The check below
        // confirms that selection, so Delete then clears the old value.
        box->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(box->hasSelectedText() || box->text().isEmpty()) << box->objectName().toStdString();
        QTest::keyClick(box, Qt::Key_Delete);
        if (!keys.isEmpty())
            QTest::keyClicks(box, keys);
        // Leaving with Tab triggers the box's focus-out handling. Passing leave = false keeps the
        // focus in the box so a test can press Return instead.
        if (leave)
            QTest::keyClick(box, Qt::Key_Tab);
    }
};

TEST_F(SettingsWindowTest, OpensOnTheRememberedTabCentredOrWhereItWasLeft)
{
    // Stored window positions are in twips, so a pixel position times tpp gives the stored value.
    const int tpp = platform::twipsPerPixel();
    open();
    EXPECT_EQ(d->windowTitle(), "Vexor Renamer Settings");
    EXPECT_EQ(d->TabStrip->selectedKey(), "general");
    EXPECT_EQ(shownFrames(), QStringList({"frmGeneralMisc", "frmLog", "frmShell", "frmStartup"}));
    EXPECT_EQ(d->frmShell->title(), "File Manager Integration");
    EXPECT_EQ(d->chkShellShowVexor->text(),
              "Show \"Start Vexor Renamer\" when right clicking on directories in the file manager.");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // With no stored place the window is centred on the primary screen, using integer halves of
    // the screen and window sizes.
    EXPECT_EQ(d->pos(), QPoint(screen.width() / 2 - d->width() / 2, screen.height() / 2 - d->height() / 2));

    const std::vector<std::pair<const char*, QStringList>> tabs = {
        {"interface", {"frmListview", "frmMisc", "frmTreeview"}},
        {"interface2", {"frmSysIcons", "frmThumbs"}},
        {"listing", {"frmInclude", "frmPattern", "frmSecurity"}},
        {"batchreplace", {"frmBatchReplace"}},
        {"exceptions", {"frmExceptions"}},
    };
    // When SHOT_DIR is set, a picture of each tab is saved there; otherwise nothing is written.
    const QString shots = qEnvironmentVariable("SHOT_DIR"); // pictures of every tab, to look at
    if (!shots.isEmpty())
        d->grab().save(shots + "/settings-general.png");
    for (const auto& [key, frames] : tabs) {
        tab(key);
        EXPECT_EQ(shownFrames(), frames) << key;
        if (!shots.isEmpty())
            d->grab().save(shots + "/settings-" + key + ".png");
    }
    // A single '&' in a button text marks a mnemonic, so "&&" is what shows a literal ampersand.
    EXPECT_EQ(d->TabStrip->tabButton(2)->text(), "Icons && Thumbnails");
    d->move(80, 90); // the whole window still on the test's screen
    click(d->cmdCancel);
    EXPECT_FALSE(d->isVisible());
    // The tab last shown is the exceptions tab, which is stored as 5.
    EXPECT_EQ(tabIndex, 5);
    // For example, at 15 twips per pixel the window moved to x = 80 stores Left = 1200.
    EXPECT_EQ(s.frmSettings_Top, d->pos().y() * tpp);
    EXPECT_EQ(s.frmSettings_Left, d->pos().x() * tpp);

    open();
    EXPECT_EQ(d->TabStrip->selectedKey(), "exceptions");
    // Reopening restores the stored place, converted back to pixels by dividing by tpp.
    EXPECT_EQ(d->pos(), QPoint(s.frmSettings_Left / tpp, s.frmSettings_Top / tpp));
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    // Neither Cancel nor Escape sends any of the signals that "Ok" sends.
    EXPECT_TRUE(steps.isEmpty());
}

// A remembered place that would put part of the window off the screen (left
// there on a larger one) brings it up whole on the screen, Ok and Cancel in
// reach; the remembered place stays as stored while the user does not move
// the window.
TEST_F(SettingsWindowTest, ARememberedPlaceOffTheScreenComesBackOnIt)
{
    const int tpp = platform::twipsPerPixel();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        int left, top; // pixels
    };
    // The three cases are a place near the bottom-right corner, one near the right edge, and one
    // near the bottom edge of the available area.
    const Case cases[] = {
        {area.right() - 100, area.bottom() - 100}, {area.right() - 300, 40}, {20, area.bottom() - 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
        s.frmSettings_Left = qint16(c.left * tpp);
        s.frmSettings_Top = qint16(c.top * tpp);
        open();
        // The whole frame, title bar included, must lie inside the available area, not just the
        // client area.
        EXPECT_TRUE(area.contains(d->frameGeometry())) << ::testing::PrintToString(d->frameGeometry());
        for (QPushButton* b : {d->cmdOK, d->cmdCancel})
            EXPECT_TRUE(area.contains(QRect(b->mapToGlobal(QPoint()), b->size()))) << b->text().toStdString();
        click(d->cmdCancel);
        EXPECT_FALSE(d->isVisible());
        // Although the window was shown elsewhere, the stored twips stay as they were, because the
        // user did not move it.
        EXPECT_EQ(s.frmSettings_Left, c.left * tpp);
        EXPECT_EQ(s.frmSettings_Top, c.top * tpp);
    }
}

TEST_F(SettingsWindowTest, ThumbnailBoxesTakeDigitsAndKeepTheirRange)
{
    struct Case {
        const char* typed;
        const char* afterLeave;
    };
    // Values below 16 become 16, values above 256 become 256, and an empty box becomes 64.
    // Non-digits are dropped, so "x7y" becomes 7 and is then raised to 16. Only three digits are
    // taken, so "12345" becomes "123".
    const Case cases[] = {{"5", "16"}, {"999", "256"},   {"", "64"},    {"96", "96"},
                          {"0", "16"}, {"12345", "123"}, {"x7y", "16"}, {"100abc", "100"}};
    open();
    tab("interface2");
    for (QLineEdit* box : {d->txtThumbWidth, d->txtThumbHeight})
        for (const Case& c : cases) {
            typeInto(box, QString::fromLatin1(c.typed));
            EXPECT_EQ(box->text(), c.afterLeave) << c.typed;
        }

    // Enter presses "Ok" while the focus stays in the box: the rule still holds.
    const Case enterCases[] = {{"", "64"}, {"0", "16"}, {"999", "256"}, {"80", "80"}};
    for (const Case& c : enterCases) {
        // Return closes the dialog through "Ok", so each case needs a fresh window.
        open();
        tab("interface2");
        typeInto(d->txtThumbWidth, QString::fromLatin1(c.typed), false);
        QTest::keyClick(d->txtThumbWidth, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible()) << c.typed;
        // The stored value is the corrected one, for example 0 typed is stored as 16.
        EXPECT_EQ(s.thumbsWidth, QString::fromLatin1(c.afterLeave).toInt()) << c.typed;
    }
}

// The editing keys of the number boxes work as in any line box; only printable
// non-digits typed without Ctrl or Meta are dropped.
static void expectEditingKeysWork(QLineEdit* box)
{
    SCOPED_TRACE(box->objectName().toStdString());
    box->setFocus();
    box->setText("64");
    // Ctrl+A selects all, so typing 5 replaces the 64.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "5");
    EXPECT_EQ(box->text(), "5");
    // Undo must bring back the 64 that the typed digit replaced.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "64");
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "64");
    QTest::keyClick(box, Qt::Key_End);
    // The box holds at most three characters, so pasting 64 after 64 leaves 646.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "646");
    // Printable non-digits typed without Ctrl or Meta leave the text as it was.
    QTest::keyClicks(box, "x-");
    EXPECT_EQ(box->text(), "646");
}

TEST_F(SettingsWindowTest, NumberBoxesTakeTheEditingKeys)
{
    open();
    tab("interface2");
    for (QLineEdit* box : {d->txtThumbWidth, d->txtThumbHeight})
        expectEditingKeysWork(box);

    // A separate item dialog is shown and activated so that key clicks reach its start and count
    // boxes.
    FrmBatchReplaceAdd item(false, {});
    item.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&item));
    item.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&item));
    for (QLineEdit* box : {item.txtReplaceStart, item.txtReplaceCount})
        expectEditingKeysWork(box);
}

TEST_F(SettingsWindowTest, ExceptionNoteIsSpelledRight)
{
    open();
    QStringList notes;
    for (QLabel* l : d->findChildren<QLabel*>())
        if (l->text().startsWith("Exceptions will"))
            notes << l->text();
    // Exactly one label begins with this phrase, and it must have exactly this wording.
    EXPECT_EQ(notes, QStringList{"Exceptions will override the \"Convert Case\" settings."});
}

TEST_F(SettingsWindowTest, SystemIconsBoxEnablesTheIconControlsWhoseValuesAreStoredAnyway)
{
    open();
    tab("interface2");
    const std::vector<QWidget*> five = {d->chkCache, d->txtThumbWidth, d->txtThumbHeight, d->chkThumbAspect,
                                        d->chkThumbBorder};
    for (QWidget* w : five)
        EXPECT_TRUE(w->isEnabled());
    // The border box is unchecked here so the test can show that a change made before the boxes
    // are disabled is still stored.
    click(d->chkThumbBorder);
    // Clicking this box sets useSysIcons to 0 and disables all five controls.
    click(d->chkUseSysIcons);
    for (QWidget* w : five)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    click(d->cmdOK);
    EXPECT_EQ(s.useSysIcons, 0);
    EXPECT_EQ(s.thumbsBorder, 0);
    // A change to the border is followed by a re-read, while "icons" does not appear because width
    // and height are unchanged.
    EXPECT_EQ(steps, QStringList({"pattern", "tree", "look", "label", "save", "reread"}));
}

TEST_F(SettingsWindowTest, CancelLeavesEverySettingAsItWas)
{
    tables.exceptionWords = {"McDonald"};
    open();
    tab("listing");
    click(d->chkHidden);
    tab("interface");
    click(d->chkShowAllColumns);
    tab("exceptions");
    // The Add button's prompt takes the next queued input, here "new".
    ui.inputs = {QStringLiteral("new")};
    click(d->exceptionsEditor->addButton());
    EXPECT_EQ(texts(d->exceptionsEditor), QStringList({"McDonald", "new"}));
    click(d->cmdCancel);
    // processHidden keeps its default, showing the click on the hidden box was thrown away.
    EXPECT_EQ(s.processHidden, Settings{}.processHidden);
    EXPECT_EQ(s.showAllColumns, 0);
    EXPECT_EQ(tables.exceptionWords, QStringList({"McDonald"}));
    EXPECT_TRUE(steps.isEmpty());

    open();
    // The reopened dialog shows the stored values, not the edits that were cancelled.
    EXPECT_EQ(d->chkHidden->value(), 0);
    EXPECT_EQ(texts(d->exceptionsEditor), QStringList({"McDonald"}));
}

// What each change sets off on "Ok", and in which order.
TEST_F(SettingsWindowTest, OkAppliesInItsOrderAndRereadsOnlyForListingChanges)
{
    struct Case {
        const char* name;
        // change runs after open() on a fresh dialog; steps is the full expected signal order;
        // stored checks the Settings that "Ok" wrote.
        std::function<void(SettingsWindowTest&)> change;
        QStringList steps;
        std::function<bool(const Settings&)> stored;
    };
    // Every "Ok" sends these five signals in this order. Some changes add "icons" or "black"
    // before them, "columns" between tree and look, or "reread" at the end.
    const QStringList plain = {"pattern", "tree", "look", "label", "save"};
    const Case cases[] = {
        {"nothing", [](SettingsWindowTest&) {}, plain, [](const Settings&) { return true; }},
        {"hidden items",
         [](SettingsWindowTest& t) {
             t.tab("listing");
             click(t.d->chkHidden);
         },
         plain + QStringList{"reread"}, [](const Settings& s) { return s.processHidden == 1; }},
        {"show all columns",
         [](SettingsWindowTest& t) {
             t.tab("interface");
             click(t.d->chkShowAllColumns);
         },
         {"pattern", "tree", "columns", "look", "label", "save", "reread"},
         [](const Settings& s) { return s.showAllColumns == 1; }},
        {"width",
         [](SettingsWindowTest& t) {
             t.tab("interface2");
             t.typeInto(t.d->txtThumbWidth, "96");
         },
         {"icons", "pattern", "tree", "look", "label", "save", "reread"},
         [](const Settings& s) { return s.thumbsWidth == 96 && s.thumbsHeight == 64; }},
        {"black border only",
         [](SettingsWindowTest& t) {
             t.tab("interface2");
             click(t.d->chkThumbBorder);
         },
         plain + QStringList{"reread"}, [](const Settings& s) { return s.thumbsBorder == 0; }},
        {"system folders shown",
         [](SettingsWindowTest& t) {
             t.tab("listing");
             click(t.d->chkHideSystemFolders);
         },
         {"black", "pattern", "tree", "look", "label", "save", "reread"},
         [](const Settings& s) { return s.hideSystemFolders == 0; }},
        {"stored-only options",
         [](SettingsWindowTest& t) {
             for (QCheckBox* c :
                  {static_cast<QCheckBox*>(t.d->chkShowPath), static_cast<QCheckBox*>(t.d->chkAutoCloseLog),
                   static_cast<QCheckBox*>(t.d->chkRenameAllIfNoneSelected),
                   static_cast<QCheckBox*>(t.d->chkShellShowVexor)})
                 click(c);
             t.tab("interface");
             click(t.d->chkKeepFileOrder);
             click(t.d->chkLwShowGuidelines);
         },
         plain,
         [](const Settings& s) {
             return s.showFullPath == 1 && s.autoCloseLogWindow == 1 && !s.enableRenameAllIfNoneSelected &&
                    s.shellShowVexor == 0 && s.keepFileOrder == 1 && s.lwShowGuidelines == 1;
         }},
    };
    for (const Case& c : cases) {
        // Resetting s makes each case start from default settings, so one click toggles a known
        // value.
        s = Settings{};
        open();
        c.change(*this);
        // The spies are made after the change, so they count only what "Ok" sends.
        QSignalSpy look(d.get(), &FrmSettings::listLookApplied);
        QSignalSpy pattern(d.get(), &FrmSettings::patternBoxEnabled);
        click(d->cmdOK);
        EXPECT_FALSE(d->isVisible()) << c.name;
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_TRUE(c.stored(s)) << c.name;
        ASSERT_EQ(look.size(), 1);
        // The second argument of listLookApplied carries the guideline option as stored.
        EXPECT_EQ(look[0][1].toBool(), s.lwShowGuidelines == 1);
        ASSERT_EQ(pattern.size(), 1);
        // patternBoxEnabled is sent with true in every case.
        EXPECT_TRUE(pattern[0][0].toBool());
        // After "Ok" the mouse pointer is back at 0.
        EXPECT_EQ(ui.mousePointer(), 0);
    }
}

TEST_F(SettingsWindowTest, ExceptionWordsAreTrimmedAndCleanedAndAskedBeforeDeleting)
{
    // Empty words in the stored table are not shown as rows.
    tables.exceptionWords = {"", "McDonald", "", "iPod"};
    open();
    tab("exceptions");
    ListEditor* e = d->exceptionsEditor;
    EXPECT_EQ(texts(e), QStringList({"McDonald", "iPod"}));

    // The six prompts are answered in turn. "  a:b " is trimmed and loses ':' to become "ab". "
    // " adds nothing, and nullopt (Cancel) adds nothing. The punctuation string keeps only "xy".
    // "::" still adds an empty row, and the tab character is removed to give "tabword".
    ui.inputs = {QStringLiteral("  a:b "),        QStringLiteral("   "), std::nullopt,
                 QStringLiteral("x/*\"\\?:<>|y"), QStringLiteral("::"),  QStringLiteral("tab\tword")};
    for (int i = 0; i < 6; ++i)
        click(e->addButton());
    EXPECT_EQ(texts(e), QStringList({"McDonald", "iPod", "ab", "xy", "", "tabword"}));
    EXPECT_EQ(ui.asked[0].title, "Vexor Renamer");
    EXPECT_EQ(ui.asked[0].text, "Enter a word that should always be spelled with the casing you type here:");

    // Edit needs a selection; the old word is offered; empty and Cancel keep it.
    ui.asked.clear();
    // With no row selected, Edit shows no prompt at all.
    click(e->editButton());
    EXPECT_TRUE(ui.asked.empty());
    clickRow(d->lstExceptions, 1);
    // The first edit's " IPOD? " is trimmed and loses '?' to give "IPOD". The double-click's empty
    // reply and the last edit's Cancel both keep "IPOD", giving three prompts in total.
    ui.inputs = {QStringLiteral(" IPOD? "), QStringLiteral(""), std::nullopt};
    click(e->editButton());
    EXPECT_EQ(ui.asked[0].text, "Edit Exception:");
    clickRow(d->lstExceptions, 1, true); // a double-click edits too
    click(e->editButton());
    EXPECT_EQ(texts(e).mid(0, 2), QStringList({"McDonald", "IPOD"}));
    EXPECT_EQ(ui.asked.size(), 3u);

    ui.asked.clear();
    // The first delete is answered No and leaves all six rows; the second is answered Yes and
    // removes the selected row.
    ui.answers = {QMessageBox::No, QMessageBox::Yes};
    click(e->deleteButton());
    EXPECT_EQ(ui.asked[0].text, "Are you sure you want to delete the exception 'IPOD'?");
    EXPECT_EQ(ui.asked[0].icon, QMessageBox::Question);
    EXPECT_EQ(texts(e).size(), 6);
    click(e->deleteButton());
    EXPECT_EQ(texts(e), QStringList({"McDonald", "ab", "xy", "", "tabword"}));

    click(d->cmdOK);
    // The empty row made from "::" is stored as an empty word.
    EXPECT_EQ(tables.exceptionWords, QStringList({"McDonald", "ab", "xy", "", "tabword"}));
}

TEST_F(SettingsWindowTest, AnEmptiedExceptionListKeepsOneEmptyWord)
{
    tables.exceptionWords = {"one"};
    open();
    tab("exceptions");
    clickRow(d->lstExceptions, 0);
    ui.answers = {QMessageBox::Yes};
    click(d->exceptionsEditor->deleteButton());
    click(d->cmdOK);
    // Deleting the only word stores a single empty word, not an empty list.
    EXPECT_EQ(tables.exceptionWords, QStringList({""}));
}

// The batch list through its real item dialog: add, edit, move, delete, then "Ok".
TEST_F(SettingsWindowTest, BatchListIsEditedThroughTheItemDialogAndConvertedOnOk)
{
    // Case sensitivity 1 shows as "x" in its column and swap 0 shows as an empty cell; start 2 and
    // count 0 show as numbers.
    tables.batchReplaceList = {BatchReplaceItem{"old", "new", 1, 0, 2, 0}};
    open();
    tab("batchreplace");
    ListEditor* e = d->batchReplaceEditor;
    EXPECT_EQ(texts(e), QStringList({"old|new|x||0|2"}));
    QStringList headers;
    for (int c = 0; c < d->lwBatchReplace->columnCount(); ++c)
        headers << d->lwBatchReplace->headerItem()->text(c);
    EXPECT_EQ(headers, QStringList({"Find", "Replace", "Case", "Swap", "Start", "Count"}));

    // These flags are set inside the modal callback and checked only after the dialog has closed.
    bool okDisabledAtFirst = false, okFollowsFind = false;
    QString caption;
    whenModal<FrmBatchReplaceAdd>([&](FrmBatchReplaceAdd* item) {
        caption = item->windowTitle();
        okDisabledAtFirst = !item->cmdOK->isEnabled();
        EXPECT_TRUE(item->txtFind->hasFocus());
        // Typing one character enables "OK" and deleting it disables "OK" again, so "OK" tracks
        // whether Find is empty.
        QTest::keyClicks(item->txtFind, "a");
        const bool on = item->cmdOK->isEnabled();
        QTest::keyClick(item->txtFind, Qt::Key_Backspace);
        okFollowsFind = on && !item->cmdOK->isEnabled();
        QTest::keyClicks(item->txtFind, "a");
        QTest::keyClicks(item->txtReplace, "x");
        click(item->chkReplaceMode);
        typeInto(item->txtReplaceStart, "3");
        // The count box is left empty and Return is pressed inside it, so the new row gets count
        // "0".
        typeInto(item->txtReplaceCount, "", false); // emptied, then Enter
        QTest::keyClick(item->txtReplaceCount, Qt::Key_Return);
    });
    click(e->addButton());
    activate();
    EXPECT_EQ(caption, "Add Batch Replace Item");
    EXPECT_TRUE(okDisabledAtFirst);
    EXPECT_TRUE(okFollowsFind);
    // The new row has case off (empty cell), swap on ("x"), start 3 and count 0.
    EXPECT_EQ(texts(e), QStringList({"old|new|x||0|2", "a|x||x|3|0"}));
    EXPECT_EQ(e->selectedRow(), -1); // a new row is not selected
    EXPECT_EQ(d->batchReplaceEditMode, 0);

    // Edit without a selection does nothing; with one, the dialog shows the row.
    click(e->editButton());
    clickRow(d->lwBatchReplace, 1);
    QStringList shown;
    whenModal<FrmBatchReplaceAdd>([&](FrmBatchReplaceAdd* item) {
        caption = item->windowTitle();
        shown = {item->txtFind->text(),
                 item->txtReplace->text(),
                 QString::number(item->chkCaseSensitive->value()),
                 QString::number(item->chkReplaceMode->value()),
                 item->txtReplaceStart->text(),
                 item->txtReplaceCount->text()};
        EXPECT_TRUE(item->cmdOK->isEnabled());
        click(item->chkCaseSensitive);
        click(item->cmdOK);
    });
    click(e->editButton());
    activate();
    EXPECT_EQ(caption, "Edit Batch Replace Item");
    EXPECT_EQ(d->batchReplaceEditMode, -1);
    // The dialog shows the flags as 0 and 1, not as the list's "x" and empty cells.
    EXPECT_EQ(shown, QStringList({"a", "x", "0", "1", "3", "0"}));
    EXPECT_EQ(texts(e), QStringList({"old|new|x||0|2", "a|x|x|x|3|0"}));

    // Cancel in the dialog changes nothing (double-click opens it too).
    whenModal<FrmBatchReplaceAdd>([&](FrmBatchReplaceAdd* item) {
        QTest::keyClicks(item->txtFind, "zzz");
        QTest::keyClick(item, Qt::Key_Escape);
    });
    // Escape inside the item dialog discards the "zzz" typed into Find.
    clickRow(d->lwBatchReplace, 1, true);
    activate();
    EXPECT_EQ(texts(e), QStringList({"old|new|x||0|2", "a|x|x|x|3|0"}));

    // Moving: all six columns change places; the ends move nothing but focus the list.
    click(e->upButton());
    EXPECT_EQ(texts(e), QStringList({"a|x|x|x|3|0", "old|new|x||0|2"}));
    EXPECT_EQ(e->selectedRow(), 0);
    d->cmdOK->setFocus();
    // At the top, Up moves nothing but gives the list the focus.
    click(e->upButton());
    EXPECT_EQ(texts(e), QStringList({"a|x|x|x|3|0", "old|new|x||0|2"}));
    EXPECT_TRUE(d->lwBatchReplace->hasFocus());
    // The first Down moves the row back to 1, and the second, at the end, changes nothing.
    click(e->downButton());
    click(e->downButton());
    EXPECT_EQ(texts(e), QStringList({"old|new|x||0|2", "a|x|x|x|3|0"}));
    EXPECT_EQ(e->selectedRow(), 1);

    click(d->cmdOK);
    ASSERT_EQ(tables.batchReplaceList.size(), 2u);
    const BatchReplaceItem& second = tables.batchReplaceList[1];
    EXPECT_EQ(second.find, "a");
    EXPECT_EQ(second.replace, "x");
    // On "Ok" the "x" cells become 1 and the start and count text become integers.
    EXPECT_EQ(second.caseSensitive, 1);
    EXPECT_EQ(second.swapMode, 1);
    EXPECT_EQ(second.start, 3);
    EXPECT_EQ(second.count, 0);
    EXPECT_EQ(s.lblBatchReplace, "2 items in batch replace list...");
}

// "replace.txt" may hold an item longer than a line edit holds unless told
// otherwise: its dialog shows it whole, takes more typing at its end, and "OK"
// and the window's "Ok" keep it whole.
TEST_F(SettingsWindowTest, ABatchItemOfAnyLengthIsEditedWhole)
{
    // Builds exactly 40000 characters by repeatedly appending the current length and a space, then
    // cutting. This is more than QLineEdit's default limit of 32767.
    const auto longText = [](const char* head) {
        QString t = QString::fromLatin1(head);
        while (t.size() < 40000)
            t += QString::number(t.size()) + u' ';
        return t.left(40000);
    };
    const QString find = longText("find "), replace = longText("replace ");
    tables.batchReplaceList = {BatchReplaceItem{find, replace, 0, 0, 0, 0}};
    open();
    tab("batchreplace");
    clickRow(d->lwBatchReplace, 0);
    bool shownWhole = false;
    whenModal<FrmBatchReplaceAdd>([&](FrmBatchReplaceAdd* item) {
        shownWhole = item->txtFind->text() == find && item->txtReplace->text() == replace;
        for (QLineEdit* box : {item->txtFind, item->txtReplace}) {
            // Clicking and then pressing End places the cursor after the last character before
            // "xyz" is typed.
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClicks(box, "xyz");
        }
        click(item->cmdOK);
    });
    click(d->batchReplaceEditor->editButton());
    activate();
    EXPECT_TRUE(shownWhole);
    click(d->cmdOK);
    ASSERT_EQ(tables.batchReplaceList.size(), 1u);
    // 40000 characters plus the three typed ones must reach the table with nothing cut off.
    EXPECT_EQ(tables.batchReplaceList[0].find.size(), 40003);
    EXPECT_TRUE(tables.batchReplaceList[0].find == find + "xyz");
    EXPECT_EQ(tables.batchReplaceList[0].replace.size(), 40003);
    EXPECT_TRUE(tables.batchReplaceList[0].replace == replace + "xyz");
}

TEST_F(SettingsWindowTest, BatchDeleteRemovesTheSelectedRowWithoutAskingAndTheLabelCounts)
{
    tables.batchReplaceList = {BatchReplaceItem{"a", "b"}, BatchReplaceItem{"c", "d"}};
    const std::vector<std::pair<int, const char*>> cases = {{0, "2 items in batch replace list..."},
                                                            {1, "1 item in batch replace list..."},
                                                            {2, "0 items in batch replace list..."}};
    for (const auto& [deletes, label] : cases) {
        // Each case starts again from the same two rows.
        tables.batchReplaceList = {BatchReplaceItem{"a", "b"}, BatchReplaceItem{"c", "d"}};
        open();
        tab("batchreplace");
        click(d->batchReplaceEditor->deleteButton()); // nothing selected: nothing happens
        for (int i = 0; i < deletes; ++i) {
            clickRow(d->lwBatchReplace, 0);
            click(d->batchReplaceEditor->deleteButton());
            // After each delete the focus returns to the list.
            EXPECT_TRUE(d->lwBatchReplace->hasFocus());
        }
        QSignalSpy labels(d.get(), &FrmSettings::batchLabelChanged);
        click(d->cmdOK);
        EXPECT_EQ(int(tables.batchReplaceList.size()), 2 - deletes);
        ASSERT_EQ(labels.size(), 1);
        // One item uses the singular "item"; zero and two use "items".
        EXPECT_EQ(labels[0][0].toString(), label);
        // Deleting from the batch list never asks for confirmation.
        EXPECT_TRUE(ui.asked.empty());
    }
}

// "/" separates the fields of "replace.txt" and a leading "#" makes its line a
// comment: the item dialog takes neither, typed or pasted.
TEST_F(SettingsWindowTest, ItemDialogRefusesWhatReplaceTxtCannotHold)
{
    FrmBatchReplaceAdd item(false, {});
    item.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&item));
    item.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&item));

    // A leading '#' and any '/' are refused. The later '#' is kept because it is not at the start,
    // so "#a/b#" becomes "ab#".
    QTest::keyClicks(item.txtFind, "#a/b#");
    EXPECT_EQ(item.txtFind->text(), "ab#");
    item.txtFind->setCursorPosition(0);
    // With the cursor at the start, '#' is refused even though text follows it.
    QTest::keyClicks(item.txtFind, "#");
    EXPECT_EQ(item.txtFind->text(), "ab#");
    // The Replace box takes a leading '#' but still refuses '/'.
    QTest::keyClicks(item.txtReplace, "#c/d");
    EXPECT_EQ(item.txtReplace->text(), "#cd");

    QGuiApplication::clipboard()->setText("x/y");
    for (QLineEdit* box : {item.txtFind, item.txtReplace}) {
        // A paste holding '/' is refused whole, leaving each box's text unchanged.
        const QString before = box->text();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), before);
    }
    QGuiApplication::clipboard()->setText("line\nbreak");
    item.txtFind->setFocus();
    QTest::keyClick(item.txtFind, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(item.txtFind->text().contains('\n'));

    // Start and count: digits only, at most three; an emptied box becomes "0".
    QGuiApplication::clipboard()->setText("12x");
    item.txtReplaceStart->setFocus();
    QTest::keyClick(item.txtReplaceStart, Qt::Key_V, Qt::ControlModifier);
    // A paste holding a non-digit is refused whole, so the box keeps "0".
    EXPECT_EQ(item.txtReplaceStart->text(), "0");
    item.txtReplaceStart->selectAll();
    // The letter and the '-' are dropped and only three digits are kept.
    QTest::keyClicks(item.txtReplaceStart, "a-12345");
    EXPECT_EQ(item.txtReplaceStart->text(), "123");
    item.txtReplaceStart->selectAll();
    QTest::keyClick(item.txtReplaceStart, Qt::Key_Delete);
    QTest::keyClick(item.txtReplaceStart, Qt::Key_Tab);
    EXPECT_EQ(item.txtReplaceStart->text(), "0");

    // A row brought in with such a text cannot be confirmed until it is mended.
    FrmBatchReplaceAdd edit(true, {"#x", "y/z", "", "", "0", "0"});
    EXPECT_FALSE(edit.cmdOK->isEnabled());
}

// The re-read of "Ok" lets events through: a second "Ok", "Cancel", Escape or
// the close box meanwhile is refused, and the window closes once, after it.
TEST_F(SettingsWindowTest, OkRefusesASecondOkOrACloseWhileItRereads)
{
    open();
    tab("listing");
    click(d->chkHidden);
    bool stillOpen = false;
    // Connected after open()'s own handlers, so this runs after "reread" is logged, while "Ok" is
    // still re-reading.
    QObject::connect(d.get(), &FrmSettings::rereadRequested, [&] {
        click(d->cmdOK);
        click(d->cmdCancel);
        QTest::keyClick(d.get(), Qt::Key_Escape);
        d->close();
        stillOpen = d->isVisible();
    });
    QSignalSpy finished(d.get(), &QDialog::finished);
    click(d->cmdOK);
    EXPECT_TRUE(stillOpen);
    // The second "Ok" click must not save again.
    EXPECT_EQ(steps.count("save"), 1);
    EXPECT_FALSE(d->isVisible());
    ASSERT_EQ(finished.size(), 1);
    // The dialog finishes once, with Accepted, after the re-read is done.
    EXPECT_EQ(finished[0][0].toInt(), int(QDialog::Accepted));
}

// At a large scale a pixel is several twips: a window left where its stored
// place put it keeps that place exactly, one the user moved stores the move.
TEST_F(SettingsWindowTest, AStoredPlaceTheUserLeftAloneStaysExactAtEveryScale)
{
    for (const double factor : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        SCOPED_TRACE(::testing::Message() << "scale " << factor);
        // ScaleScope sets the scale factor for this loop pass, and found() must confirm the factor
        // could be applied.
        const ScaleScope scale(factor);
        ASSERT_TRUE(scale.found());
        const int tpp = scale.twipsPerPixel();
        // These values are not whole multiples of every twips-per-pixel ratio. At 15 twips per
        // pixel, 1003 would give 66 pixels and come back as 990 if it were converted both ways.
        s.frmSettings_Top = 1003;
        s.frmSettings_Left = 2001;
        // Shifts of one or two pixels, as rounding between twips and pixels can produce, must
        // still leave the stored twips exact.
        for (const QPoint rounding : {QPoint(0, 0), QPoint(1, -1), QPoint(-2, 2)}) {
            open();
            d->move(d->pos() + rounding);
            click(d->cmdCancel);
            EXPECT_EQ(s.frmSettings_Top, 1003);
            EXPECT_EQ(s.frmSettings_Left, 2001);
        }
        open();
        d->move(d->pos() + QPoint(40, -30));
        click(d->cmdOK);
        // A real move stores the old twips plus the pixel change times tpp.
        EXPECT_EQ(s.frmSettings_Top, 1003 - 30 * tpp);
        EXPECT_EQ(s.frmSettings_Left, 2001 + 40 * tpp);
        // The dialog is destroyed before ScaleScope ends, so the next factor starts with no
        // window.
        d.reset();
    }
}

// Every Tab stop of every tab is a control that answers keys and shows that
// it has the focus; Space on a tab selects it. Frames and the scrolling area
// are no stops. The lists are walked empty and with rows.
TEST_F(SettingsWindowTest, EveryTabStopShowsTheFocusAndAnswersKeys)
{
    for (const bool withRows : {false, true}) {
        SCOPED_TRACE(withRows ? "lists with rows" : "empty lists");
        if (withRows) {
            tables.exceptionWords = {"NASA", "McDonald"};
            // In the pass with rows, both lists get rows so the walk also covers lists that are
            // not empty.
            tables.batchReplaceList = batchListFromRows({{"a", "b", "0", "0", "0", "0"}});
        }
        open();
        for (int t = 0; t < d->TabStrip->count(); ++t) {
            QAbstractButton* tabButton = d->TabStrip->tabButton(t);
            d->cmdOK->setFocus();
            // Starting from "Ok", Tab is pressed at most 20 times until the focus reaches this
            // tab's button.
            for (int press = 0; press < 20 && QApplication::focusWidget() != tabButton; ++press)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), tabButton);
            QTest::keyClick(tabButton, Qt::Key_Space);
            ASSERT_EQ(d->TabStrip->currentIndex(), t);
            SCOPED_TRACE(d->TabStrip->selectedKey().toStdString());

            // walkTabChain returns every stop and must end with the focus back on the tab button.
            const std::vector<TabStop> stops = walkTabChain();
            EXPECT_EQ(QApplication::focusWidget(), tabButton) << namesOf(stops);
            for (const TabStop& stop : stops) {
                EXPECT_TRUE(stop.usable) << stop.name.toStdString();
                EXPECT_TRUE(stop.answersKeys) << stop.name.toStdString() << " answers no key";
                EXPECT_TRUE(stop.showsFocus) << stop.name.toStdString() << " does not show the focus";
            }
            EXPECT_GE(stops.size(), 10u) << namesOf(stops); // Ok, Cancel, six tabs and the tab's own
        }
        click(d->cmdCancel);
    }
}
