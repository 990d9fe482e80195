/*
 * Tests the main window's folder navigation: the path box, the pattern box, the parent button, the
 * path history, the folder dialog, F12 and refresh, and the folder tree with its context menu.
 * Each test writes files under work() and starts the window through the fixture. It then navigates
 * once with goTo, so later counts start at zero. After each user action it checks the count of
 * readDirectoryWanted signals, the path box's text, colour and selection, the listed rows and
 * errors.txt. TreeTest builds on NavigationTest and switches the tree on before that first
 * navigation, so the first read fills it.
 */
#include "filelist/fileviews.h"
#include "filelist/readdirectory.h"
#include "listui/navigation.h"
#include "listui/treecommands.h"
#include "mainwindow/frmmain.h"
#include "mainwindow_fixture.h"
#include "test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <unistd.h>

namespace {

// A scripted service that remembers the folder each folder dialog opened with.
class FolderUi : public ScriptedUi {
public:
    // Every start folder handed to folder(), in call order; FolderDialogReadsOnlyAnotherFolder
    // compares the whole list.
    QStringList folderStarts;
    // Records the start folder, then gives back the next scripted answer, so a test controls both
    // what the dialog was asked and what it returned.
    QString folder(QWidget* parent, const QString& title, const QString& dir) override
    {
        folderStarts.push_back(dir);
        return ScriptedUi::folder(parent, title, dir);
    }
};

} // namespace

class NavigationTest : public MainWindowFixture<FolderUi> {
protected:
    // Counts readDirectoryWanted emissions; only signals after start() count, because the spy is
    // made there.
    std::unique_ptr<QSignalSpy> reads;

    void start()
    {
        MainWindowFixture::start();
        // The Navigation part exists only once the fixture's start() has built the window, so the
        // spy must be made after that call.
        reads = std::make_unique<QSignalSpy>(part<Navigation>(), &Navigation::readDirectoryWanted);
    }
    void TearDown() override
    {
        // Dropped before the fixture tears the window down, so the spy is gone before the
        // Navigation object it is connected to.
        reads.reset();
        MainWindowFixture::TearDown();
    }
    QString dir(const QString& relative = {}) const
    {
        // The trailing-slash form the box shows for a read folder: dir() is work()+"/", dir("sub")
        // is work()+"/sub/".
        return relative.isEmpty() ? work() + "/" : work() + "/" + relative + "/";
    }
    // Clicks into the path box, types over its text and presses Enter.
    void typePath(const QString& text, bool enter = true)
    {
        QLineEdit* edit = ctl<QComboBox>("txtPath")->lineEdit();
        // The click gives the line edit focus and Ctrl+A selects all its text, so the typed text
        // replaces the old path instead of adding to it.
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // keyClicks with an empty string types nothing, so an empty text clears the selected path
        // with Delete instead.
        if (text.isEmpty())
            QTest::keyClick(ctl<QComboBox>("txtPath"), Qt::Key_Delete);
        else
            QTest::keyClicks(ctl<QComboBox>("txtPath"), text);
        // With enter false the text is only typed, so a test can check the colour before any read
        // is asked for.
        if (enter)
            QTest::keyClick(ctl<QComboBox>("txtPath"), Qt::Key_Return);
    }
    void goTo(const QString& path)
    {
        // A failed ASSERT here returns from goTo only. Clearing the spy after a successful read
        // makes each test's later counts start at zero.
        typePath(path);
        ASSERT_EQ(w->state().files.listedDirectory, path);
        reads->clear();
    }
    QStringList rowNames() const
    {
        QStringList names;
        // Row texts in display order, read from the first column of lwDirectory.
        for (int i = 0; i < ctl<platform::ListView>("lwDirectory")->count(); ++i)
            names << ctl<platform::ListView>("lwDirectory")->text(i);
        return names;
    }
    bool pathSelectedWhole() const
    {
        const QLineEdit* e = ctl<QComboBox>("txtPath")->lineEdit();
        // selectedText() equals text() only when the selection covers the whole text. For an empty
        // box selectionStart() is -1 in Qt, so this gives false there.
        return e->selectionStart() == 0 && e->selectedText() == e->text();
    }
    // The text colour is the box's only sign of validity: black for a folder that exists, red
    // otherwise.
    QColor pathColour() const { return ctl<QComboBox>("txtPath")->lineEdit()->palette().color(QPalette::Text); }
    // Text logged to errors.txt in the program folder; tests expect it to be empty when a failure
    // is shown only by colour.
    QString errors() const { return readText(programFolder() + "/errors.txt"); }
};

