// The focus in the main window. A box a run reads (the path box, New Date,
// New Time, the tag lists) changes with the wheel only once the user has put
// the focus into it; passed over by the wheel, it keeps its value and the
// wheel goes on to the scrolling client that holds it. Every Tab stop shows
// that it has the focus.
#include "mainwindow_fixture.h"
#include "platform/settingsfile/settingsstore.h"

#include <algorithm>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimeEdit>

namespace {

// Counts the wheel turns that reach a widget.
class WheelCount : public QObject {
public:
    explicit WheelCount(QWidget* watched) : QObject(watched) { watched->installEventFilter(this); }
    int turns = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        turns += e->type() == QEvent::Wheel;
        return false;
    }
};

// What a run would take from the window, and the folder it lists.
struct Seen {
    RenameOptions options;
    QString path;
    QString firstRow;
    bool operator==(const Seen&) const = default;
};

} // namespace

class FocusTest : public MainWindowFixture<> {
protected:
    FocusTest() { waitActive = true; }

    // Two folders of one file each, both in the path box's history; the first is listed.
    void startInFolderA()
    {
        writeFile("a/in a.txt");
        writeFile("b/in b.txt");
        {
            platform::SettingsStore store;
            store.setValue("pathHistorySize", "2");
            store.setValue("pathHistory0", work() + "/a/");
            store.setValue("pathHistory1", work() + "/b/");
        }
        start({"/p", work() + "/a"});
        ASSERT_EQ(ctl<QComboBox>("txtPath")->count(), 2);
    }
    void clickTab(const QString& key)
    {
        auto* strip = ctl<platform::TabStrip>("TabStrip");
        QTest::mouseClick(strip->tabButton(strip->indexOfKey(key)), Qt::LeftButton);
        ASSERT_EQ(strip->selectedKey(), key);
    }
    // The shown view of the directory list, with the focus put on its first row by a click.
    QAbstractItemView* clickIntoTheList()
    {
        QAbstractItemView* shown = nullptr;
        auto* list = ctl<platform::ListView>("lwDirectory");
        for (QAbstractItemView* v : list->findChildren<QAbstractItemView*>(QString(), Qt::FindDirectChildrenOnly))
            if (v->isVisible())
                shown = v;
        EXPECT_NE(shown, nullptr);
        if (!shown)
            return nullptr;
        const QRect row = shown->visualRect(shown->model()->index(0, 0));
        QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_TRUE(shown->hasFocus());
        return shown;
    }
    Seen seen() const
    {
        return {w->readOptions(), ctl<QComboBox>("txtPath")->currentText(),
                ctl<platform::ListView>("lwDirectory")->text(0)};
    }
};

// With the focus in the list, the wheel over any box of any panel and over the
// path box changes nothing a run reads and lists no other folder; the focus
// stays in the list and the wheel goes on to the scrolling client.
TEST_F(FocusTest, PassingOverABoxChangesNothingAndTheWheelGoesOnToTheClient)
{
    startInFolderA();
    ASSERT_EQ(ctl<platform::ListView>("lwDirectory")->text(0), "in a.txt");
    WheelCount reached(ctl<QScrollArea>("clientScroll")->viewport());
    QSet<QWidget*> passed;
    for (const char* tab : {"Replace", "Case", "Enum", "misc", "Attrib", "AddCrop", "Mp3", "Format"}) {
        SCOPED_TRACE(tab);
        clickTab(tab);
        std::vector<QWidget*> boxes;
        for (QComboBox* c : w->findChildren<QComboBox*>())
            boxes.push_back(c);
        for (QAbstractSpinBox* s : w->findChildren<QAbstractSpinBox*>())
            boxes.push_back(s);
        for (QWidget* box : boxes) {
            if (!box->isVisible() || passed.contains(box))
                continue;
            SCOPED_TRACE(box->objectName().toStdString());
            passed.insert(box);
            QAbstractItemView* list = clickIntoTheList();
            ASSERT_NE(list, nullptr);
            const Seen before = seen();
            const int turns = reached.turns;
            for (const int notches : {-1, 1, 1})
                turnWheelOver(box, notches);
            EXPECT_TRUE(seen() == before) << ctl<QComboBox>("txtPath")->currentText().toStdString();
            EXPECT_EQ(QApplication::focusWidget(), list);
            EXPECT_EQ(reached.turns, turns + 3);
        }
    }
    QStringList names;
    for (QWidget* box : passed)
        names << box->objectName();
    names.sort();
    EXPECT_EQ(names, QStringList({"cmbAddMp3Tag", "cmbEnumFormat", "cmbFormat", "cmbFormatParts", "dtDate", "dtTime",
                                  "txtPath"}));
}

