// A valid name holding U+FFFD (a\uFFFD.txt) lists exactly as a name that is
// not UTF-8 (a\xFF.txt) beside it. Each row of the window stands for its own
// entry: the preview, the detail columns, the selection of a run, F2, "Open"
// and "Add Selected to Free Select" never take one for the other.
#include "execute/frmexecute.h"
#include "listui_fixture.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QLineEdit>
#include <sys/stat.h>
#include <unistd.h>

class TwinsTest : public ListUiTest {
protected:
    const QString twinName = QString::fromUtf8("a\uFFFD.txt");
    QByteArray bytesOf(const QByteArray& relative) const { return QFile::encodeName(work()) + "/" + relative; }
    QByteArray bad() const { return bytesOf("a\xff.txt"); }

    void TearDown() override
    {
        // The temporary folder's clean-up goes by decoded names: these go by their bytes.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            if (::unlink(it->constData()) != 0)
                ::rmdir(it->constData());
        ListUiTest::TearDown();
    }
    void makeBad(const QByteArray& relative, const QByteArray& content)
    {
        const QByteArray path = bytesOf(relative);
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
        made_.push_back(path);
    }
    void makeBadDir(const QByteArray& relative)
    {
        ASSERT_EQ(::mkdir(bytesOf(relative).constData(), 0755), 0);
        made_.push_back(bytesOf(relative));
    }
    bool present(const QByteArray& path) const
    {
        struct stat st {};
        return ::lstat(path.constData(), &st) == 0;
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(work() + "/" + relative); }

    // a\xFF.txt of 5 bytes beside a\uFFFD.txt of 1 byte, listed with every column.
    void startOnTwins()
    {
        {
            platform::SettingsStore store;
            store.setValue("showAllColumns", "1");
        }
        start();
        QDir().mkpath(work());
        ASSERT_NO_FATAL_FAILURE(makeBad("a\xff.txt", "12345"));
        writeFile(twinName, "T");
        listDirectory(work());
    }
    platform::ListView* list() const { return ctl<platform::ListView>("lwDirectory"); }
    // The row of the entry that is not UTF-8, or of its valid twin.
    int twinRow(bool undecodable, const QString& name = {}) const
    {
        for (int r = 0; r < list()->count(); ++r)
            if (list()->text(r) == (name.isEmpty() ? twinName : name) && list()->row(r).undecodable() == undecodable)
                return r;
        return -1;
    }
    void upperCase()
    {
        ctl<platform::TabStrip>("TabStrip")->selectKey("Case");
        ctl<platform::OptionButton>("Case1_1")->select(); // the name upper case
        ctl<platform::OptionButton>("Case2_2")->select(); // the extension lower case
    }
    QString previewOf(int row)
    {
        w->state().preview.previewRequested = -1;
        w->tmrPreview_Timer();
        return list()->subItem(row, 1);
    }
    // Rename! as a user clicks it; the box that tells of the listing's error
    // line (the name that is not UTF-8) is answered, and the log window closed.
    void clickRename()
    {
        w->updateExecuteButton();
        ASSERT_TRUE(ctl<QPushButton>("cmdExecute")->isEnabled());
        ui.answers = {QMessageBox::Ok};
        QTest::mouseClick(ctl<QPushButton>("cmdExecute"), Qt::LeftButton);
        ui.answers.clear();
        if (FrmExecute* lw = logWindow(w->executeHost()))
            lw->unload();
    }
    QStringList warningsSince(qsizetype from) const
    {
        QStringList out;
        const QStringList lines = readLines(programFolder() + "/log.txt").mid(from);
        for (const QString& l : lines)
            if (l.contains("WARNING"))
                out << l.mid(l.indexOf(") ") + 2); // without the "(date time) " head
        return out;
    }
    qsizetype logSize() const { return readLines(programFolder() + "/log.txt").size(); }

    // What the test made by its bytes, removed by them at the end.
    std::vector<QByteArray> made_;
};