TEST(ParentPath, SkipsTrailingSlashAndStopsAtTheRoot)
{
    const struct {
        const char* path;
        const char* parent;
    } cases[] = {
        {"/a/b/", "/a/"}, {"/a/b", "/a/"}, {"/a/", "/"}, {"/a", "/"}, {"/", ""}, {"", ""}, {"a/b/", "a/"}, {"ab", ""},
    };
    // Each parent keeps its trailing slash, and a trailing slash on the input is skipped: "/a/b/"
    // and "/a/b" both give "/a/". "/", "" and a single relative level such as "ab" have no parent
    // and give "".
    for (const auto& c : cases)
        EXPECT_EQ(parentPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.parent)) << c.path;
}

TEST_F(NavigationTest, TypedDirectoryAndEnterReadsItOnceWithTrailingSlash)
{
    writeFile("sub/inner.txt");
    writeFile("top.txt");
    start();
    goTo(dir());
    // Typed without its trailing slash; the single read must still list sub, and the box must show
    // it with a slash.
    typePath(work() + "/sub");
    EXPECT_EQ(reads->count(), 1);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), dir("sub"));
    EXPECT_EQ(w->state().files.listedDirectory, dir("sub"));
    EXPECT_EQ(rowNames(), QStringList{"inner.txt"});
    EXPECT_TRUE(pathSelectedWhole());
    EXPECT_EQ(pathColour(), QColor(0, 0, 0));
    // Enter again, and leaving the box unchanged, read nothing.
    QTest::keyClick(ctl<QComboBox>("txtPath"), Qt::Key_Return);
    // Moving the focus out of the box is a second trigger. Neither it nor the Enter above reads
    // again, because the text already names the listed folder.
    ctl<platform::ListView>("lwDirectory")->reportView()->setFocus();
    EXPECT_EQ(reads->count(), 1);
    // The history got the read path only, never a typed text by itself.
    EXPECT_EQ(ctl<QComboBox>("txtPath")->itemText(0), dir("sub"));
    // findText gives -1: the slashless text as typed was never stored as an entry.
    EXPECT_EQ(ctl<QComboBox>("txtPath")->findText(work() + "/sub"), -1);
}

TEST_F(NavigationTest, MissingPathTurnsRedAndChangesNothing)
{
    writeFile("a.txt");
    start();
    goTo(dir());
    // The colour turns red as the text changes, before any Enter.
    typePath(work() + "/nothing", false);
    EXPECT_EQ(pathColour(), QColor(255, 0, 0));
    QTest::keyClick(ctl<QComboBox>("txtPath"), Qt::Key_Return);
    EXPECT_EQ(reads->count(), 0);
    // Enter adds the trailing slash to the text even though no read follows.
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), work() + "/nothing/");
    EXPECT_EQ(pathColour(), QColor(255, 0, 0));
    EXPECT_EQ(w->state().files.listedDirectory, dir());
    EXPECT_EQ(rowNames(), QStringList{"a.txt"});
    // Leaving the box does not try again; a real folder typed next is black again.
    ctl<platform::ListView>("lwDirectory")->reportView()->setFocus();
    EXPECT_EQ(reads->count(), 0);
    // Typed without Enter, so the colour check shows the change as the text is typed.
    typePath(work(), false);
    EXPECT_EQ(pathColour(), QColor(0, 0, 0));
    // A missing folder is shown only by the red colour, never as a logged error.
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(NavigationTest, EmptiedPathBoxShowsTheRequestForADirectory)
{
    writeFile("a.txt");
    start();
    goTo(dir());
    typePath(QString(), false);
    QTest::keyClick(ctl<QComboBox>("txtPath"), Qt::Key_Tab); // leaving the box
    // Leaving an emptied box is a read; the list shows the hint row in place of files, and
    // lstFiles[0] stays empty.
    EXPECT_EQ(reads->count(), 1);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), "");
    EXPECT_EQ(rowNames(), QStringList{kChooseDirectoryHint});
    EXPECT_TRUE(w->state().files.lstFiles[0].isEmpty());
}