// Once the user clicks into a box, the wheel changes it as before: the path
// box lists the folder it turns to, New Date and New Time give the run another
// date, a tag list inserts its tag.
TEST_F(FocusTest, AClickIntoABoxLetsTheWheelChangeIt)
{
    struct Case {
        const char* tab;
        const char* box;
        int notches;                    // towards the next item or a larger number
        std::function<QString()> value; // what the run or the list takes from it
    };
    const Case cases[] = {
        {"Replace", "txtPath", -1, [this] { return ctl<platform::ListView>("lwDirectory")->text(0); }},
        {"Attrib", "dtDate", 1, [this] { return w->readOptions().dateText; }},
        {"Attrib", "dtTime", 1, [this] { return w->readOptions().timeText; }},
        {"Enum", "cmbEnumFormat", -1, [this] { return w->readOptions().enumFormat; }},
        {"Mp3", "cmbAddMp3Tag", -1, [this] { return w->readOptions().mp3Format; }},
        {"Format", "cmbFormat", -1, [this] { return w->readOptions().formatText; }},
    };
    startInFolderA();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        clickTab(c.tab);
        auto* box = ctl<QWidget>(c.box);
        const QString before = c.value();
        // A click into the box's field; a drop-down it opens is closed again.
        QWidget* field = box->childAt(4, box->height() / 2) ? box->childAt(4, box->height() / 2) : box;
        QTest::mouseClick(field, Qt::LeftButton, {}, field->mapFrom(box, QPoint(4, box->height() / 2)));
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
        ASSERT_TRUE(box->hasFocus());
        turnWheelOver(box, c.notches);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.value() != before; }, 3000)) << before.toStdString();
    }
    EXPECT_EQ(ctl<platform::ListView>("lwDirectory")->text(0), "in b.txt");
}

// Run by the next test on a screen smaller than the window, where the client
// scrolls: the wheel over a box without the focus scrolls it and changes
// nothing; in a box with the focus, the wheel changes the box and the client
// stays.
TEST_F(FocusTest, DISABLED_OverABoxTheClientScrolls)
{
    startInFolderA();
    auto* client = ctl<QScrollArea>("clientScroll");
    QScrollBar* bar = client->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the client does not scroll on this screen";
    const std::pair<const char*, const char*> boxes[] = {
        {"Replace", "txtPath"}, {"Attrib", "dtDate"}, {"Attrib", "dtTime"}, {"Format", "cmbFormat"}};
    for (const auto& [tab, name] : boxes) {
        SCOPED_TRACE(name);
        clickTab(tab);
        auto* box = ctl<QWidget>(name);
        ASSERT_TRUE(scrollIntoSight(ctl<platform::ListView>("lwDirectory"), client));
        ASSERT_NE(clickIntoTheList(), nullptr);
        ASSERT_TRUE(scrollIntoSight(box, client));
        const Seen before = seen();
        const int at = bar->value();
        turnWheelOver(box, at < bar->maximum() ? -1 : 1);
        EXPECT_NE(bar->value(), at);
        EXPECT_TRUE(seen() == before);
    }

    clickTab("Attrib");
    ASSERT_TRUE(scrollIntoSight(ctl<QWidget>("dtTime"), client));
    auto* time = ctl<QTimeEdit>("dtTime");
    QWidget* field = time->childAt(4, time->height() / 2);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->mapFrom(time, QPoint(4, time->height() / 2)));
    ASSERT_TRUE(time->isVisible() && time->hasFocus());
    const QTime before = time->time();
    const int at = bar->value();
    turnWheelOver(time, 1);
    EXPECT_NE(time->time(), before);
    EXPECT_EQ(bar->value(), at);
}

TEST(FocusOnASmallScreen, OverABoxTheClientScrolls)
{
    EXPECT_TRUE(passesOnScreen(QSize(1024, 600), 96, "FocusTest.DISABLED_OverABoxTheClientScrolls"));
}

// On every rename-mode tab, every Tab stop of the window is a control that
// answers keys and shows that it has the focus; Space on a mode tab selects it
// and hands the focus to its panel, as a click does.
TEST_F(FocusTest, EveryTabStopShowsTheFocus)
{
    startInFolderA();
    auto* strip = ctl<platform::TabStrip>("TabStrip");
    for (int t = 0; t < strip->count(); ++t) {
        QAbstractButton* tab = strip->tabButton(t);
        ctl<QWidget>("txtPattern")->setFocus();
        for (int press = 0; press < 100 && QApplication::focusWidget() != tab; ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), tab);
        QTest::keyClick(tab, Qt::Key_Space);
        ASSERT_EQ(strip->currentIndex(), t);
        SCOPED_TRACE(strip->selectedKey().toStdString());

        QWidget* first = QApplication::focusWidget();
        const std::vector<TabStop> stops = walkTabChain();
        EXPECT_EQ(QApplication::focusWidget(), first) << namesOf(stops);
        EXPECT_TRUE(std::any_of(stops.begin(), stops.end(), [&](const TabStop& s) {
            return s.name == tab->objectName();
        })) << namesOf(stops);
        for (const TabStop& stop : stops) {
            EXPECT_TRUE(stop.usable) << stop.name.toStdString();
            EXPECT_TRUE(stop.answersKeys) << stop.name.toStdString() << " answers no key";
            EXPECT_TRUE(stop.showsFocus) << stop.name.toStdString() << " does not show the focus";
        }
    }
}
