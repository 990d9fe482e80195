// F2 and "Add Selected to Free Select" act on a row's entry only in the folder
// the listing read it in: a user who swaps that folder for a link to another
// folder (one of root's, holding entries of the same names) gets nothing of
// that folder renamed or added, and the window says which folder it refused.
#include "listui_fixture.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QFileInfo>
#include <QLineEdit>
#include <unistd.h>

class ListedFolderUiTest : public ListUiTest {
protected:
    static constexpr uid_t nobody = 65534;
    QString folder() const { return work() + "/w"; }
    QString outside() const { return root() + "/outside"; }
    QString spare() const { return root() + "/spare"; }

    // The user's folder w and root's folder outside, each holding these names.
    void makeFolders(const QStringList& names)
    {
        for (const QString& dir : {folder(), outside()}) {
            QDir(dir).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(dir));
            for (const QString& name : names)
                writeFileBytes(dir + "/" + name, dir == folder() ? "user's" : "root's");
        }
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), nobody, nobody), 0);
        }
    }
    // The user puts a link of theirs to root's folder in the place of w at
    // once; the folder listed is then at spare(). Called again, it puts it back.
    void swap()
    {
        if (!QFileInfo(spare()).isSymLink() && !QFileInfo::exists(spare())) {
            ASSERT_TRUE(QFile::link(outside(), spare()));
            if (::geteuid() == 0) {
                ASSERT_EQ(::lchown(QFile::encodeName(spare()).constData(), nobody, nobody), 0);
            }
        }
        ASSERT_NO_FATAL_FAILURE(exchange());
    }
    // The same with a folder of the user's in place of the link.
    void swapFolder(const QStringList& names)
    {
        if (!QFileInfo::exists(spare())) {
            ASSERT_TRUE(QDir().mkpath(spare()));
            for (const QString& name : names)
                writeFileBytes(spare() + "/" + name, "other's");
        }
        ASSERT_NO_FATAL_FAILURE(exchange());
    }
    void exchange()
    {
        ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(folder()).constData(), AT_FDCWD,
                              QFile::encodeName(spare()).constData(), RENAME_EXCHANGE),
                  0)
            << std::strerror(errno);
    }
    // Every name in `dir` with its content.
    static QStringList contentsOf(const QString& dir)
    {
        QStringList out;
        for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot))
            out << name + "=" + readText(dir + "/" + name);
        return out;
    }
    // F2 on the row `name`, the typed text and Enter, as the user does; an
    // edit the next row then opens is closed.
    void renameRow(platform::ListView* lw, const QString& name, const QString& typed)
    {
        const int row = rowOf(lw, name);
        ASSERT_GE(row, 0) << name.toStdString();
        ASSERT_NO_FATAL_FAILURE(ListUiTest::renameRow(lw, row, typed));
        if (QLineEdit* next = editor(lw))
            QTest::keyClick(next, Qt::Key_Escape);
    }
};

