#include "platform/widgets/controls.h"

#include "test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

using namespace platform;

// A change by code fires like a click, and every listener hears it.
TEST(Controls, ChangesByCodeAndByUserFireTheSignals)
{
    QWidget w;
    auto* chk = new CheckBox(QStringLiteral("Files"), &w);
    auto* optA = new OptionButton(QStringLiteral("A"), &w);
    auto* optB = new OptionButton(QStringLiteral("B"), &w);
    auto* txt = new TextBox(&w);
    w.show();

    QSignalSpy chkSpy(chk, &CheckBox::valueClicked);
    int second = 0;
    QObject::connect(chk, &CheckBox::valueClicked, [&] { ++second; });
    chk->setValue(1);
    QTest::mouseClick(chk, Qt::LeftButton);
    EXPECT_EQ(chk->value(), 0);
    chk->setValue(2);
    EXPECT_EQ(chkSpy.count(), 3);
    EXPECT_EQ(second, 3);

    QSignalSpy aSpy(optA, &OptionButton::selected);
    QSignalSpy bSpy(optB, &OptionButton::selected);
    optA->select();
    QTest::mouseClick(optB, Qt::LeftButton);
    EXPECT_EQ(aSpy.count(), 1);
    EXPECT_EQ(bSpy.count(), 1); // A going off is no selection
    EXPECT_EQ(optA->value(), 0);
    EXPECT_EQ(optB->value(), -1);

    QSignalSpy changed(txt, &TextBox::changed);
    txt->setText(QStringLiteral("ab"));
    QTest::keyClicks(txt, QStringLiteral("cd"));
    EXPECT_EQ(txt->text(), QStringLiteral("abcd"));
    EXPECT_EQ(changed.count(), 3);
}

// A listener swallows a key by accepting it; other keys reach the box.
TEST(Controls, TextBoxKeyPressCanSwallowKeys)
{
    TextBox txt;
    txt.show();
    QSignalSpy keys(&txt, &TextBox::keyPress);
    QObject::connect(&txt, &TextBox::keyPress, [](QKeyEvent* e) {
        if (e->key() == Qt::Key_X)
            e->accept();
    });
    QTest::keyClicks(&txt, QStringLiteral("axb"));
    EXPECT_EQ(txt.text(), QStringLiteral("ab"));
    EXPECT_EQ(keys.count(), 3);
}

// The typed limit holds typing only: a text set or pasted comes in whole, a
// typed character that would pass the limit (or the longer length a text
// already has) is dropped, and one typed over a selection replaces it.
TEST(Controls, TextBoxTypedLimitHoldsTypingOnly)
{
    struct Case {
        const char* what;
        int limit;
        const char* start;
        int selectFrom, selectLength; // -1: the caret at the end, nothing selected
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {"room left", 3, "1", -1, 0, "234", "123"},
        {"full box", 3, "123", -1, 0, "4", "123"},
        {"over a selection", 3, "123", 1, 1, "45", "143"},
        {"over the whole text", 3, "123", 0, 3, "9876", "987"},
        {"a longer set text", 3, "12345", -1, 0, "6", "12345"},
        {"over a selection of a longer text", 3, "12345", 4, 1, "67", "12346"},
        {"no limit", -1, "12345", -1, 0, "67", "1234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBox box;
        box.setTypedLimit(c.limit);
        box.show();
        box.setText(QString::fromLatin1(c.start));
        ASSERT_EQ(box.text(), QString::fromLatin1(c.start));
        if (c.selectFrom < 0)
            box.end(false);
        else
            box.setSelection(c.selectFrom, c.selectLength);
        QTest::keyClicks(&box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box.text(), QString::fromLatin1(c.result));
    }

    TextBox box;
    box.setTypedLimit(2);
    box.show();
    QApplication::clipboard()->setText(QStringLiteral("123456"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QStringLiteral("123456"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), QStringLiteral("12345"));
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier); // undo is no typing
    EXPECT_EQ(box.text(), QStringLiteral("123456"));
}

// A spinner reads a number too long for it as lying beyond its range.
TEST(Controls, SpinnerStepsANumberTooLongToReadFromTheEndOfItsRange)
{
    const struct {
        QString text;
        int delta;
        const char* result;
    } cases[] = {
        {QString(25, u'9'), 1, "99"},      {QString(25, u'9'), -1, "99"},    {"-" + QString(25, u'9'), 1, "-5"},
        {QString(25, u'0') + "7", 1, "8"}, {"123456789012345678", -1, "99"}, {"41x", 1, "42"},
    };
    for (const auto& c : cases) {
        QWidget w;
        auto* box = new TextBox(&w);
        UpDown spinner(box, -5, 99, &w);
        box->setText(c.text);
        spinner.step(c.delta);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.result)) << c.text.toStdString() << " " << c.delta;
    }
}

