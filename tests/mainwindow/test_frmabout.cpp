// The about box: its texts, the links that keep it open, and every other click
// or key closing it.
#include "engine/logs.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/frmmain.h"
#include "mainwindow_fixture.h"
#include "test_support.h"

#include <cmath>
#include <functional>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

// The expected sentences show plain signed decimal counts with no digit grouping, negatives kept
// as given, and "files" and "directories" even for a count of 1; the last case uses both qint32
// limits, 2147483647 and -2147483648, so neither end wraps or is clamped.
TEST(RenamedSentence, CountsArePlainDecimalAndTheWordsStayPlural)
{
    // Each case pairs a files count and a directories count with the exact sentence
    // renamedSentence must return for them.
    struct Case {
        qint32 files, dirs;
        const char* sentence;
    };
    const Case cases[] = {
        {0, 0, "You have renamed 0 files and 0 directories!"},
        {1, 1, "You have renamed 1 files and 1 directories!"},
        {1, -3, "You have renamed 1 files and -3 directories!"},
        {1234567, 0, "You have renamed 1234567 files and 0 directories!"},
        {2147483647, -2147483647 - 1, "You have renamed 2147483647 files and -2147483648 directories!"},
    };
    // Both counts go into the failure message, so a mismatch names the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(renamedSentence(c.files, c.dirs), QString::fromLatin1(c.sentence)) << c.files << " " << c.dirs;
}

TEST(FeedbackMail, IsANewMailWithTitleAndVersionAsSubject)
{
    // The subject must be the title and version joined by one space; it is read back fully
    // decoded, so how the URL percent-encodes that space does not matter.
    const QUrl url = feedbackMailUrl("Vexor Renamer", "4.62");
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_TRUE(url.path().isEmpty()); // no fixed address
    EXPECT_EQ(QUrlQuery(url).queryItemValue("subject", QUrl::FullyDecoded), "Vexor Renamer 4.62");
}

// The fixture holds one about box in a unique_ptr, so each open() call replaces and destroys the
// box before it; ScriptedUi collects the URLs the box asks to open in ui.opened instead of
// launching them.
class AboutBoxTest : public TempEnv {
protected:
    ScriptedUi ui;
    Logs logs{programFolder()};
    std::unique_ptr<FrmAbout> box;

    // The defaults 1 and -3 match the sentence checked below; waiting for exposure makes geometry,
    // focus and clicks act on a mapped window, and a failed ASSERT here only leaves this helper,
    // not the calling test.
    void open(qint32 files = 1, qint32 dirs = -3)
    {
        box = std::make_unique<FrmAbout>(ui, logs, "Vexor Renamer", "4.62", files, dirs);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    }
};

TEST_F(AboutBoxTest, ShowsCaptionVersionAndTotals)
{
    open(1, -3);
    EXPECT_EQ(box->windowTitle(), " About Vexor Renamer");
    EXPECT_EQ(box->lblVersion->text(), "v4.62");
    EXPECT_EQ(box->lblTotRenamed->text(), "You have renamed 1 files and -3 directories!");
    EXPECT_EQ(box->Label3->text(), "Contact:");
    EXPECT_EQ(box->lblWeb->text(), "Help and documentation");
    EXPECT_EQ(box->lblMail->text(), "Send feedback");
    EXPECT_TRUE(box->lblWeb->font().underline());
    EXPECT_TRUE(box->lblMail->font().underline());
    // The close button is out of sight but keeps the focus and the default role.
    EXPECT_GE(box->cmdExit->x(), box->width());
    EXPECT_TRUE(box->cmdExit->isDefault());
    // Focus is accepted from either source, since the application may report the focused widget
    // before the button itself does.
    EXPECT_TRUE(box->cmdExit->hasFocus() || QApplication::focusWidget() == box->cmdExit);
    // clickShape spans the whole box, which is why the empty-corner click in the closing test
    // still finds a child widget under it.
    EXPECT_EQ(box->clickShape->geometry(), box->rect());
    EXPECT_FALSE(box->imgTaborin->pixmap().isNull());
    EXPECT_FALSE(box->Image3->pixmap().isNull());
    EXPECT_EQ(box->Image3->pixmap().size(), QSize(101, 84));
    // Nothing of the visible box lies outside it.
    for (QWidget* w : {static_cast<QWidget*>(box->imgTaborin), static_cast<QWidget*>(box->lblWeb),
                       static_cast<QWidget*>(box->Shape1), static_cast<QWidget*>(box->lblVersion),
                       static_cast<QWidget*>(box->lblMail), static_cast<QWidget*>(box->lblTotRenamed)})
        EXPECT_TRUE(box->rect().contains(w->geometry())) << w->objectName().toStdString();
    // A size hint no wider than the label means its text is not cut off; the same check follows
    // for the mail, contact and web labels.
    EXPECT_LE(box->lblVersion->sizeHint().width(), box->lblVersion->width());
    EXPECT_LE(box->lblMail->sizeHint().width(), box->lblMail->width());
    EXPECT_LE(box->Label3->sizeHint().width(), box->Label3->width());
    EXPECT_LT(box->Label3->geometry().right(), box->lblMail->x());
    EXPECT_TRUE(box->Shape1->geometry().contains(box->lblMail->geometry()));
    EXPECT_LE(box->lblWeb->sizeHint().width(), box->lblWeb->width());
    // The renamed sentence may wrap, so its height must fit the height it needs at its current
    // width.
    EXPECT_LE(box->lblTotRenamed->heightForWidth(box->lblTotRenamed->width()), box->lblTotRenamed->height());
}

