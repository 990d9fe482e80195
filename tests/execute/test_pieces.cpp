// The log window, the Free Select add, the single-entry rename, a whole run
// into a recording report and the small helpers, over bare lists.
#include "engine/forbidden.h"
#include "execute/dragdropadd.h"
#include "execute/frmexecute.h"
#include "execute/passes.h"
#include "execute/renameentry.h"
#include "execute/runrename.h"
#include "execute/undo.h"
#include "platform/system/failure.h"
#include "platform/widgets/twips.h"
#include "recording_report.h"
#include "settings/loadsave.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTest>

namespace {

// Everything a host points at, owned by the test.
struct BareHost {
    // Parent of both lists and the tree view. Tests show it, disable it as a run would, and check
    // that closing the log window enables it again.
    QWidget window;
    // Gives scripted answers to the questions a run asks, such as the Yes that runUndo waits for.
    // Its mouse pointer is checked back at 0 after a run.
    ScriptedUi ui;
    // Built on the program folder, where the tests later read errors.txt and log.txt.
    Logs logs;
    FileListState files;
    PreviewState preview;
    ExecuteState state;
    FileListOptions listOptions;
    Settings settings;
    // Tests set executeBusy to -1 while they stand in for a run and expect runRename to leave it
    // at 0. fileMode is set to 1 by the Free Select and undo tests.
    qint16 executeBusy = 0, fileMode = 0, dirsAllowed = -1;
    // Raw pointers, but each widget is a child of window, so Qt deletes them with it when the
    // BareHost goes.
    platform::ListView* lwDirectory;
    platform::ListView* lwDragDrop;
    QTreeWidget* treeView;
    // Collects lines, counters, captions, bar steps and stages. Tests that run more than once
    // replace it with a fresh RecordingReport between runs.
    RecordingReport report;
    QStringList statusTexts; // every text of the status bar in turn
    bool executeEnabled = true;
    int undoEnabled = -1; // as the run last set it; -1: never set
    // The host handed to every function under test. The constructor points its fields into this
    // object, so a BareHost must stay where it was built, which is why the fixture keeps it behind
    // a unique_ptr.
    ExecuteHost h;

    // Only logs needs an argument. Every other member is default-built before the body wires h to
    // it.
    explicit BareHost(const QString& programFolder) : logs(programFolder)
    {
        lwDirectory = new platform::ListView(&window);
        lwDragDrop = new platform::ListView(&window);
        // Both lists get the same three keyed columns. Tests read column 1 as the preview and
        // column 2 as the path.
        for (platform::ListView* l : {lwDirectory, lwDragDrop})
            for (const char* key : {"filename", "preview", "path"})
                l->addColumn(key, key, 1500);
        // Both start hidden, as the main window itself does. Free Select tests fill lwDragDrop
        // directly.
        lwDragDrop->hide();
        treeView = new QTreeWidget(&window);
        treeView->hide();
        // Each data field of the host points at the matching member, so a test changes the host's
        // view just by changing b->settings, b->files and so on.
        h.window = &window;
        h.ui = &ui;
        h.logs = &logs;
        h.files = &files;
        h.preview = &preview;
        h.state = &state;
        h.listOptions = &listOptions;
        h.settings = &settings;
        h.executeBusy = &executeBusy;
        h.fileMode = &fileMode;
        h.dirsAllowed = &dirsAllowed;
        h.lwDirectory = lwDirectory;
        h.lwDragDrop = lwDragDrop;
        h.treeView = treeView;
        // A run reports into the recorder, and so does a single rename outside a run.
        h.openReport = [this](ExecuteHost&) { return &report; };
        // Set in advance so that a single renameFile outside runRename has a report to write into.
        // Tests that want the run to open its own report set this to nullptr first.
        state.report = &report;
        // Read by runRename before it starts. When false, nothing is renamed and nothing is
        // reported, and Undo is left alone.
        h.executeEnabled = [this] { return executeEnabled; };
        // Stores 1 or 0, so a value still at -1 shows that the run never touched the Undo button.
        h.setUndoEnabled = [this](bool on) { undoEnabled = on ? 1 : 0; };
        // Every status text is kept, so a test can check the first ("Preparing...") and the last
        // ("Ready!").
        h.showStatus = [this](const QString& text) { statusTexts.push_back(text); };
        // By default a run is a Replace with default options. Tests that need renames give
        // readOptions the file-to-item options below.
        h.renameMode = [] { return RenameMode::Replace; };
        h.readOptions = [] { return RenameOptions(); };
        // Name services carry only the logs here, so any name rule that needs more finds nothing
        // set.
        h.nameServices = [this](const RenameOptions&) {
            NameServices s;
            s.logs = &logs;
            return s;
        };
        state.run.yieldIntervalMs = 0;
    }
};

// TempEnv supplies work() and programFolder(). Each test gets a freshly wired BareHost.
class PiecesTest : public TempEnv {
protected:
    std::unique_ptr<BareHost> b;
    void SetUp() override
    {
        // TempEnv must be set up first, because the host's Logs needs programFolder().
        TempEnv::SetUp();
        b = std::make_unique<BareHost>(programFolder());
    }
    void TearDown() override
    {
        // The host, its windows and its logs go before TempEnv removes the folders they point at.
        b.reset();
        TempEnv::TearDown();
    }
    // The Free Select target built from the host, used by dragDropAdd and FreeSelectAdder.
    FreeSelectTarget target() const { return freeSelectTarget(b->h); }
};

} // namespace

// ---------------------------------------------------------------- log window

TEST_F(PiecesTest, LogWindowKeepsItsMinimumSizeAndLaysOutFromItsSize)
{
    // Stored geometry is in twips and widgets are in pixels, so each comparison converts through
    // this factor.
    const int tpp = platform::twipsPerPixel();
    b->settings.Execute_Width = 1500; // far below the minimum
    b->settings.Execute_Height = 900;
    // Opening reads Execute_Width and Execute_Height and must lift a stored 1500 twips to the
    // minimum.
    FrmExecute* w = openLogWindow(b->h);
    // The minimum and the stored size are outer sizes, frame included.
    const QSize frame = w->frameGeometry().size() - w->size();
    const QSize smallest(platform::toPixels(logMinWidth), platform::toPixels(logMinHeight));
    // minimumSize() is an inner size, so the frame is added before it is compared with the outer
    // minimum.
    EXPECT_EQ(w->minimumSize() + frame, smallest);
    EXPECT_GE(w->frameGeometry().width(), smallest.width());
    EXPECT_GE(w->frameGeometry().height(), smallest.height());
    // 5960 by 5000 twips, the design size. At 15 twips per pixel this is 397 by 333 pixels,
    // because integer division drops the remainder.
    w->resize(5960 / tpp, 5000 / tpp);
    // The outer size back in twips, which the design offsets below are measured from.
    const int W = w->frameGeometry().width() * tpp, H = w->frameGeometry().height() * tpp;
    // The list starts 120 twips in and leaves 350 twips on the right and 1600 at the bottom for
    // the bar, labels and buttons.
    EXPECT_EQ(w->lstLog->geometry(), platform::pixelRect(120, 120, W - 350, H - 1600));
    // Close and Cancel take the same place. The stage test below shows only one of them at a time.
    EXPECT_EQ(w->cmdClose->geometry(), w->cmdCancel->geometry());
    // Buttons are placed from the right edge and the bar and labels from the bottom, so all of
    // them follow a resize.
    EXPECT_EQ(w->cmdClose->x(), (W - 1700) / tpp);
    EXPECT_EQ(w->cmdSaveLog->x(), (W - 3200) / tpp);
    EXPECT_EQ(w->Progress->y(), (H - 1450) / tpp);
    EXPECT_EQ(w->lblInfo_Skipped->y(), (H - 750) / tpp);
    unloadLogWindow(b->h);
}

