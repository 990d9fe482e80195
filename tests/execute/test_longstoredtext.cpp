// A stored text far longer than a box shows: the box says so, the run and the
// save use the whole text, and no edit a user makes drops the part not shown.
#include "platform/settingsfile/settingsstore.h"
#include "run_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>

using platform::TextBox;

namespace {

// A Format text of 1,000,011 characters whose visible beginning makes nothing
// (a file without an extension has an empty <EXT>) and whose end names the
// file: only the whole text renames "a" as "a_done".
QString formatText()
{
    return QStringLiteral("<EXT>").repeated(200'000) + QStringLiteral("<NAME>_done");
}

class LongStoredTextTest : public RunRenameTest {
protected:
    void storeFormat(const QString& text)
    {
        platform::SettingsStore store;
        store.setValue("tabStrip", "8");
        store.setValue("chkFormatTab", "0");
        store.setValue("chkFormatAllMustBeAvailable", "0");
        store.setValue("txtFormat", text);
        ASSERT_TRUE(store.sync());
    }
    // What the box shows, as the line edit draws it.
    static QString shown(TextBox* box) { return static_cast<QLineEdit*>(box)->text(); }
    static QAction* mark(TextBox* box) { return box->findChild<QAction*>("partMark"); }
    static void clickInto(TextBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center()); }
    // The box shows the beginning of `whole` and marks that it holds more.
    static void expectShowsPartOf(TextBox* box, const QString& whole)
    {
        EXPECT_TRUE(box->text() == whole) << box->text().size();
        EXPECT_TRUE(shown(box) == whole.left(65536)) << shown(box).size();
        EXPECT_TRUE(box->isReadOnly());
        ASSERT_NE(mark(box), nullptr);
        EXPECT_TRUE(mark(box)->isVisible());
        const QString note = QStringLiteral("This text is %1 characters long; only the first 65,536 are shown.")
                                 .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(whole.size()));
        EXPECT_TRUE(box->toolTip().startsWith(note)) << box->toolTip().toStdString();
        EXPECT_EQ(mark(box)->toolTip(), box->toolTip());
    }
};

} // namespace

TEST_F(LongStoredTextTest, TheBoxShowsItHoldsMoreAndTheRunAndTheSaveUseTheWholeText)
{
    storeFormat(formatText());
    writeFile("a");
    start();
    auto* box = ctl<TextBox>("txtFormat");
    ASSERT_TRUE(box->isVisible());
    expectShowsPartOf(box, formatText());

    listWork();
    w->updateExecuteButton();
    ASSERT_TRUE(ctl<QPushButton>("cmdExecute")->isEnabled());
    QTest::mouseClick(ctl<QPushButton>("cmdExecute"), Qt::LeftButton);
    EXPECT_TRUE(exists("a_done"));
    EXPECT_FALSE(exists("a"));
    if (FrmExecute* lw = logWin())
        lw->unload();

    w->close();
    ASSERT_TRUE(w->exited());
    w.reset();
    EXPECT_TRUE(platform::SettingsStore().value("txtFormat") == formatText());
}

// Typing, pasting, cutting and deleting part of the text are refused while
// the box shows only part of it; deleting all of it (select all, then Delete)
// is the one edit it takes, and Undo does not bring back a cut text.
TEST_F(LongStoredTextTest, EditingTheBoxNeverDropsThePartNotShown)
{
    const QString whole = formatText();
    storeFormat(whole);
    start();
    auto* box = ctl<TextBox>("txtFormat");
    QSignalSpy changes(box, &TextBox::changed);
    clickInto(box);
    ASSERT_TRUE(box->hasFocus());
    const struct {
        const char* what;
        std::function<void()> edit;
    } refused[] = {
        {"typing at the end",
         [&] {
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClicks(box, "abc");
         }},
        {"Backspace at the end", [&] { QTest::keyClick(box, Qt::Key_Backspace); }},
        {"typing over everything",
         [&] {
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(box, "z");
         }},
        {"pasting over everything",
         [&] {
             QGuiApplication::clipboard()->setText("pasted");
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
         }},
        {"cutting everything",
         [&] {
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
         }},
        {"deleting the first letters",
         [&] {
             QTest::keyClick(box, Qt::Key_Home);
             QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(box, Qt::Key_Delete);
         }},
        {"deleting from the second letter to the end",
         [&] {
             QTest::keyClick(box, Qt::Key_Home);
             QTest::keyClick(box, Qt::Key_Right);
             QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
             QTest::keyClick(box, Qt::Key_Delete);
         }},
        {"Undo", [&] { QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier); }},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        r.edit();
        expectShowsPartOf(box, whole);
        EXPECT_EQ(changes.count(), 0);
    }

    // Copying all that is shown copies the whole text.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().size(), whole.size());
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == whole);

    // Deleting all of it leaves an empty box that takes typing again.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_TRUE(mark(box) && !mark(box)->isVisible());
    EXPECT_EQ(box->toolTip(), QString());
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QString());
    QTest::keyClicks(box, "<NAME>!");
    EXPECT_EQ(box->text(), "<NAME>!");

    w->close();
    ASSERT_TRUE(w->exited());
    w.reset();
    EXPECT_EQ(platform::SettingsStore().value("txtFormat"), "<NAME>!");
}

// A long text pasted into a box of usual length lands where the caret is, and
// the box shows its beginning as for a stored one.
TEST_F(LongStoredTextTest, ALongPasteIsHeldWholeAndShownInPart)
{
    start();
    auto* box = ctl<TextBox>("txtAdd");
    ctl<platform::TabStrip>("TabStrip")->selectKey("AddCrop");
    clickInto(box);
    QTest::keyClicks(box, "abcd");
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Left);
    const QString pasted = QString(100'000, u'p');
    QGuiApplication::clipboard()->setText(pasted);
    QSignalSpy changes(box, &TextBox::changed);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 1);
    expectShowsPartOf(box, "ab" + pasted + "cd");
    EXPECT_TRUE(w->readOptions().addText == "ab" + pasted + "cd");
}
