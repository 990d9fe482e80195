// The keyed tab strip: clicks select, the selected tab is drawn as the light
// front tab, and a selected tab of a back row brings its row to the panel.
#include "platform/widgets/controls.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

int lightness(const QImage& image, const QAbstractButton* tab)
{
    const QRect r = tab->geometry();
    return QColor(image.pixel(r.left() + 4, r.top() + r.height() / 2 + 3)).lightness();
}

} // namespace

TEST(TabStrip, ABackRowTabComesToTheFrontWhenClicked)
{
    QWidget window;
    platform::TabStrip strip(&window, 4);
    const char* keys[] = {"Replace", "Case", "Enum", "misc", "Attrib", "AddCrop", "Mp3", "Format"};
    for (const char* key : keys)
        strip.addKeyedTab(key, key);
    strip.resize(300, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changed(&strip, &platform::TabStrip::currentChanged);

    const int frontY = strip.tabButton(0)->y();
    ASSERT_LT(strip.tabButton(7)->y(), frontY); // tabs 5 to 8 start in the back row
    QTest::mouseClick(strip.tabButton(7), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.selectedKey(), "Format");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(strip.tabButton(7)->y(), frontY);
    EXPECT_LT(strip.tabButton(0)->y(), frontY);

    QTest::mouseClick(strip.tabButton(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.selectedKey(), "Case");
    EXPECT_EQ(strip.tabButton(1)->y(), frontY);
    EXPECT_LT(strip.tabButton(7)->y(), frontY);

    // The selected tab is the light one, the others are darker.
    const QImage image = strip.grab().toImage();
    EXPECT_GT(lightness(image, strip.tabButton(1)), lightness(image, strip.tabButton(0)));
    EXPECT_GT(lightness(image, strip.tabButton(1)), lightness(image, strip.tabButton(2)));
}

// Tab to a tab shows a focus mark on it, and on it only; Space selects the
// tab with the focus and the arrows move the focus on, as they always did.
TEST(TabStrip, TheTabWithTheKeyboardFocusShowsIt)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* strip = new platform::TabStrip(&window, 4);
    for (const char* key : {"Replace", "Case", "Enum", "misc"})
        strip->addKeyedTab(key, key);
    before->setGeometry(0, 0, 100, 24);
    strip->setGeometry(0, 30, 300, 30);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto look = [&](int tab) { return strip->tabButton(tab)->grab().toImage(); };
    before->setFocus();
    const QImage unfocused[] = {look(0), look(1), look(2)};

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), strip->tabButton(0));
    EXPECT_NE(look(0), unfocused[0]);
    EXPECT_EQ(look(1), unfocused[1]);

    QTest::keyClick(strip->tabButton(0), Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), strip->tabButton(1));
    EXPECT_EQ(look(0), unfocused[0]);
    EXPECT_NE(look(1), unfocused[1]);
    EXPECT_EQ(strip->selectedKey(), "Replace");

    QTest::keyClick(strip->tabButton(1), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), strip->tabButton(2));
    QTest::keyClick(strip->tabButton(2), Qt::Key_Space);
    EXPECT_EQ(strip->selectedKey(), "Enum");
    EXPECT_EQ(QApplication::focusWidget(), strip->tabButton(2));
    EXPECT_EQ(look(1), unfocused[1]);
    // Selected and focused: it differs from the selected look without the focus.
    before->setFocus();
    const QImage selected = look(2);
    QTest::keyClick(before, Qt::Key_Tab);
    QTest::keyClick(strip->tabButton(0), Qt::Key_Right);
    QTest::keyClick(strip->tabButton(1), Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), strip->tabButton(2));
    EXPECT_NE(look(2), selected);
}