// The preview shows the valid twin's new name and none for the other, as the
// run renames only the valid one; each row's size is its own entry's, as the
// read found it, when the rows are built again from the lists, and when a row
// is dragged elsewhere.
TEST_F(TwinsTest, EachRowShowsItsOwnEntrysPreviewAndDetails)
{
    ASSERT_NO_FATAL_FAILURE(startOnTwins());
    writeFile("b.txt", "bb");
    listDirectory(work());
    upperCase();
    auto* dirs = ctl<platform::CheckBox>("chkDirs");
    const auto drag = [&](int from, int to) {
        QTest::mousePress(viewport(list()), Qt::LeftButton, {}, rowPoint(list(), from));
        QTest::mouseMove(viewport(list()), rowPoint(list(), (from + to) / 2));
        QTest::mouseMove(viewport(list()), rowPoint(list(), to));
        QTest::mouseRelease(viewport(list()), Qt::LeftButton, {}, rowPoint(list(), to));
    };
    for (const char* step : {"as listed", "built again by a click on Directories", "the first row dragged last"}) {
        SCOPED_TRACE(step);
        if (step[0] == 'b') {
            QTest::mouseClick(dirs, Qt::LeftButton, {}, indicatorPoint(dirs));
            ASSERT_EQ(dirs->value(), 1);
        } else if (step[0] == 't') {
            ASSERT_EQ(list()->count(), 3);
            const bool firstUndecodable = list()->row(0).undecodable();
            drag(0, 2); // past its twin and b.txt
            ASSERT_EQ(list()->text(1), "b.txt");
            ASSERT_EQ(list()->text(2), twinName);
            ASSERT_EQ(twinRow(firstUndecodable), 2);
        }
        const int valid = twinRow(false), other = twinRow(true);
        ASSERT_GE(valid, 0);
        ASSERT_GE(other, 0);
        EXPECT_EQ(list()->subItem(valid, 3), "1 bytes");
        EXPECT_EQ(list()->subItem(other, 3), "5 bytes");
        EXPECT_EQ(previewOf(valid), QString::fromUtf8("A\uFFFD.txt"));
        EXPECT_EQ(previewOf(other), QString());
    }
}

// With "Only Rename Selected", the run takes the row the user selected: the
// one that is not UTF-8 alone renames nothing and is warned about; the valid
// one alone is renamed, its twin left alone without a word. The selection
// comes back on the same row.
TEST_F(TwinsTest, OnlyTheSelectedTwinTakesPartInARun)
{
    ASSERT_NO_FATAL_FAILURE(startOnTwins());
    upperCase();
    const QString renamed = QString::fromUtf8("A\uFFFD.txt");
    struct Case {
        bool selectUndecodable;
        bool twinRenamed;
        QStringList warnings;
    };
    const Case cases[] = {
        {true, false, {"WARNING: Couldn't rename file <" + work() + "/a\\xFF.txt> Name is not valid UTF-8..."}},
        {false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectUndecodable ? "the row that is not UTF-8" : "the valid row");
        QFile::remove(work() + "/" + renamed);
        writeFile(twinName, "T");
        listDirectory(work());
        clickRow(list(), twinRow(c.selectUndecodable));
        ASSERT_EQ(w->state().files.onlySelectedActive, -1);
        const qsizetype before = logSize();
        ASSERT_NO_FATAL_FAILURE(clickRename());

        EXPECT_EQ(exists(renamed), c.twinRenamed);
        EXPECT_EQ(exists(twinName), !c.twinRenamed);
        EXPECT_TRUE(present(bad()));
        EXPECT_EQ(w->executeState().run.filesDone, c.twinRenamed ? 1 : 0);
        EXPECT_EQ(warningsSince(before), c.warnings);
        std::vector<int> selected;
        for (int r = 0; r < list()->count(); ++r)
            if (list()->isSelected(r))
                selected.push_back(r);
        const int again = twinRow(c.selectUndecodable, c.twinRenamed && !c.selectUndecodable ? renamed : twinName);
        EXPECT_EQ(selected, std::vector<int>{again});
    }
}

// Enumeration numbers the rows in their order; the valid twin gets the number
// of its own row, the one the preview showed, not its neighbour's.
TEST_F(TwinsTest, EnumerationGivesTheValidTwinItsOwnRowsNumber)
{
    ASSERT_NO_FATAL_FAILURE(startOnTwins());
    ctl<platform::TabStrip>("TabStrip")->selectKey("Enum");
    ctl<platform::OptionButton>("chkEnumTab_Enum")->select();
    ctl<platform::TextBox>("txtEnumFormat")->setText("<ENUM>_<NAME>");
    ctl<platform::CheckBox>("chkEnumAutoZeros")->setValue(0);
    ctl<platform::TextBox>("txtEnumZeros")->setText("1");
    // By size, the valid twin (1 byte) first, then the other (5 bytes): a
    // click on the header turns whatever order stands, so a second one may be
    // needed.
    QHeaderView* header = list()->reportView()->header();
    const QPoint size(header->sectionViewportPosition(list()->columnIndex("size")) + 5, header->height() / 2);
    for (int click = 0; click < 2 && twinRow(false) != 0; ++click)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, size);
    ASSERT_EQ(twinRow(false), 0);
    ASSERT_EQ(twinRow(true), 1);
    const QString shown = previewOf(0);
    EXPECT_EQ(shown, QString::fromUtf8("1_a\uFFFD"));
    ASSERT_NO_FATAL_FAILURE(clickRename());
    EXPECT_TRUE(exists(shown));
    EXPECT_TRUE(present(bad()));
}