TEST_F(NavigationTest, PatternChangeReadsAgainAndAnEmptyPatternBecomesAll)
{
    writeFile("a.txt");
    writeFile("b.jpg");
    start();
    goTo(dir());
    // Same click, Ctrl+A and type sequence as typePath, applied to the pattern box.
    QTest::mouseClick(ctl<platform::TextBox>("txtPattern"), Qt::LeftButton);
    QTest::keyClick(ctl<platform::TextBox>("txtPattern"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ctl<platform::TextBox>("txtPattern"), "*.txt");
    QTest::keyClick(ctl<platform::TextBox>("txtPattern"), Qt::Key_Return);
    EXPECT_EQ(reads->count(), 1);
    EXPECT_EQ(rowNames(), QStringList{"a.txt"});
    EXPECT_TRUE(ctl<platform::TextBox>("txtPattern")->hasFocus()); // Enter is swallowed, the focus stays
    // Leaving without a change reads nothing.
    QTest::keyClick(ctl<platform::TextBox>("txtPattern"), Qt::Key_Tab);
    EXPECT_EQ(reads->count(), 1);
    // Emptied and left: "*.*" and a new read.
    QTest::mouseClick(ctl<platform::TextBox>("txtPattern"), Qt::LeftButton);
    QTest::keyClick(ctl<platform::TextBox>("txtPattern"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(ctl<platform::TextBox>("txtPattern"), Qt::Key_Delete);
    // Tab after emptying: the box is refilled with "*.*" and the list is read again, so both files
    // come back.
    QTest::keyClick(ctl<platform::TextBox>("txtPattern"), Qt::Key_Tab);
    EXPECT_EQ(ctl<platform::TextBox>("txtPattern")->text(), "*.*");
    EXPECT_EQ(reads->count(), 2);
    EXPECT_EQ(rowNames(), (QStringList{"a.txt", "b.jpg"}));
}

TEST_F(NavigationTest, ParentButtonGoesUpAndPutsTheFocusIntoThePathBox)
{
    makeDir("a/b");
    start();
    goTo(dir("a/b"));
    ctl<platform::ListView>("lwDirectory")->reportView()->setFocus();
    // The -1 marks a preview in progress; the root test checks the parent button sets it to 0.
    w->state().preview.previewRequested = -1;
    // The click comes while the list has focus; the button must move the focus into the path box.
    QTest::mouseClick(ctl<QToolButton>("cmdParentDir"), Qt::LeftButton);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), dir("a"));
    EXPECT_EQ(w->state().files.listedDirectory, dir("a"));
    EXPECT_EQ(reads->count(), 1);
    EXPECT_TRUE(ctl<QComboBox>("txtPath")->hasFocus());
    EXPECT_TRUE(pathSelectedWhole());
    // A path typed without its trailing "/" has the same parent.
    typePath(work() + "/a/b");
    reads->clear();
    QTest::mouseClick(ctl<QToolButton>("cmdParentDir"), Qt::LeftButton);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), dir("a"));
    EXPECT_EQ(reads->count(), 1);
}