// A font so large that the log window's minimum is wider than the screen:
// the window takes no more than the screen, its controls keep their places
// at the minimum and scroll, and Close, reached with the scroll bar, closes it.
TEST_F(PiecesTest, ALogWindowWiderThanTheScreenScrollsToItsButtons)
{
    // Scales the interface by 2.5. found() is false when the scale could not be set, and the test
    // stops there.
    const ScaleScope scale(2.5);
    ASSERT_TRUE(scale.found());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A precondition rather than the check under test: the test only means something when the
    // minimum overflows the screen.
    ASSERT_GT(platform::toPixels(logMinWidth), area.width()) << "a minimum wider than the test's screen";
    b->window.show();
    FrmExecute* w = openLogWindow(b->h);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QSize frame = w->frameGeometry().size() - w->size();
    // The window is capped to the available area even though its minimum would be wider.
    EXPECT_TRUE(area.contains(w->frameGeometry())) << ::testing::PrintToString(w->frameGeometry());
    EXPECT_LE(w->minimumWidth() + frame.width(), area.width());
    // The scroll area holds the client controls, so they keep their minimum layout and scroll.
    auto* scroll = w->findChild<QScrollArea*>("clientScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    // Laid out at the minimum: the list ends where Close begins, less the design's gap.
    const int W = platform::toPixels(logMinWidth) * platform::twipsPerPixel();
    EXPECT_EQ(w->cmdClose->x(), (W - 1700) / platform::twipsPerPixel());
    // At the minimum layout, Close lies past the visible part until the scroll bar brings it in.
    EXPECT_FALSE(inSight(w->cmdClose, scroll));
    ASSERT_TRUE(scrollIntoSight(w->cmdClose, scroll));
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    // A click on the scrolled-in Close unloads the window, so the host no longer has one.
    EXPECT_EQ(logWindow(b->h), nullptr);
}

TEST_F(PiecesTest, LogWindowCaptionsAreNotClipped)
{
    const int tpp = platform::twipsPerPixel();
    FrmExecute* w = openLogWindow(b->h);
    w->resize(5960 / tpp, 5000 / tpp);
    // Five-digit counts and the longest label texts are the widest the counters show. Each label
    // and button must be at least as wide as its text needs.
    w->lblInfo_Files->setText("32767 Files Renamed.");
    w->lblInfo_Dirs->setText("32767 Directories Renamed.");
    w->lblInfo_Skipped->setText("32767 Warnings.");
    for (QLabel* l : {w->lblInfo_Files, w->lblInfo_Dirs, w->lblInfo_Skipped})
        EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
    for (QPushButton* p : {w->cmdClose, w->cmdSaveLog, w->cmdCancel})
        EXPECT_LE(p->sizeHint().width(), p->width()) << p->text().toStdString();
    unloadLogWindow(b->h);
}

TEST_F(PiecesTest, LogWindowRefusesToCloseWhileBusyAndStoresItsGeometryOnUnload)
{
    const int tpp = platform::twipsPerPixel();
    b->window.show();
    // Counts calls to updateExecuteButton. Unload makes one only when it gets through to the end.
    int validated = 0;
    b->h.updateExecuteButton = [&] { ++validated; };
    FrmExecute* w = openLogWindow(b->h);
    // The main window is disabled as a run disables it. Unload must enable it again.
    b->window.setEnabled(false);
    // While busy, both close() and Escape are refused and the window stays open.
    b->executeBusy = -1;
    w->close();
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(logWindow(b->h), w);
    b->executeBusy = 0;
    // Escape goes through Close, so with Close disabled the window stays open even though the run
    // is idle.
    w->cmdClose->setEnabled(false);
    QTest::keyClick(w, Qt::Key_Escape); // Close disabled: Escape does nothing
    EXPECT_EQ(logWindow(b->h), w);
    w->cmdClose->setEnabled(true);
    // Pixels here. The stored values are expected in twips, for example a left of 30 pixels
    // becomes 30 × tpp.
    w->move(30, 40);
    w->resize(400, 300);
    const QRect outer = w->frameGeometry();
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(logWindow(b->h), nullptr);
    EXPECT_TRUE(b->window.isEnabled());
    // One call, made after the main list has taken the focus back.
    EXPECT_EQ(validated, 1);
    EXPECT_EQ(b->settings.Execute_Left, 30 * tpp);
    EXPECT_EQ(b->settings.Execute_Top, 40 * tpp);
    EXPECT_EQ(b->settings.Execute_Width, outer.width() * tpp);
    EXPECT_EQ(b->settings.Execute_Height, outer.height() * tpp);
    EXPECT_EQ(b->settings.frmexecute_maximized, 0);
    // No error is logged here, unlike the case below where the list cannot take the focus.
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "/errors.txt"));
}

TEST_F(PiecesTest, LogWindowUnloadLogsWhenTheListCannotTakeTheFocus)
{
    // The main window is hidden, so its list cannot take the focus.
    int validated = 0;
    b->h.updateExecuteButton = [&] { ++validated; };
    openLogWindow(b->h);
    b->window.setEnabled(false);
    unloadLogWindow(b->h);
    EXPECT_TRUE(b->window.isEnabled());
    // Unload still enables the main window, but it stops before updating the execute button and
    // logs Error 5 in its place.
    EXPECT_EQ(validated, 0);
    const QStringList errors = readLines(programFolder() + "/errors.txt");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith("Error 5 (Invalid procedure call or argument) Unload frmExecute"));
}