// F2 renames the valid twin and refuses the other; the other's row and its
// item in the lists stay as they were. A valid folder renamed beside one that
// lists alike moves the rows and items below it only, found by their bytes.
TEST_F(TwinsTest, F2RenamesTheValidTwinAndRefusesTheOther)
{
    ASSERT_NO_FATAL_FAILURE(startOnTwins());
    const auto renameRow = [&](int row, const QString& typed) {
        ASSERT_GE(row, 0);
        clickRow(list(), row);
        key(list(), Qt::Key_F2);
        QLineEdit* e = editor(list());
        ASSERT_TRUE(e);
        e->selectAll();
        QTest::keyClicks(e, typed);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (QLineEdit* next = editor(list()))
            QTest::keyClick(next, Qt::Key_Escape);
    };
    const FileListState& s = w->state().files;
    ASSERT_NO_FATAL_FAILURE(renameRow(twinRow(true), "b.txt"));
    EXPECT_FALSE(exists("b.txt"));
    EXPECT_TRUE(exists(twinName));
    EXPECT_TRUE(present(bad()));

    ASSERT_NO_FATAL_FAILURE(renameRow(twinRow(false), "b.txt"));
    EXPECT_EQ(readText(work() + "/b.txt"), "T");
    EXPECT_FALSE(exists(twinName));
    EXPECT_TRUE(present(bad()));
    const int other = twinRow(true);
    ASSERT_GE(other, 0) << "the other row keeps its text";
    EXPECT_EQ(list()->row(other).native, bad());
    QStringList files = s.lstFiles[0];
    files.sort();
    EXPECT_EQ(files, (QStringList{work() + "/" + twinName, work() + "/b.txt"}));

    // Folders: d\uFFFD holds x.txt and z\xFF.txt, d\xFE holds y.txt.
    const QString dirName = QString::fromUtf8("d\uFFFD");
    makeDir(dirName);
    writeFile(dirName + "/x.txt");
    ASSERT_NO_FATAL_FAILURE(makeBad(QByteArray("d\xef\xbf\xbd/z\xff.txt"), "z"));
    ASSERT_NO_FATAL_FAILURE(makeBadDir("d\xfe"));
    ASSERT_NO_FATAL_FAILURE(makeBad("d\xfe/y.txt", "y"));
    ctl<platform::CheckBox>("chkSub")->setValue(1);
    ctl<platform::CheckBox>("chkDirs")->setValue(1);
    listDirectory(work());
    ASSERT_NO_FATAL_FAILURE(renameRow(twinRow(false, dirName), "e"));
    made_.push_back(bytesOf("e/z\xff.txt")); // moved with its folder
    ASSERT_TRUE(exists("e/x.txt"));
    struct Row {
        QString name;
        bool undecodable;
        QString folder;    // its path column
        QByteArray native; // its bytes on disk, for a row that is not UTF-8
    };
    const Row rows[] = {
        {"x.txt", false, work() + "/e/", {}},
        {QString::fromUtf8("z\uFFFD.txt"), true, work() + "/e/", bytesOf("e/z\xff.txt")},
        {"y.txt", true, work() + "/" + dirName + "/", bytesOf("d\xfe/y.txt")},
        {dirName, true, work() + "/", bytesOf("d\xfe")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        const int at = twinRow(r.undecodable, r.name);
        ASSERT_GE(at, 0);
        EXPECT_EQ(list()->subItem(at, 2), r.folder);
        EXPECT_EQ(list()->row(at).native, r.native);
        const QStringList& items = r.name == dirName ? s.lstDirs[0] : s.lstFiles[0];
        const qsizetype place = items.indexOf(r.folder + r.name);
        ASSERT_GE(place, 0);
        const QByteArray* listed = undecodableAt(s.listed, r.name == dirName, place);
        EXPECT_EQ(listed ? *listed : QByteArray(), r.native);
    }
    EXPECT_TRUE(present(bytesOf("e/z\xff.txt")));
    EXPECT_TRUE(present(bytesOf("d\xfe/y.txt")));
}

// "Open" hands the launcher the row's own entry: the valid twin by its name,
// the other by its bytes. "Add Selected to Free Select" adds the valid twin
// and never the other's neighbour in its place: a name that is not UTF-8
// cannot be added.
TEST_F(TwinsTest, OpenAndAddSelectedTakeTheRowsOwnEntry)
{
    ASSERT_NO_FATAL_FAILURE(startOnTwins());
    for (const bool undecodable : {true, false}) {
        SCOPED_TRACE(undecodable ? "the row that is not UTF-8" : "the valid row");
        ui.opened.clear();
        menuCommand(list(), twinRow(undecodable), "mnuListviewOpen");
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui.opened.size() == 1u; }, 5000));
        const QByteArray url = ui.opened[0].toEncoded();
        EXPECT_TRUE(url.endsWith(undecodable ? "/a%FF.txt" : "/a%EF%BF%BD.txt")) << url.toStdString();

        menuCommand(list(), twinRow(undecodable), "mnuListviewAdd");
        EXPECT_EQ(w->state().files.lstFiles[1], undecodable ? QStringList() : QStringList{work() + "/" + twinName});
    }
}