TEST_F(NavigationTest, ParentOfAFolderBelowTheRootIsTheRootWhichHasNone)
{
    start();
    goTo(QDir::tempPath() + "/");
    // Precondition: the temporary folder sits one level below the root, e.g. "/tmp/" whose parent
    // is "/".
    ASSERT_EQ(parentPath(QDir::tempPath() + "/"), "/");
    QTest::mouseClick(ctl<QToolButton>("cmdParentDir"), Qt::LeftButton);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), "/");
    EXPECT_EQ(reads->count(), 1);
    reads->clear();
    w->state().preview.previewRequested = -1;
    // At "/", parentPath gives "", so the second click reads nothing and logs nothing; it only
    // stops the preview (-1 becomes 0).
    QTest::mouseClick(ctl<QToolButton>("cmdParentDir"), Qt::LeftButton);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), "/");
    EXPECT_EQ(reads->count(), 0);
    EXPECT_EQ(w->state().preview.previewRequested, 0); // only the preview stopped
    EXPECT_TRUE(errors().isEmpty());
    // The root's content is hidden and its path red; the next folder is black again.
    EXPECT_EQ(pathColour(), QColor(255, 0, 0));
    goTo(dir());
    EXPECT_EQ(pathColour(), QColor(0, 0, 0));
}

TEST_F(NavigationTest, ParentThatVanishedIsOneErrorLine)
{
    makeDir("a/b");
    start();
    goTo(dir("a/b"));
    // Removing a also removes the listed a/b.
    ASSERT_TRUE(QDir(work() + "/a").removeRecursively());
    QTest::mouseClick(ctl<QToolButton>("cmdParentDir"), Qt::LeftButton);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), dir("a/b"));
    EXPECT_EQ(reads->count(), 0);
    const QStringList lines = readLines(programFolder() + "/errors.txt");
    ASSERT_EQ(lines.size(), 1);
    // Only the tail of the single line is compared; the text before ") Error 53" is not checked.
    EXPECT_TRUE(lines[0].endsWith(") Error 53 (File not found) cmdParentDir")) << lines[0].toStdString();
}

// A "." or ".." level typed into the box is the folder it names, and the box
// shows that folder, so that a run renaming a level typed before a ".." keeps
// its folder. ".." goes where the system takes it: above a link, to the folder
// above what the link names. A link no ".." passes keeps its own name.
TEST_F(NavigationTest, ATypedDotOrDotDotLevelIsTheFolderItNames)
{
    writeFile("top.txt");
    writeFile("inbox/mail.txt");
    writeFile("deep/target/t.txt");
    writeFile("deep/d.txt");
    // link is relative to its own folder and resolves to deep/target; abs names the same target by
    // absolute path; chain points at link, so it is two hops from the target.
    ASSERT_TRUE(QFile::link("deep/target", work() + "/link"));
    ASSERT_TRUE(QFile::link(work() + "/deep/target", work() + "/abs"));
    ASSERT_TRUE(QFile::link("link", work() + "/chain"));
    start();
    goTo(dir("inbox"));
    const struct {
        const char* typed; // below work()
        const char* shown; // below work(); null: the typed text with a "/", red and not read
    } cases[] = {
        {"inbox/..", ""},
        {"inbox/../", ""},
        {"inbox/../inbox/..", ""},
        {"./inbox/.", "inbox"},
        {"inbox//./", "inbox"},
        {"inbox/../../work/inbox", "inbox"},
        {"link", "link"},
        {"link/.", "link"},
        {"link/..", "deep"},
        {"link/./../target", "deep/target"},
        {"abs/..", "deep"},
        {"chain/..", "deep"},
        {"inbox/../link/..", "deep"},
        {"missing/..", nullptr},
        {"top.txt/..", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts again from inbox, so the failing cases can check that the listing
        // stayed on inbox; goTo also clears the spy.
        goTo(dir("inbox"));
        typePath(work() + "/" + c.typed);
        // A null shown marks a text whose path is not resolved by name. missing/.. fails although
        // ".." would cancel the missing level, and top.txt/.. fails because a file is not a
        // folder.
        if (!c.shown) {
            EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), work() + "/" + c.typed + "/");
            EXPECT_EQ(pathColour(), QColor(255, 0, 0));
            EXPECT_EQ(reads->count(), 0);
            EXPECT_EQ(w->state().files.listedDirectory, dir("inbox"));
            continue;
        }
        const QString shown = dir(QString::fromUtf8(c.shown));
        EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), shown);
        EXPECT_EQ(w->state().files.listedDirectory, shown);
        // The history's top entry is the resolved folder, not the text with dots.
        EXPECT_EQ(ctl<QComboBox>("txtPath")->itemText(0), shown);
        EXPECT_EQ(pathColour(), QColor(0, 0, 0));
        // The folder shown is the one listed: its one file is a row.
        const QStringList files = QDir(shown).entryList(QDir::Files | QDir::NoSymLinks);
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(rowNames().contains(files[0])) << rowNames().join(' ').toStdString();
    }
    EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
}