TEST_F(PiecesTest, ProgressStopsAtItsMaximumAndAnEmptyBarShowsZero)
{
    FrmExecute* w = openLogWindow(b->h);
    // A maximum of 0 must not divide by zero: the step leaves the bar at 0 and the caption at 0%.
    setProgressMax(b->h, 0);
    stepExecuteProgress(b->h);
    EXPECT_EQ(w->windowTitle(), "Status: Renaming... 0%");
    EXPECT_EQ(w->Progress->value(), 0);
    setProgressMax(b->h, 3);
    // Four steps against a maximum of 3: the fourth step is held at 3, and the caption reads 100%.
    for (int i = 0; i < 4; ++i)
        stepExecuteProgress(b->h);
    EXPECT_EQ(w->progressValue(), 3);
    EXPECT_EQ(w->Progress->value(), 3);
    EXPECT_EQ(w->Progress->maximum(), 3);
    EXPECT_EQ(w->windowTitle(), "Status: Renaming... 100%");
    // Starting again from 1, one step gives 2 of 3. 2/3 is 66.7%, and the caption shows 66%, with
    // the fraction dropped.
    b->state.run.progressValue = 1;
    stepExecuteProgress(b->h);
    EXPECT_EQ(w->windowTitle(), "Status: Renaming... 66%");
    unloadLogWindow(b->h);
}

TEST_F(PiecesTest, MaximisedLogWindowKeepsTheStoredNormalGeometry)
{
    const int tpp = platform::twipsPerPixel();
    b->window.show();
    FrmExecute* w = openLogWindow(b->h);
    w->resize(420, 310);
    const QRect normal = w->frameGeometry();
    w->showMaximized();
    // Changed while maximised, to show that unload writes the normal size back over it.
    b->settings.Execute_Width = 5000;
    unloadLogWindow(b->h);
    // 2 marks a window stored as maximised, and 0 marks one stored as normal.
    EXPECT_EQ(b->settings.frmexecute_maximized, 2);
    // The size the user gave it before maximising, not the one stored before.
    EXPECT_EQ(b->settings.Execute_Width, normal.width() * tpp);
    EXPECT_EQ(b->settings.Execute_Height, normal.height() * tpp);

    // Opened maximised and never restored: the stored rectangle stays.
    b->settings.Execute_Width = 5000;
    // Opened with the stored 2 it comes up maximised. Closed without a restore, it keeps the
    // stored 5000.
    w = openLogWindow(b->h);
    EXPECT_TRUE(w->isMaximized());
    unloadLogWindow(b->h);
    EXPECT_EQ(b->settings.frmexecute_maximized, 2);
    EXPECT_EQ(b->settings.Execute_Width, 5000);
}

// A log window stored maximised comes back to its stored place and size when
// the user restores it, as one stored in its normal state opens there; one
// maximised and restored before its Close stores back what it had, at every
// opening, and the next one opens there again.
TEST_F(PiecesTest, ARestoredLogWindowStandsAtItsStoredPlaceAndSize)
{
    b->window.show();
    // The design rectangle in twips. The window opened from it gives the frame that each later
    // restore must match.
    b->settings.Execute_Left = 900;
    b->settings.Execute_Top = 600;
    b->settings.Execute_Width = 5960;
    b->settings.Execute_Height = 5000;
    const QRect stored(900, 600, 5960, 5000);
    const auto storedRect = [&] {
        const Settings& g = b->settings;
        return QRect(g.Execute_Left, g.Execute_Top, g.Execute_Width, g.Execute_Height);
    };
    FrmExecute* w = openLogWindow(b->h);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QRect normal = w->frameGeometry();
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    ASSERT_EQ(storedRect(), stored);
    // Three rounds, to show that nothing drifts from one opening to the next.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round starts from a window stored as maximised.
        b->settings.frmexecute_maximized = 2;
        w = openLogWindow(b->h);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        EXPECT_TRUE(w->isMaximized());
        // A restore right after a maximised opening must land on the stored rectangle, not on some
        // default size.
        w->showNormal();
        QCoreApplication::processEvents();
        EXPECT_EQ(w->frameGeometry(), normal);
        // A second maximise and restore in the same session must land there again.
        w->showMaximized();
        QCoreApplication::processEvents();
        w->showNormal();
        QCoreApplication::processEvents();
        EXPECT_EQ(w->frameGeometry(), normal);
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        ASSERT_EQ(logWindow(b->h), nullptr);
        EXPECT_EQ(storedRect(), stored);
        // Closed in its normal state, it stores 0, so the next opening is normal.
        EXPECT_EQ(b->settings.frmexecute_maximized, 0);

        // The normal opening must use the same rectangle as the restore did.
        w = openLogWindow(b->h);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        EXPECT_EQ(w->frameGeometry(), normal);
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        EXPECT_EQ(storedRect(), stored);
    }
}

// A window system that tells no frame never lets the stored size become an
// outer one; a log window stored maximised is maximised all the same once it
// is on the screen.
TEST_F(PiecesTest, AFramelessLogWindowStoredMaximisedIsMaximised)
{
    b->window.show();
    b->settings.frmexecute_maximized = 2;
    auto w = std::make_unique<FrmExecute>(b->h);
    // Frameless, so frameGeometry equals geometry and no frame can be subtracted from the stored
    // size.
    w->setWindowFlag(Qt::FramelessWindowHint);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_EQ(w->frameGeometry(), w->geometry()) << "no frame";
    // Maximising may happen only after the window is shown, so the test waits for it instead of
    // checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->isMaximized(); }));
}

TEST_F(PiecesTest, LogWindowReopensWhereItWasClosedAtTheSameOuterSize)
{
    b->window.show();
    FrmExecute* w = openLogWindow(b->h);
    // A precondition: the test needs a window system that reports a frame.
    ASSERT_NE(w->frameGeometry(), w->geometry()) << "a frame to tell outer from inner";
    w->move(60, 50);
    w->resize(450, 320);
    const QRect closed = w->frameGeometry();
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    ASSERT_EQ(logWindow(b->h), nullptr);
    // Two reopenings, to show the outer rectangle is neither grown nor shifted by the frame each
    // time.
    for (int round = 0; round < 2; ++round) {
        w = openLogWindow(b->h);
        EXPECT_EQ(w->frameGeometry(), closed) << round;
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        ASSERT_EQ(logWindow(b->h), nullptr);
    }
}

// A position left of or above the primary screen, and one that is no whole
// number of pixels, come back as stored at every opening the window was not
// moved, whether it is closed at once or after the window system has placed
// and shown it (the offscreen platform moves a new window by its frame then);
// a move changes it by the distance moved.
TEST_F(PiecesTest, AStoredPositionStaysWhileTheWindowIsNotMoved)
{
    b->window.show();
    // Negative twips place the window above and to the left of the primary screen.
    b->settings.Execute_Left = -300;
    b->settings.Execute_Top = -290;
    // The window is closed once at once and twice after the window system has placed it, and the
    // stored value must survive each way.
    for (const bool waitForExposure : {false, true, true}) {
        FrmExecute* w = openLogWindow(b->h);
        if (waitForExposure) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        ASSERT_EQ(logWindow(b->h), nullptr);
        EXPECT_EQ(b->settings.Execute_Left, -300) << waitForExposure;
        EXPECT_EQ(b->settings.Execute_Top, -290) << waitForExposure;
    }
    FrmExecute* w = openLogWindow(b->h);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QPoint before = w->frameGeometry().topLeft();
    // The only real move. The stored position must change by the distance the window system moved
    // it, converted to twips.
    w->move(before + QPoint(10, 20));
    QCoreApplication::processEvents();
    // The distance the window system moved it (offscreen adds its frame again).
    const QPoint moved = w->frameGeometry().topLeft() - before;
    ASSERT_GE(moved.x(), 10);
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    // For example, a move of 10 pixels at 15 twips per pixel adds 150 to the stored -300.
    EXPECT_EQ(b->settings.Execute_Left, -300 + platform::toTwips(moved.x()));
    EXPECT_EQ(b->settings.Execute_Top, -290 + platform::toTwips(moved.y()));
}