TEST_F(AboutBoxTest, LinkClicksOpenTheirAddressAndKeepTheBoxOpen)
{
    open();
    // Both clicks land on the centre of the label; ui.opened keeps them in click order.
    QTest::mouseClick(box->lblWeb, Qt::LeftButton, {}, box->lblWeb->rect().center());
    QTest::mouseClick(box->lblMail, Qt::LeftButton, {}, box->lblMail->rect().center());
    EXPECT_TRUE(box->isVisible());
    ASSERT_EQ(ui.opened.size(), 2u);
    EXPECT_TRUE(ui.opened[0].isLocalFile());
    // The help page is a local file ending in share/vexorren/help.html, and the mail link equals
    // feedbackMailUrl for the same title and version that open() passed.
    EXPECT_TRUE(ui.opened[0].toLocalFile().endsWith("/share/vexorren/help.html"));
    EXPECT_EQ(ui.opened[1], feedbackMailUrl("Vexor Renamer", "4.62"));
}

TEST_F(AboutBoxTest, AnyOtherClickOrKeyCloses)
{
    struct Closer {
        const char* what;
        std::function<void(FrmAbout&)> act;
    };
    // clickOn turns a widget getter into an action that clicks the screen point at that widget's
    // centre; the click goes to whatever childAt returns there, which may be a widget lying on
    // top, and falls back to the box when no child is there.
    auto clickOn = [](QWidget* (*pick)(FrmAbout&)) {
        return [pick](FrmAbout& b) {
            QWidget* target = pick(b);
            // A user clicks where the element is seen; the topmost widget there takes it.
            const QPoint at = target->mapTo(&b, target->rect().center());
            QWidget* hit = b.childAt(at) ? b.childAt(at) : &b;
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&b, at));
        };
    };
    const Closer closers[] = {
        {"logo", clickOn([](FrmAbout& b) -> QWidget* { return b.imgTaborin; })},
        {"picture", clickOn([](FrmAbout& b) -> QWidget* { return b.Image3; })},
        {"version", clickOn([](FrmAbout& b) -> QWidget* { return b.lblVersion; })},
        {"contact", clickOn([](FrmAbout& b) -> QWidget* { return b.Label3; })},
        {"sentence", clickOn([](FrmAbout& b) -> QWidget* { return b.lblTotRenamed; })},
        {"empty corner",
         [](FrmAbout& b) {
             // The corner point lies 3 pixels in from the bottom right, away from any text; the
             // ASSERT requires some child widget there to take the click.
             QWidget* hit = b.childAt(QPoint(b.width() - 3, b.height() - 3));
             ASSERT_TRUE(hit);
             QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&b, QPoint(b.width() - 3, b.height() - 3)));
         }},
        {"Enter", [](FrmAbout& b) { QTest::keyClick(&b, Qt::Key_Return); }},
        {"Escape", [](FrmAbout& b) { QTest::keyClick(&b, Qt::Key_Escape); }},
        {"Space", [](FrmAbout& b) { QTest::keyClick(b.cmdExit, Qt::Key_Space); }},
    };
    // Each action gets a fresh box, since the one before it was closed; ui.opened is never
    // cleared, so an opened URL from any action would also fail every later one.
    for (const Closer& c : closers) {
        open();
        c.act(*box);
        EXPECT_FALSE(box->isVisible()) << c.what;
        EXPECT_TRUE(ui.opened.empty()) << c.what;
    }
}