// As root, a ".." is never taken through a link another user may change: the
// text stays as typed and the read refuses it, naming the link. Root's own
// link in root's folder is taken as any other.
TEST_F(NavigationTest, AsRootADotDotPastAnotherUsersLinkIsNotFollowed)
{
    // Effective uid 0 is required; other runs skip.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a run as root keeps away from other users' links";
    writeFile("top.txt");
    writeFile("mine/m.txt");
    writeFile("target/t.txt");
    const QString users = makeDir("users");
    // The users folder and the link inside it are given to uid 65534, another user. lchown changes
    // the link itself, not its target.
    ASSERT_EQ(::chown(QFile::encodeName(users).constData(), 65534, 65534), 0);
    ASSERT_TRUE(QFile::link(work() + "/target", users + "/theirs"));
    ASSERT_EQ(::lchown(QFile::encodeName(users + "/theirs").constData(), 65534, 65534), 0);
    // A link owned by root in root's own folder; own/.. resolves through it to work() like any
    // other link.
    ASSERT_TRUE(QFile::link(work() + "/target", work() + "/mine/own"));
    start();
    goTo(dir("mine"));
    typePath(work() + "/mine/own/..");
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), dir());
    EXPECT_EQ(w->state().files.listedDirectory, dir());
    EXPECT_EQ(rowNames(), QStringList{"top.txt"});
    goTo(dir("mine"));
    // The read asks whether to go on; the scripted No makes it stop.
    ui.answers = {QMessageBox::No}; // the read's question whether to go on
    typePath(users + "/theirs/..");
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), users + "/theirs/../");
    EXPECT_EQ(pathColour(), QColor(255, 0, 0));
    // The listing did not reach work(): it neither became dir() nor shows top.txt.
    EXPECT_NE(w->state().files.listedDirectory, dir());
    EXPECT_FALSE(rowNames().contains("top.txt"));
    EXPECT_TRUE(errors().contains(users + "/theirs is a symbolic link owned by user 65534")) << errors().toStdString();
}

TEST_F(NavigationTest, F12InFreeSelectSwitchesToTheDirectoryListAndReads)
{
    writeFile("a.txt");
    start();
    goTo(dir());
    // Clicking the tab keyed "dragdrop" switches to Free Select, which fileMode() reports as 1.
    QTest::mouseClick(ctl<platform::TabStrip>("TabStripFilemode")
                          ->tabButton(ctl<platform::TabStrip>("TabStripFilemode")->indexOfKey("dragdrop")),
                      Qt::LeftButton);
    ASSERT_EQ(w->fileMode(), 1);
    // Written after the last read, so new.txt shows only if F12 reads again.
    writeFile("new.txt");
    QTest::keyClick(w.get(), Qt::Key_F12);
    EXPECT_EQ(ctl<platform::TabStrip>("TabStripFilemode")->selectedKey(), "listview");
    EXPECT_EQ(w->fileMode(), 0);
    EXPECT_EQ(reads->count(), 1);
    EXPECT_EQ(rowNames(), (QStringList{"a.txt", "new.txt"}));
    EXPECT_TRUE(ctl<QComboBox>("txtPath")->hasFocus());
    // The refresh button reads again although nothing changed.
    QTest::mouseClick(ctl<QToolButton>("cmdRefresh"), Qt::LeftButton);
    EXPECT_EQ(reads->count(), 2);
}