// At one and a half times the design's scale a stored height taller than the
// screen is cut to it, and the window system rounds the size it was given by
// a pixel: closed without the user's resize, the window stores its twips back
// as they were, every time. A drag of the size grip stores the size the user
// made, and the place it did not move stays.
TEST_F(PiecesTest, OnlyTheUsersResizeChangesTheStoredSize)
{
    const ScaleScope scale(1.5);
    ASSERT_TRUE(scale.found());
    // The factor for the 1.5 scale, which may differ from the unscaled platform factor.
    const int tpp = scale.twipsPerPixel();
    b->window.show();
    b->settings.Execute_Left = 900;
    b->settings.Execute_Top = 600;
    b->settings.Execute_Width = 5960;
    b->settings.Execute_Height = 9000;
    // A precondition: 9000 twips must be taller than the screen, so the window opens cut.
    ASSERT_GT(9000 / tpp, b->window.screen()->availableGeometry().height()) << "a screen that cuts the window";
    // Each size is off by one pixel, the way a window system may round the size it was given. None
    // of these counts as a resize by the user.
    for (const QSize rounding : {QSize(1, -1), QSize(-1, 1), QSize(0, 1), QSize(0, 0)}) {
        SCOPED_TRACE(::testing::Message() << "rounded by " << rounding.width() << "x" << rounding.height());
        FrmExecute* w = openLogWindow(b->h);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->resize(w->size() + rounding);
        // Lets the resize events arrive before Close, as they would on screen.
        QCoreApplication::processEvents();
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        ASSERT_EQ(logWindow(b->h), nullptr);
        EXPECT_EQ(b->settings.Execute_Width, 5960);
        EXPECT_EQ(b->settings.Execute_Height, 9000);
        EXPECT_EQ(b->settings.Execute_Left, 900);
        EXPECT_EQ(b->settings.Execute_Top, 600);
    }

    FrmExecute* w = openLogWindow(b->h);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QRect before = w->frameGeometry();
    // The grip is the one control that stands for a resize by the user.
    auto* grip = w->findChild<QSizeGrip*>();
    ASSERT_NE(grip, nullptr);
    const QPoint from = grip->rect().center();
    // The drag makes the window 30 pixels narrower and 80 pixels shorter, and the top-left corner
    // stays where it was.
    const QPoint to = from - QPoint(30, 80);
    QTest::mousePress(grip, Qt::LeftButton, {}, from);
    QTest::mouseMove(grip, to);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
    const QRect dragged = w->frameGeometry();
    ASSERT_EQ(dragged.size(), before.size() - QSize(30, 80));
    ASSERT_EQ(dragged.topLeft(), before.topLeft());
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    ASSERT_EQ(logWindow(b->h), nullptr);
    // Only now does the stored size change, to the dragged outer size in twips. The place stays at
    // 900 and 600.
    EXPECT_EQ(b->settings.Execute_Width, dragged.width() * tpp);
    EXPECT_EQ(b->settings.Execute_Height, dragged.height() * tpp);
    EXPECT_EQ(b->settings.Execute_Left, 900);
    EXPECT_EQ(b->settings.Execute_Top, 600);
}

TEST_F(PiecesTest, ALongLogLineCanBeScrolledToItsEnd)
{
    FrmExecute* w = openLogWindow(b->h);
    // 29 characters repeated 8 times, between "Renamed: " and "end.txt", makes 248 characters,
    // wider than the list's viewport.
    const QString longLine = "Renamed: " + QString("a rather long directory name/").repeated(8) + "end.txt";
    w->addLine("short");
    QCoreApplication::processEvents();
    w->addLine(longLine);
    w->addLine("short again");
    for (int i = 0; i < 3; ++i) {
        // Grabbing paints the viewport, which lays out the rows and sets the horizontal scroll
        // range before it is read.
        w->lstLog->viewport()->grab(); // painted, as on screen
        QCoreApplication::processEvents();
    }
    QScrollBar* bar = w->lstLog->horizontalScrollBar();
    const int textWidth = w->lstLog->fontMetrics().horizontalAdvance(longLine);
    ASSERT_GT(textWidth, w->lstLog->viewport()->width());
    // The scroll range plus the visible width must reach the full width of the longest line.
    EXPECT_GE(bar->maximum() + w->lstLog->viewport()->width(), textWidth);
    // The end of the line comes into view.
    w->lstLog->setFocus();
    QTest::keyClick(w->lstLog, Qt::Key_Right, Qt::NoModifier);
    bar->setValue(bar->maximum());
    // Row 1 is the long line. With the bar at its maximum, its end must stand within 20 pixels of
    // the viewport's right edge.
    const QRect row = w->lstLog->visualRect(w->lstLog->model()->index(1, 0));
    EXPECT_GE(row.right(), w->lstLog->viewport()->width() - 1 - 20);
    EXPECT_LE(row.left() + textWidth, w->lstLog->viewport()->width() + 20);
    unloadLogWindow(b->h);
}

// A long run lets the screen change every so often; each time the window shows
// its first lines, not an empty list still being laid out.
TEST_F(PiecesTest, ALongRunShowsItsLinesWhileItRuns)
{
    FrmExecute* w = openLogWindow(b->h);
    QWidget* view = w->lstLog->viewport();
    for (int pause = 1; pause <= 5; ++pause) {
        // Five batches of 4000 lines, with one event pass between batches, give 20,000 rows in
        // all.
        for (int i = 0; i < 4000; ++i)
            w->addLine(QStringLiteral("File Renamed: Track %1.mp3 --> Song %1.mp3").arg((pause - 1) * 4000 + i));
        QCoreApplication::processEvents(); // the run's pause
        const QImage shown = view->grab().toImage();
        const QRect first = w->lstLog->visualRect(w->lstLog->model()->index(0, 0));
        ASSERT_TRUE(view->rect().intersects(first)) << pause;
        // Looks for any dark pixel inside the first row's rectangle, clipped to the grabbed image,
        // as a sign that its text was drawn.
        bool inked = false;
        for (int x = first.left(); x <= std::min(first.right(), shown.width() - 1) && !inked; ++x)
            for (int y = std::max(first.top(), 0); y <= std::min(first.bottom(), shown.height() - 1) && !inked; ++y)
                inked = qGray(shown.pixel(x, y)) < 128;
        EXPECT_TRUE(inked) << "pause " << pause << ": the first line is not drawn";
        EXPECT_EQ(w->lstLog->model()->rowCount(), pause * 4000);
    }
    unloadLogWindow(b->h);
}