class AboutButtonTest : public MainWindowFixture<> {};

// The about box is modal, so the click on cmdAbout returns only after it closes; the zero-delay
// timer runs inside the modal loop, reads the sentence and presses Escape. The totals are set just
// before the click, so the box must read them when it opens.
TEST_F(AboutButtonTest, ShowsTheCurrentTotalsModallyUntilAKey)
{
    start();
    w->state().settings.totNumberOfFilesRenamedNew = 12;
    w->state().settings.totNumberOfDirsRenamedNew = 3;
    QString seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<FrmAbout*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = box->lblTotRenamed->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QTest::mouseClick(ctl<QPushButton>("cmdAbout"), Qt::LeftButton);
    EXPECT_EQ(seen, "You have renamed 12 files and 3 directories!");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

namespace {

// Whether the window's picture has a dark pixel within a pixel of the
// layout's point (x, y), in the screen's pixels.
bool darkNear(const QImage& picture, double scale, int x, int y)
{
    // Both loops cover the screen pixels of one layout pixel plus one pixel of margin on each
    // side; at scale 1.25 and x = 10, dx runs from floor(12.5) - 1 = 11 to ceil(13.75) = 14. A
    // gray value below 100 counts as dark, and points outside the picture are skipped.
    for (int dy = int(std::floor(y * scale)) - 1; dy <= int(std::ceil((y + 1) * scale)); ++dy)
        for (int dx = int(std::floor(x * scale)) - 1; dx <= int(std::ceil((x + 1) * scale)); ++dx)
            if (picture.rect().contains(dx, dy) && qGray(picture.pixel(dx, dy)) < 100)
                return true;
    return false;
}

} // namespace

// Run by the next test on screens at 96, 120 and 144 dpi: the version frame
// lies inside the box and shows all four of its lines along their whole length.
TEST_F(AboutBoxTest, DISABLED_TheVersionFrameIsWhole)
{
    open();
    const QRect frame = box->Shape1->geometry();
    EXPECT_TRUE(box->rect().contains(frame));
    // grab renders at the device pixel ratio, so layout coordinates are scaled by that ratio
    // before pixels are looked up.
    const QImage picture = box->grab().toImage();
    const double scale = box->devicePixelRatioF();
    // Sampling stops 3 pixels short of each end of every side, so the corners are not checked.
    for (int y = frame.top() + 3; y < frame.bottom() - 3; ++y) {
        EXPECT_TRUE(darkNear(picture, scale, frame.left(), y)) << "left line at " << y;
        EXPECT_TRUE(darkNear(picture, scale, frame.right(), y)) << "right line at " << y;
    }
    for (int x = frame.left() + 3; x < frame.right() - 3; ++x) {
        EXPECT_TRUE(darkNear(picture, scale, x, frame.top())) << "top line at " << x;
        EXPECT_TRUE(darkNear(picture, scale, x, frame.bottom())) << "bottom line at " << x;
    }
}

TEST(AboutBoxScales, TheVersionFrameIsWholeAtTheUsualDesktopSettings)
{
    // The DISABLED_ prefix keeps the frame test out of normal runs; here passesOnScreen runs it by
    // name on a 1366 by 768 screen at each of the three dpi values.
    for (const int dpi : {96, 120, 144})
        EXPECT_TRUE(passesOnScreen(QSize(1366, 768), dpi, "AboutBoxTest.DISABLED_TheVersionFrameIsWhole")) << dpi;
}