TEST_F(NavigationTest, HistoryChoiceNavigatesAtOnceAndSelectsTheText)
{
    makeDir("one");
    writeFile("two/t.txt");
    start();
    goTo(dir("one"));
    goTo(dir("two"));
    // The newest folder is entry 0, so "one" is entry 1.
    ASSERT_EQ(ctl<QComboBox>("txtPath")->itemText(1), dir("one"));
    QComboBox* box = ctl<QComboBox>("txtPath");
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    box->showPopup();
    QAbstractItemView* view = box->view();
    // visualRect is only meaningful once the popup is shown, so the test waits for its window to
    // be exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QRect item = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    // The choice goes through the popup's event handling, so the read is polled for up to 2000 ms
    // instead of checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->state().files.listedDirectory == dir("one"); }, 2000));
    EXPECT_EQ(reads->count(), 1);
    EXPECT_EQ(box->currentText(), dir("one"));
    EXPECT_TRUE(pathSelectedWhole());
    EXPECT_EQ(box->itemText(0), dir("one"));
    // The chosen entry moves to the top without being added again, so the count stays at 2.
    EXPECT_EQ(box->count(), 2);
}

TEST_F(NavigationTest, FolderDialogReadsOnlyAnotherFolder)
{
    makeDir("other");
    writeFile("other/o.txt");
    start();
    goTo(dir());
    // Cancel and the same folder read nothing; the focus goes to the path box.
    ui.folderAnswers = {QString(), work()};
    for (int i = 0; i < 2; ++i) {
        ctl<platform::ListView>("lwDirectory")->reportView()->setFocus();
        QTest::mouseClick(ctl<QToolButton>("cmdShowDirReq"), Qt::LeftButton);
        EXPECT_EQ(reads->count(), 0);
        EXPECT_TRUE(ctl<QComboBox>("txtPath")->hasFocus());
    }
    // The dialog starts at the listed folder without its trailing slash: work(), not dir().
    EXPECT_EQ(ui.folderStarts, (QStringList{work(), work()}));
    ASSERT_FALSE(ui.asked.empty());
    EXPECT_EQ(ui.asked.back().title, "Choose Working Directory:");
    // Another folder, chosen while Free Select is shown (the button is hidden
    // there, so the command is called): the Directory mode reads it.
    QTest::mouseClick(ctl<platform::TabStrip>("TabStripFilemode")
                          ->tabButton(ctl<platform::TabStrip>("TabStripFilemode")->indexOfKey("dragdrop")),
                      Qt::LeftButton);
    ui.folderAnswers = {work() + "/other"};
    // The button is hidden in Free Select, so the command is called directly; choosing a new
    // folder switches back to fileMode 0.
    part<Navigation>()->cmdShowDirReq_Click();
    EXPECT_EQ(reads->count(), 1);
    EXPECT_EQ(w->fileMode(), 0);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), dir("other"));
    EXPECT_EQ(rowNames(), QStringList{"o.txt"});
    // The root stays "/" as the start folder.
    typePath("/");
    // An empty answer cancels, so this call only records its start folder.
    ui.folderAnswers = {QString()};
    part<Navigation>()->cmdShowDirReq_Click();
    EXPECT_EQ(ui.folderStarts.back(), "/");
}

// ------------------------------------------------------------------ the tree

class TreeTest : public NavigationTest {
protected:
    // Set by startWithTree; null until then.
    QTreeWidget* tree = nullptr;