TEST_F(PiecesTest, LogWindowButtonsFollowTheStagesOfARunAndOfAnUndo)
{
    b->window.show();
    // Sums a button up as "hidden", "on" (visible and enabled) or "off" (visible and disabled).
    auto shown = [](QPushButton* p) { return p->isVisible() ? (p->isEnabled() ? "on" : "off") : "hidden"; };
    struct Step {
        RunStage stage;
        const char *close, *cancel, *save;
    };
    // During a run, Cancel shows in Close's place until the run finishes. Save stays disabled
    // until then.
    const std::vector<Step> run = {{RunStage::Cancellable, "hidden", "on", "off"},
                                   {RunStage::Uncancellable, "hidden", "off", "off"},
                                   {RunStage::Finished, "on", "hidden", "on"}};
    // Undo shows no Cancel at any stage. Close is shown but disabled until undo finishes.
    const std::vector<Step> undo = {{RunStage::Uncancellable, "off", "hidden", "off"},
                                    {RunStage::Finished, "on", "hidden", "on"}};
    for (const auto* steps : {&run, &undo}) {
        FrmExecute* w = openLogWindow(b->h);
        // The host's report is the open log window itself, seen through its RunReport side.
        RunReport& rep = report(b->h);
        EXPECT_EQ(&rep, static_cast<RunReport*>(w));
        rep.addLine("File Renamed: a --> b");
        for (const Step& s : *steps) {
            rep.setStage(s.stage);
            EXPECT_STREQ(shown(w->cmdClose), s.close);
            EXPECT_STREQ(shown(w->cmdCancel), s.cancel);
            EXPECT_STREQ(shown(w->cmdSaveLog), s.save);
        }
        EXPECT_EQ(w->lines(), QStringList{"File Renamed: a --> b"});
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        EXPECT_EQ(logWindow(b->h), nullptr);
        EXPECT_EQ(b->state.report, nullptr); // a closed window takes no more lines
    }
}

TEST_F(PiecesTest, LogWindowShowsTheCountersAndTheBarItIsGiven)
{
    FrmExecute* w = openLogWindow(b->h);
    RunReport& rep = *w;
    // The window takes counter texts as they are given and does not format them.
    rep.setCount(RunCount::Files, "3 Files Renamed.");
    rep.setCount(RunCount::Dirs, "2 Directories Renamed.");
    rep.setCount(RunCount::Warnings, "1 Warnings.");
    rep.setCaption("Status: Renaming... 40%");
    // Two of five shows as a bar at value 2 with maximum 5.
    rep.setProgress(2, 5);
    QCoreApplication::processEvents(); // the counters show when the run lets the screen change
    EXPECT_EQ(w->lblInfo_Files->text(), "3 Files Renamed.");
    EXPECT_EQ(w->lblInfo_Dirs->text(), "2 Directories Renamed.");
    EXPECT_EQ(w->lblInfo_Skipped->text(), "1 Warnings.");
    EXPECT_EQ(w->windowTitle(), "Status: Renaming... 40%");
    EXPECT_EQ(w->Progress->maximum(), 5);
    EXPECT_EQ(w->Progress->value(), 2);
    rep.setProgress(0, 0); // an empty range shows an empty bar, not a busy one
    // Mapping an empty range to 0 of 1 avoids QProgressBar's busy look, which it shows when its
    // minimum and maximum are both 0.
    EXPECT_EQ(w->Progress->maximum(), 1);
    EXPECT_EQ(w->Progress->value(), 0);
    unloadLogWindow(b->h);
}

// ---------------------------------------------------------------- dragDropAdd

TEST_F(PiecesTest, DragDropAddListsExistingEntriesOnceAndLeavesTheHintState)
{
    // Puts the list into its hint state: italic bold font and a single hint row, which the first
    // real entry must clear.
    QFont hint = QApplication::font();
    hint.setItalic(true);
    hint.setBold(true);
    b->lwDragDrop->setHintFont(hint);
    platform::ListRow hintRow;
    hintRow.cells[0] = "Drop files here...";
    b->lwDragDrop->addRow(hintRow);

    writeFile("a.txt");
    makeDir("d");
    // The path is passed by reference and normalised in place: the doubled slash becomes a single
    // one.
    QString doubled = work() + "//a.txt";
    dragDropAdd(target(), doubled);
    EXPECT_EQ(doubled, work() + "/a.txt");
    QString again = work() + "/a.txt";
    // The same file again, so the count below shows that it is listed once.
    dragDropAdd(target(), again);
    QString dir = work() + "/d";
    dragDropAdd(target(), dir);
    QString missing = work() + "/nothing";
    // A missing path and the root are skipped without any error being logged.
    dragDropAdd(target(), missing);
    QString root = "/";
    dragDropAdd(target(), root);
    QString otherCase = work() + "/A.txt"; // does not exist: skipped too
    dragDropAdd(target(), otherCase);

    EXPECT_FALSE(b->lwDragDrop->listFont().italic());
    EXPECT_FALSE(b->lwDragDrop->listFont().bold());
    EXPECT_EQ(b->lwDragDrop->view(), 3);
    // Only a.txt and d are listed. The hint row is gone too.
    ASSERT_EQ(b->lwDragDrop->count(), 2);
    EXPECT_EQ(b->lwDragDrop->text(0), "a.txt");
    EXPECT_EQ(b->lwDragDrop->subItem(0, 2), work() + "/");
    EXPECT_EQ(b->lwDragDrop->text(1), "d");
    // Free Select entries go into the lists at index 1. The runRename tests below fill index 0.
    EXPECT_EQ(b->files.lstFiles[1], QStringList{work() + "/a.txt"});
    EXPECT_EQ(b->files.lstDirs[1], QStringList{work() + "/d"});
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "/errors.txt"));
}