// In the Directory list and in the Free Select list: without a swap the row's
// entry is renamed; with root's folder swapped in, F2 on a row whose name is
// there renames nothing, and a box names the folder.
TEST_F(ListedFolderUiTest, F2RenamesNothingInAFolderSwappedInForTheOneListed)
{
    start();
    for (const char* listName : {"lwDirectory", "lwDragDrop"}) {
        SCOPED_TRACE(listName);
        ASSERT_NO_FATAL_FAILURE(makeFolders({"a.txt", "b.txt"}));
        QFile::remove(spare());
        listDirectory(folder());
        auto* lw = ctl<platform::ListView>(listName);
        if (lw == ctl<platform::ListView>("lwDragDrop")) {
            QTest::mouseClick(ctl<QToolButton>("cmdDragDropClear"), Qt::LeftButton);
            addToFreeSelect({folder() + "/a.txt", folder() + "/b.txt"});
            ctl<platform::TabStrip>("TabStripFilemode")->selectKey("dragdrop");
        } else {
            ctl<platform::TabStrip>("TabStripFilemode")->selectKey("listview");
        }
        ui.asked.clear();

        ASSERT_NO_FATAL_FAILURE(renameRow(lw, "b.txt", "b2.txt"));
        EXPECT_EQ(contentsOf(folder()), (QStringList{"a.txt=user's", "b2.txt=user's"}));
        EXPECT_GE(rowOf(lw, "b2.txt"), 0);
        EXPECT_TRUE(ui.asked.empty());

        ASSERT_NO_FATAL_FAILURE(swap());
        ui.answers = {QMessageBox::Ok};
        ASSERT_NO_FATAL_FAILURE(renameRow(lw, "a.txt", "x.txt"));
        EXPECT_EQ(contentsOf(outside()), (QStringList{"a.txt=root's", "b.txt=root's"}));
        EXPECT_EQ(contentsOf(spare()), (QStringList{"a.txt=user's", "b2.txt=user's"})) << "the folder listed";
        EXPECT_GE(rowOf(lw, "a.txt"), 0);
        EXPECT_LT(rowOf(lw, "x.txt"), 0);
        // The box comes once the edit has closed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.asked.empty(); }, 5000));
        ASSERT_EQ(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0].text,
                  "Nothing was renamed: the folder\n\n" + folder() + "/\n\nis no longer the one listed.");
        ASSERT_NO_FATAL_FAILURE(swap());
    }
}

// "Add Selected to Free Select" takes the rows from the folder the listing
// read them in: with root's folder swapped in through a link, or another
// folder moved there, nothing of it is added (so no run can rename it) and a
// box names the folder; without the swap the rows are added as before, their
// folder recorded as the one listed.
TEST_F(ListedFolderUiTest, AddSelectedAddsNothingFromAFolderSwappedInForTheOneListed)
{
    start();
    const QStringList files{"a.txt", "b.txt", "c.txt"};
    ASSERT_NO_FATAL_FAILURE(makeFolders(files));
    listDirectory(folder());
    auto* lw = ctl<platform::ListView>("lwDirectory");
    ASSERT_EQ(names(lw), files);
    const FileListState& s = w->state().files;
    const platform::FileId listed = platform::entryInfo(folder())->id;
    const auto selectAll = [&] {
        clickRow(lw, 0);
        for (int r = 1; r < lw->count(); ++r)
            clickRow(lw, r, Qt::ControlModifier);
    };

    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link swapped in" : "a folder swapped in");
        if (link)
            ASSERT_NO_FATAL_FAILURE(swap());
        else
            ASSERT_NO_FATAL_FAILURE(swapFolder(files));
        selectAll();
        ui.asked.clear();
        ui.answers = {QMessageBox::Ok};
        menuCommand(lw, 0, "mnuListviewAdd");
        EXPECT_EQ(s.lstFiles[1], QStringList());
        EXPECT_TRUE(s.freeSelectFolders.isEmpty());
        ASSERT_EQ(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0].text, "Nothing was added from these folders:\n\nPath/File access error: the folder " +
                                        folder() + "/ is no longer the one its listed entries were found in");
        EXPECT_EQ(contentsOf(outside()), (QStringList{"a.txt=root's", "b.txt=root's", "c.txt=root's"}));
        ASSERT_NO_FATAL_FAILURE(exchange());
        QFile::remove(spare());
        QDir(spare()).removeRecursively();
    }

    ui.asked.clear();
    selectAll();
    menuCommand(lw, 0, "mnuListviewAdd");
    const QString dir = folder() + "/";
    EXPECT_EQ(s.lstFiles[1], (QStringList{dir + "a.txt", dir + "b.txt", dir + "c.txt"}));
    EXPECT_EQ(s.freeSelectFolders.value(dir), listed);
    EXPECT_TRUE(ui.asked.empty());
}