    void startWithTree()
    {
        // Folders a/x and ab, files a/x/deep.txt, ab/y.txt and f.txt, giving the tree both folder
        // and file nodes at the top level.
        makeDir("a/x");
        makeDir("ab");
        writeFile("ab/y.txt");
        writeFile("a/x/deep.txt");
        writeFile("f.txt");
        start();
        // The tree options are set before goTo, so the first navigation fills the tree.
        w->listOptions().enableTreeview = 1;
        ctl<platform::CheckBox>("chkDirs")->setValue(1);
        ctl<platform::CheckBox>("chkSub")->setValue(1);
        ctl<platform::CheckBox>("chkShowTreeview")->setValue(1);
        tree = ctl<QTreeWidget>("TreeView");
        goTo(dir());
        ASSERT_TRUE(tree->isVisible());
        ASSERT_GT(tree->topLevelItemCount(), 0);
    }
    QTreeWidgetItem* node(const QString& fullPath) const
    {
        // Looks up the key "NODE" plus the given text; for "[..]" without such a key it falls back
        // to the item keyed "ROOT".
        QTreeWidgetItem* n = findNode(tree, "NODE" + fullPath);
        if (!n && fullPath == "[..]")
            n = findNode(tree, "ROOT");
        return n;
    }
    QPoint at(QTreeWidgetItem* n) const { return tree->visualItemRect(n).center(); }
    // A double-click as the mouse gives it: a click, then the second press.
    void doubleClick(QTreeWidgetItem* n)
    {
        const QPoint p = at(n);
        // A lone mouseDClick would skip the first press a real double-click gives, so a click
        // comes first.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, p);
    }
    // Right-clicks the node and clicks the menu entry; false when it is disabled.
    bool menuCommand(QTreeWidgetItem* n, QAction* action)
    {
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at(n));
        QMenu* menu = part<TreeCommands>()->mnuPopupTreeview;
        // The right-click opens the menu; if it is never shown, the command counts as not given.
        if (!QTest::qWaitForWindowExposed(menu))
            return false;
        const bool enabled = action->isEnabled();
        if (enabled)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        else
            menu->close();
        return enabled;
    }
};

TEST_F(TreeTest, DoubleClickOpensADirectoryAndNotAFile)
{
    startWithTree();
    ASSERT_TRUE(node("[..]"));
    ASSERT_TRUE(node("a")) << tree->topLevelItemCount();
    w->state().preview.previewRequested = -1;
    doubleClick(node("f.txt"));
    // A file node reads nothing; it only stops the preview, taking previewRequested from -1 to 0.
    EXPECT_EQ(reads->count(), 0);
    EXPECT_EQ(w->state().preview.previewRequested, 0); // a file stops the preview only
    doubleClick(node("a"));
    EXPECT_EQ(reads->count(), 1);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), dir("a"));
    ASSERT_TRUE(tree->currentItem());
    // After opening a, the current item is the new folder's "[..]" node, and a's child x is now in
    // the tree.
    EXPECT_EQ(tree->currentItem()->text(0), "[..]");
    EXPECT_TRUE(node("x"));
}

TEST_F(TreeTest, ParentNodeWaitsOneSecondAfterAToggle)
{
    startWithTree();
    doubleClick(node("a"));
    reads->clear();
    // Expand "x" with the keyboard, then click "[..]" and double-click it at once.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(node("x")));
    QTest::keyClick(tree, Qt::Key_Right);
    ASSERT_TRUE(node("x")->isExpanded());
    // Expanding x with the Right key records the toggle time that the parent node's double-click
    // is checked against.
    ASSERT_TRUE(part<TreeCommands>()->lastTreeToggleTime);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(node("[..]")));
    // ui.clock is the scripted clock. 999 ms after the toggle the double-click on "[..]" is
    // ignored; one more millisecond reaches 1000 ms, and the next double-click goes up.
    ui.clock = ui.clock.addMSecs(999);
    doubleClick(node("[..]"));
    EXPECT_EQ(reads->count(), 0);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), dir("a"));
    ui.clock = ui.clock.addMSecs(1);
    doubleClick(node("[..]"));
    EXPECT_EQ(reads->count(), 1);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), dir());
}

TEST_F(TreeTest, EnterOpensAndBackspaceGoesUpWithTheFocusKept)
{
    startWithTree();
    tree->setFocus();
    tree->setCurrentItem(node("a"));
    // Enter on a folder node opens it like a double-click.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), dir("a"));
    EXPECT_EQ(tree->currentItem()->text(0), "[..]");
    QTest::keyClick(tree, Qt::Key_Backspace);
    EXPECT_EQ(ctl<QComboBox>("txtPath")->currentText(), dir());
    EXPECT_EQ(reads->count(), 2);
    EXPECT_TRUE(tree->hasFocus());
    // Backspace goes up and keeps the focus in the tree; parentDirByKey is back to 0 afterwards.
    EXPECT_EQ(part<Navigation>()->parentDirByKey, 0);
}