TEST_F(PiecesTest, DragDropAddFillsTheDetailColumns)
{
    // With every column shown, each entry also fills size, extension, type and the later detail
    // columns.
    b->listOptions.showAllColumns = 1;
    writeFile("two.dots.txt", QByteArray(2048, 'x'));
    writeFile(".hidden");
    writeFile("plain");
    makeDir("folder");
    // Adds several paths and fills the list once at finish(), instead of one dragDropAdd per path.
    FreeSelectAdder adder(target());
    for (const char* n : {"two.dots.txt", ".hidden", "plain", "folder"}) {
        QString p = work() + "/" + n;
        adder.add(p);
    }
    adder.finish();
    ASSERT_EQ(b->lwDragDrop->count(), 4);
    const platform::ListView* l = b->lwDragDrop;
    // 2048 bytes shows as "2 kB" in column 3 and as an 11-digit zero-padded count in column 8.
    EXPECT_EQ(l->subItem(0, 3), "2 kB");
    EXPECT_EQ(l->subItem(0, 6), "txt");
    EXPECT_EQ(l->subItem(0, 7), "File");
    EXPECT_EQ(l->subItem(0, 8), "00000002048");
    // For a name that starts with a dot, the text after that dot counts as the extension. A name
    // with no dot has none.
    EXPECT_EQ(l->subItem(1, 6), "hidden");
    EXPECT_EQ(l->subItem(2, 6), "");
    // A directory has no size in either column and is typed "Dir".
    EXPECT_EQ(l->subItem(3, 3), "");
    EXPECT_EQ(l->subItem(3, 7), "Dir");
    EXPECT_EQ(l->subItem(3, 8), "");
    EXPECT_EQ(l->subItem(3, 9).size(), 19);
    EXPECT_TRUE(l->subItem(3, 5).startsWith("["));
}

// ---------------------------------------------------------------- single renames and helpers

// A command-line run ends with 0 when it did its work or had none to do, 1 after
// warnings or errors and 2 when it could not start.
TEST(RunOutcomeTest, ExitStatusOfEachOutcome)
{
    const std::pair<RunOutcome, int> cases[] = {
        {RunOutcome::None, 0}, {RunOutcome::Done, 0}, {RunOutcome::SomeFailed, 1}, {RunOutcome::NotStarted, 2}};
    for (const auto& [outcome, status] : cases)
        EXPECT_EQ(exitStatusFor(outcome), status) << int(outcome);
}