TEST(Controls, TextBoxFocusSignals)
{
    TextBox a;
    QSignalSpy in(&a, &TextBox::gotFocus);
    QSignalSpy out(&a, &TextBox::lostFocus);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&a, &focusIn);
    QApplication::sendEvent(&a, &focusOut);
    EXPECT_EQ(in.count(), 1);
    EXPECT_EQ(out.count(), 1);
}

namespace {

// A scroll area taller than its view, with `box` near its top.
struct ScrolledBox {
    QScrollArea area;
    QWidget* client = new QWidget;
    QLineEdit* elsewhere = new QLineEdit(client);

    explicit ScrolledBox(QWidget* box)
    {
        box->setParent(client);
        box->setGeometry(10, 40, 160, 26);
        elsewhere->setGeometry(10, 5, 160, 26);
        client->resize(200, 2000);
        area.setWidget(client);
        area.resize(260, 200);
        area.show();
    }
    int scrolled() const { return area.verticalScrollBar()->value(); }
};

} // namespace

// Passed over by the wheel, a box keeps its value and the area that holds it
// scrolls; the wheel alone never gives it the focus. Once the user tabs or
// clicks into it, the wheel changes its value and the area stays.
TEST(Controls, TheWheelChangesABoxOnlyWhileItHasTheFocus)
{
    struct Box {
        const char* what;
        std::function<QWidget*()> make;
        std::function<QString(QWidget*)> value;
    };
    const auto comboValue = [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); };
    const auto makeCombo = [](bool editable) {
        auto* c = new QComboBox;
        c->setEditable(editable);
        c->addItems({"/one", "/two", "/three", "/four"});
        c->setCurrentIndex(1);
        return c;
    };
    const Box boxes[] = {
        {"list box", [&] { return makeCombo(false); }, comboValue},
        {"editable list box", [&] { return makeCombo(true); }, comboValue},
        {"spin box", [] { return new QSpinBox; },
         [](QWidget* w) { return QString::number(static_cast<QSpinBox*>(w)->value()); }},
        {"date box", [] { return new QDateEdit(QDate(2026, 3, 1)); },
         [](QWidget* w) { return static_cast<QDateEdit*>(w)->date().toString(Qt::ISODate); }},
        {"time box", [] { return new QTimeEdit(QTime(12, 0)); },
         [](QWidget* w) { return static_cast<QTimeEdit*>(w)->time().toString(Qt::ISODate); }},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.what);
        QWidget* box = b.make();
        wheelOnlyWithFocus(box);
        ScrolledBox window(box);
        window.area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.area));
        window.elsewhere->setFocus();
        const QString before = b.value(box);

        turnWheelOver(box, -1);
        EXPECT_EQ(b.value(box), before);
        EXPECT_GT(window.scrolled(), 0);
        EXPECT_EQ(QApplication::focusWidget(), window.elsewhere);
        window.area.verticalScrollBar()->setValue(0);

        QTest::keyClick(window.elsewhere, Qt::Key_Tab);
        ASSERT_TRUE(box->hasFocus());
        turnWheelOver(box, 1);
        const QString byTab = b.value(box);
        EXPECT_NE(byTab, before);
        EXPECT_EQ(window.scrolled(), 0);

        QTest::mouseClick(window.elsewhere, Qt::LeftButton);
        ASSERT_FALSE(box->hasFocus());
        const QPoint at(4, box->height() / 2);
        QWidget* field = box->childAt(at) ? box->childAt(at) : box;
        QTest::mouseClick(field, Qt::LeftButton, {}, field->mapFrom(box, at));
        if (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        ASSERT_TRUE(box->hasFocus());
        turnWheelOver(box, -1);
        EXPECT_NE(b.value(box), byTab);
        EXPECT_EQ(window.scrolled(), 0);
    }
}