TEST_F(TreeTest, OpeningAVanishedDirectoryIsOneErrorLine)
{
    startWithTree();
    ASSERT_TRUE(QDir(work() + "/ab").removeRecursively());
    // The node still stands for ab after its folder was removed, so opening it fails.
    doubleClick(node("ab"));
    EXPECT_EQ(reads->count(), 0);
    const QStringList lines = readLines(programFolder() + "/errors.txt");
    ASSERT_EQ(lines.size(), 1);
    // The line names the folder it tried to open and the folder that stayed listed, the latter
    // with a trailing slash.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(") Error 53 (File not found) TreeView_DblClick: NEWDIR=") + work() +
                                  "/ab OLDDIR=" + dir()))
        << lines[0].toStdString();
}

TEST_F(TreeTest, AddDirectoryContentsAddsWhatLiesBelowTheNodeOnly)
{
    startWithTree();
    // The recursive add is disabled for a file node and for "[..]", so menuCommand returns false
    // for both.
    EXPECT_FALSE(menuCommand(node("f.txt"), part<TreeCommands>()->mnuTreeviewAddRecursive));
    EXPECT_FALSE(menuCommand(node("[..]"), part<TreeCommands>()->mnuTreeviewAddRecursive));
    ASSERT_TRUE(menuCommand(node("a"), part<TreeCommands>()->mnuTreeviewAddRecursive));
    const FileListState& s = w->state().files;
    // Only what lies below a is added: its folder x and file deep.txt, not a itself.
    EXPECT_EQ(s.lstDirs[1], QStringList{work() + "/a/x"});
    EXPECT_EQ(s.lstFiles[1], QStringList{work() + "/a/x/deep.txt"});
    EXPECT_TRUE(w->isEnabled());
    // After the run the window is enabled again and the status panel still reads "Adding
    // Files...".
    EXPECT_EQ(ctl<platform::StatusPanels>("StatusBar")->panelText("main"), "Adding Files...");
    EXPECT_EQ(w->fileMode(), 0); // the file mode stays
}

TEST_F(TreeTest, EscapeStopsAddingDirectoryContentsAndKeepsWhatWasAdded)
{
    startWithTree();
    // The hook latches Escape when the add polls for it, so the add stops after its first item.
    ui.onEscapeRead = [this] { ui.latchEscape(); };
    ASSERT_TRUE(menuCommand(node("a"), part<TreeCommands>()->mnuTreeviewAddRecursive));
    const FileListState& s = w->state().files;
    EXPECT_EQ(s.lstDirs[1].size() + s.lstFiles[1].size(), 1);
    EXPECT_TRUE(w->isEnabled());
    // The mouse pointer is reset to 0 after the stopped add.
    EXPECT_EQ(ui.mousePointer(), 0);
}

TEST_F(TreeTest, AddToFreeSelectAndCopyFilename)
{
    startWithTree();
    // Adding "[..]" adds nothing to either list.
    ASSERT_TRUE(menuCommand(node("[..]"), part<TreeCommands>()->mnuTreeviewAdd));
    EXPECT_TRUE(w->state().files.lstDirs[1].isEmpty());
    EXPECT_TRUE(w->state().files.lstFiles[1].isEmpty());
    ASSERT_TRUE(menuCommand(node("f.txt"), part<TreeCommands>()->mnuTreeviewAdd));
    EXPECT_EQ(w->state().files.lstFiles[1], QStringList{work() + "/f.txt"});
    ASSERT_TRUE(menuCommand(node("ab"), part<TreeCommands>()->mnuTreeviewAdd));
    EXPECT_EQ(w->state().files.lstDirs[1], QStringList{work() + "/ab"});
    ASSERT_TRUE(menuCommand(node("f.txt"), part<TreeCommands>()->mnuTreeviewCopy));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "f.txt");
    ASSERT_TRUE(menuCommand(node("[..]"), part<TreeCommands>()->mnuTreeviewCopy));
    // Copy puts the node's text on the clipboard, so "[..]" is copied as it is shown.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "[..]");
}