TEST_F(PiecesTest, NameFormsOfARun)
{
    const QString M = SubDirMarker;
    struct Case {
        QString oldName, raw, tagged, resolved;
    };
    // "<\\>" in a new name marks a subfolder. A leading marker is dropped and two in a row resolve
    // to one. ":" becomes "-" and "?" is dropped. When the old name itself contains "<\\>", the
    // same text in the new name becomes "[-]" instead of a marker.
    const Case cases[] = {
        {"c.txt", "a<\\>b<\\>c.txt", "a" + M + "b" + M + "c.txt", "a/b/c.txt"},
        {"c.txt", "<\\>c.txt", M + "c.txt", "c.txt"},
        {"c.txt", "a<\\><\\>c.txt", "a" + M + M + "c.txt", "a/c.txt"},
        {"c.txt", "a:b?.txt", "a-b.txt", "a-b.txt"},
        {"x<\\>y.txt", "z<\\>y.txt", "z[-]y.txt", "z[-]y.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(taggedForm(c.oldName, c.raw), c.tagged) << c.raw.toStdString();
        EXPECT_EQ(resolvedForm(taggedForm(c.oldName, c.raw)), c.resolved) << c.raw.toStdString();
    }
}

TEST_F(PiecesTest, RenameFileOutcomes)
{
    writeFile("a.txt", "A");
    writeFile("taken.txt", "T");
    // The icon, listed and selected paths are keyed by full path, so after the rename they must
    // carry the new path.
    b->files.imagelistSysIconsFreeSelect.add(work() + "/a.txt", QPixmap());
    b->state.run.listedPaths.assign({work() + "/a.txt", work() + "/taken.txt"});
    b->state.run.selectedPaths.assign({work() + "/a.txt"});
    // Marked busy as inside a run, then set back at the end.
    b->executeBusy = -1;

    QString same = "a.txt";
    // Renaming to the same name, directly or after the map, returns false and writes no line.
    EXPECT_FALSE(renameFile(b->h, "a.txt", same, work() + "/"));
    QString mappedSame = "a?.txt"; // the map makes it the old name
    EXPECT_FALSE(renameFile(b->h, "a.txt", mappedSame, work() + "/"));
    QString taken = "taken.txt";
    EXPECT_FALSE(renameFile(b->h, "a.txt", taken, work() + "/"));
    QString gone = "new.txt";
    EXPECT_FALSE(renameFile(b->h, "missing.txt", gone, work() + "/"));
    QString ok = "A b?.txt";
    // Passed by reference: the mapped name, with "?" dropped, is written back to it.
    EXPECT_TRUE(renameFile(b->h, "a.txt", ok, work() + "/"));
    EXPECT_EQ(ok, "A b.txt");
    QString verbatim = "a?.txt";
    // Verbatim keeps the "?" that the default form would drop.
    EXPECT_TRUE(renameFile(b->h, "A b.txt", verbatim, work() + "/", NameForm::Verbatim));

    // Only the two warnings and the two real renames are reported. The two same-name cases leave
    // no trace.
    EXPECT_EQ(b->report.lines,
              (QStringList{"WARNING: Couldn't rename file <a.txt> as <taken.txt> Filename already exists...",
                           "WARNING: Couldn't rename file <missing.txt> as <new.txt> Skipping... (File not found)",
                           "File Renamed: a.txt --> A b.txt", "File Renamed: A b.txt --> a?.txt"}));
    EXPECT_EQ(b->report.files, "2 Files Renamed.");
    EXPECT_EQ(b->report.warnings, "2 Warnings.");
    EXPECT_EQ(readText(work() + "/a?.txt"), "A");
    // Two warnings, two renames and two undo records, matching the lines above.
    EXPECT_EQ(b->state.run.warningCount, 2);
    EXPECT_EQ(b->state.run.filesDone, 2);
    EXPECT_EQ(b->state.run.listedPaths.items(), (QStringList{work() + "/a?.txt", work() + "/taken.txt"}));
    EXPECT_EQ(b->state.run.selectedPaths.items(), QStringList{work() + "/a?.txt"});
    EXPECT_EQ(b->files.imagelistSysIconsFreeSelect.keys, QStringList{work() + "/a?.txt"});
    EXPECT_EQ(b->state.undo.undoFiles[1].newName, "a?.txt");
    EXPECT_EQ(b->state.undo.undoFiles.size(), 2u); // grown from empty, one per record
    b->executeBusy = 0;
}

TEST_F(PiecesTest, ShowFullPathPutsTheDirectoryIntoTheLines)
{
    writeFile("a.txt");
    // With the full path shown, both names in the line carry the directory.
    b->settings.showFullPath = 1;
    QString n = "b.txt";
    renameFile(b->h, "a.txt", n, work() + "/");
    EXPECT_EQ(b->report.lines, QStringList{"File Renamed: " + work() + "/a.txt --> " + work() + "/b.txt"});
}

TEST_F(PiecesTest, UndoModeWritesNoRecordsAndNoRebuildEntries)
{
    writeFile("a.txt");
    b->fileMode = 1;
    // A rename made by undo is counted, but it writes no undo record and no rebuild entry.
    b->state.run.undoInProgress = -1;
    QString n = "b.txt";
    EXPECT_TRUE(renameFile(b->h, "a.txt", n, work() + "/", NameForm::Verbatim));
    EXPECT_EQ(b->state.run.filesDone, 1);
    EXPECT_TRUE(b->state.run.rebuildFiles.empty());
    EXPECT_TRUE(b->state.undo.undoFiles.empty());
}

TEST_F(PiecesTest, FreeSelectRebuildFollowsRenamedDirectoriesOnly)
{
    // Renaming /x/abc moves /x/abc/f.txt but not the sibling /x/abc2.
    makeDir("abc");
    makeDir("abc2");
    writeFile("abc/f.txt");
    b->fileMode = 1;
    // One file inside abc and one sibling directory are listed for rebuilding before the rename.
    addRebuildFile(b->h, work() + "/abc/f.txt");
    addRebuildDir(b->h, work() + "/abc2");
    QString n = "xyz";
    ASSERT_TRUE(renameDir(b->h, "abc", n, work() + "/"));
    // Completing the lists moves the file entry to its new directory, keeps abc2 as it was and
    // adds the renamed directory at the end.
    completeRebuildLists(b->h);
    ASSERT_EQ(b->state.run.rebuildFiles.size(), 1u);
    EXPECT_EQ(b->state.run.rebuildFiles[0].path, work() + "/xyz/f.txt");
    ASSERT_EQ(b->state.run.rebuildDirs.size(), 2u);
    EXPECT_EQ(b->state.run.rebuildDirs[0].path, work() + "/abc2");
    EXPECT_EQ(b->state.run.rebuildDirs[1].path, work() + "/xyz");
}

TEST_F(PiecesTest, UndoStoreGrowsPastItsFirstSize)
{
    UndoStore u;
    // reset sizes the store for one file and no directory.
    u.reset(1, 0);
    EXPECT_TRUE(u.undoFiles.empty()); // room is reserved, no empty record is made
    u.putFile(0, UndoFileItem{"x", "y", "/d/", 0, {}, {}, {}, {}, {}});
    EXPECT_EQ(u.undoFiles.size(), 1u);
    // Writing at index 5 grows the list to 6 records, so records 1 to 4 are left default.
    u.putFile(5, UndoFileItem{"a", "b", "/d/", 0, {}, {}, {}, {}, {}});
    EXPECT_EQ(u.undoFiles.size(), 6u);
    EXPECT_EQ(u.undoFiles[5].newName, "b");
    // After reset, the list of created directories holds one empty string.
    EXPECT_EQ(u.createdDirs, QStringList{QString()});
}

TEST_F(PiecesTest, PassTableTestsItsRowsInOrder)
{
    const auto& t = passTable();
    // Twelve rows, tested in this order. Replace, Attrib, Enum and Format each take two rows.
    ASSERT_EQ(t.size(), 12u);
    const char* keys[] = {"Replace", "Replace", "Case", "Attrib", "Attrib", "AddCrop",
                          "Mp3",     "Enum",    "Enum", "Format", "Format", "misc"};
    for (size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(modeKey(t[i].mode), QLatin1String(keys[i]));
    RenameOptions o;
    o.normalizeMode = true;
    // Row 7 is the normalise pass. Its test reads normalizeMode, which the second Enum row does
    // not.
    EXPECT_EQ(t[7].pass, &executeNormalize);
    EXPECT_TRUE(t[7].optionSet(o));
    EXPECT_FALSE(t[8].optionSet(o));
}

TEST_F(PiecesTest, AFailureInsideAPassEndsItWithOneErrorLine)
{
    writeFile("a.txt");
    writeFile("b.txt");
    b->files.lstFiles[0] = QStringList{work() + "/a.txt", work() + "/b.txt"};
    int calls = 0;
    // The pass is given a new name for each entry. It throws on the second call.
    runRenamePass(b->h, "executeReplace", true, [&](const QString&, const QString&, bool, bool) -> QString {
        if (++calls == 2)
            throw platform::makeFailure(platform::failures::TypeMismatch);
        return "c.txt";
    });
    // The first entry was renamed before the throw and the second was not. One undo record stays.
    EXPECT_TRUE(QFileInfo::exists(work() + "/c.txt"));
    EXPECT_TRUE(QFileInfo::exists(work() + "/b.txt"));
    EXPECT_EQ(b->state.undo.undoFileCount, 1);
    const QStringList errors = readLines(programFolder() + "/errors.txt");
    ASSERT_EQ(errors.size(), 1);
    // The failure ends the pass with one line in errors.txt, giving the error number, its text and
    // the pass name.
    EXPECT_TRUE(errors[0].endsWith("Error 13 (Type mismatch) executeReplace: Failed To Execute"));
}

TEST_F(PiecesTest, TheEnumerationRunWorksOnTheListsAsRead)
{
    struct Case {
        const char* key;
        int reads;
    };
    for (const Case& c : {Case{"Replace", 2}, Case{"Enum", 1}}) {
        int reads = 0;
        // Counts directory reads. A Replace run reads twice and an enumeration run once.
        b->h.readDirectory = [&] { ++reads; };
        b->h.renameMode = [&] { return modeFromKey(QString::fromLatin1(c.key)).value(); };
        runRename(b->h);
        EXPECT_EQ(reads, c.reads) << c.key;
        // However the run goes, busy and the mouse pointer are back to 0 afterwards.
        EXPECT_EQ(b->executeBusy, 0);
        EXPECT_EQ(b->ui.mousePointer(), 0);
    }
}

// ---------------------------------------------------------------- a run into a recording report

namespace {

// Options that replace "file" with "item" in each name.
RenameOptions fileToItem()
{
    RenameOptions o;
    o.findText = "file";
    o.replaceText = "item";
    return o;
}

} // namespace

TEST_F(PiecesTest, AReplaceRunReportsItsLinesCountersProgressAndCaptions)
{
    writeFile("a_file.txt");
    writeFile("b_file.txt");
    // b_file.txt would become b_item.txt, which already exists, so it stays and gives a warning.
    writeFile("b_item.txt"); // taken: a warning
    makeDir("d_file");
    // Three files and one directory, four entries in all. Each entry steps the bar by one of four,
    // which gives 25%, 50%, 75% and 100%.
    b->files.lstFiles[0] = QStringList{work() + "/a_file.txt", work() + "/b_file.txt", work() + "/b_item.txt"};
    b->files.lstDirs[0] = QStringList{work() + "/d_file"};
    b->h.readOptions = [] { return fileToItem(); };
    b->state.report = nullptr; // opened by the run
    runRename(b->h);

    const RecordingReport& rep = b->report;
    EXPECT_EQ(rep.lines, (QStringList{"File Renamed: a_file.txt --> a_item.txt",
                                      "WARNING: Couldn't rename file <b_file.txt> as <b_item.txt> Filename already "
                                      "exists...",
                                      "Directory Renamed: d_file --> d_item"}));
    EXPECT_TRUE(QFileInfo::exists(work() + "/a_item.txt"));
    EXPECT_TRUE(QFileInfo::exists(work() + "/b_file.txt"));
    EXPECT_TRUE(QFileInfo::exists(work() + "/d_item"));
    EXPECT_EQ(rep.files, "1 Files Renamed.");
    EXPECT_EQ(rep.dirs, "1 Directories Renamed.");
    EXPECT_EQ(rep.warnings, "1 Warnings.");
    // Every entry steps the bar, the one with the warning too; b_item.txt stays as it is.
    const std::vector<std::pair<double, double>> bar = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
    EXPECT_EQ(rep.progress, bar);
    EXPECT_EQ(rep.captions,
              (QStringList{"Status: Preparing...", "Status: Renaming...", "Status: Renaming... 25%",
                           "Status: Renaming... 50%", "Status: Renaming... 75%", "Status: Renaming... 100%",
                           "Status: Checking Files...", "Status: Checking Files...", "Status: Ready!"}));
    // The run can be cancelled while it prepares, cannot be once renaming starts, then finishes.
    EXPECT_EQ(rep.stages, (std::vector<RunStage>{RunStage::Cancellable, RunStage::Uncancellable, RunStage::Finished}));
    EXPECT_EQ(rep.dismissed, 0);
    EXPECT_EQ(b->statusTexts.front(), "Preparing...");
    EXPECT_EQ(b->statusTexts.back(), "Ready!");
    EXPECT_EQ(b->undoEnabled, 1);
    // The one warning makes the outcome SomeFailed, although Undo is still enabled for the two
    // renames.
    EXPECT_EQ(b->state.run.outcome, RunOutcome::SomeFailed);
    // "log.txt" gets the same events with full paths.
    const QStringList activity = readLines(programFolder() + "/log.txt");
    // log.txt gets one line per event, the warning included: three in all.
    ASSERT_EQ(activity.size(), 3);
    EXPECT_TRUE(activity[0].endsWith("File Renamed: " + work() + "/a_file.txt --> " + work() + "/a_item.txt"));

    // Undo reports into a fresh report of its own: it cannot be cancelled.
    b->report = RecordingReport();
    // Undo asks first. A scripted Yes lets it go on.
    b->ui.answers.push_back(QMessageBox::Yes);
    runUndo(b->h);
    // Undo works in reverse order: the directory first, then the file. The warned file has nothing
    // to undo.
    EXPECT_EQ(b->report.lines,
              (QStringList{"Directory Renamed: d_item --> d_file", "File Renamed: a_item.txt --> a_file.txt"}));
    EXPECT_EQ(b->report.stages, (std::vector<RunStage>{RunStage::Uncancellable, RunStage::Finished}));
    EXPECT_EQ(b->report.progress.front(), (std::pair<double, double>{0, 2}));
    EXPECT_EQ(b->report.progress.back(), (std::pair<double, double>{2, 2}));
    EXPECT_EQ(b->report.caption(), "Status: Ready!");
    // After undo, the button is disabled again.
    EXPECT_EQ(b->undoEnabled, 0);
    EXPECT_TRUE(QFileInfo::exists(work() + "/a_file.txt"));
    EXPECT_TRUE(QFileInfo::exists(work() + "/d_file"));
}

TEST_F(PiecesTest, TheRunFollowsTheTicksTakenWhenRenameIsPressed)
{
    struct Case {
        int files, dirs;
        QStringList lines;
        double max;
    };
    // Ticks choose whether files, directories or both are renamed. The bar's maximum counts only
    // the chosen entries, so with none chosen it is 0.
    const Case cases[] = {
        {1, 1, {"File Renamed: a_file.txt --> a_item.txt", "Directory Renamed: d_file --> d_item"}, 2},
        {0, 1, {"Directory Renamed: d_file --> d_item"}, 1},
        {1, 0, {"File Renamed: a_file.txt --> a_item.txt"}, 1},
        {0, 0, {}, 0},
    };
    b->h.readOptions = [] { return fileToItem(); };
    for (const Case& c : cases) {
        // A fresh folder for each case, so a rename from one case does not change the next.
        QDir(work()).removeRecursively();
        QDir().mkpath(work());
        writeFile("a_file.txt");
        makeDir("d_file");
        b->files.lstFiles[0] = QStringList{work() + "/a_file.txt"};
        b->files.lstDirs[0] = QStringList{work() + "/d_file"};
        b->report = RecordingReport();
        b->h.ticks.files = c.files;
        b->h.ticks.dirs = c.dirs;
        runRename(b->h);
        EXPECT_EQ(b->report.lines, c.lines) << c.files << c.dirs;
        // The first bar entry is expected even when nothing is chosen and its maximum is 0.
        ASSERT_FALSE(b->report.progress.empty());
        EXPECT_EQ(b->report.progress.front().second, c.max) << c.files << c.dirs;
        EXPECT_EQ(QFileInfo::exists(work() + "/a_item.txt"), c.files == 1);
        EXPECT_EQ(QFileInfo::exists(work() + "/d_item"), c.dirs == 1);
    }
}

TEST_F(PiecesTest, ADisabledRenameReportsNothing)
{
    writeFile("a_file.txt");
    b->files.lstFiles[0] = QStringList{work() + "/a_file.txt"};
    b->h.readOptions = [] { return fileToItem(); };
    // The run sees the Rename button as disabled and stops before it writes any caption or line.
    b->executeEnabled = false;
    runRename(b->h);
    EXPECT_TRUE(b->report.lines.isEmpty());
    EXPECT_TRUE(b->report.captions.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(work() + "/a_file.txt"));
    // Still -1: a run that did not start never set Undo.
    EXPECT_EQ(b->undoEnabled, -1);
}

TEST_F(PiecesTest, ARunWithoutAReportStillRenamesAndWritesTheActivityLog)
{
    writeFile("a_file.txt");
    b->files.lstFiles[0] = QStringList{work() + "/a_file.txt"};
    b->h.readOptions = [] { return fileToItem(); };
    // No report can be opened and none is set, but the run still renames, counts, steps its
    // progress and writes log.txt.
    b->h.openReport = nullptr;
    b->state.report = nullptr;
    runRename(b->h);
    EXPECT_TRUE(QFileInfo::exists(work() + "/a_item.txt"));
    EXPECT_EQ(b->state.run.filesDone, 1);
    EXPECT_EQ(b->state.run.progressValue, 1);
    EXPECT_EQ(b->state.run.outcome, RunOutcome::Done);
    const QStringList activity = readLines(programFolder() + "/log.txt");
    ASSERT_EQ(activity.size(), 1);
    EXPECT_TRUE(activity[0].endsWith("File Renamed: " + work() + "/a_file.txt --> " + work() + "/a_item.txt"));
    EXPECT_TRUE(b->report.lines.isEmpty());
}
