// A run and its Undo act only in the folders the listing read: a folder put in
// the place of one (a link swapped in, another folder moved there) is refused
// by name, and nothing in what took its place is renamed or changed.
#include "mainwindow/gate.h"
#include "platform/system/fileops.h"
#include "run_fixture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <QDirIterator>
#include <QRegularExpression>
#include <QToolButton>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Where { Top, Sub, Nowhere };
enum class Swap { Link, Folder };
enum class Change { Rename, Move, Attributes, Dates };

const char* whereText(Where w)
{
    return w == Where::Top ? "the working folder" : w == Where::Sub ? "a subfolder" : "no folder";
}

const char* changeText(Change c)
{
    switch (c) {
    case Change::Rename:
        return "rename";
    case Change::Move:
        return "rename into a new folder";
    case Change::Attributes:
        return "attributes";
    case Change::Dates:
        return "dates";
    }
    return "";
}

QByteArray bytes(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

class ListedFolderTest : public RunRenameTest {
protected:
    // The folder the user swaps in: a link to outside(), or a folder of its own.
    QString outside() const { return root() + "/outside"; }
    QString spare() const { return root() + "/spare"; }
    QString listedFolder(Where w) const { return w == Where::Sub ? work() + "/sub" : work(); }

    // work/s1.txt and work/sub/s2.txt, listed with their subfolder.
    void makeTree(const QString& top)
    {
        QDir(top).removeRecursively();
        QDir().mkpath(top + "/sub");
        for (const char* name : {"/s1.txt", "/sub/s2.txt"}) {
            QFile f(top + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.close();
            const timespec old{1500000000, 0};
            setTimesOf(top + name, old, old);
        }
    }
    void startOnTree()
    {
        makeTree(work());
        start();
        ctl<platform::CheckBox>("chkSub")->setValue(1);
        ctl<platform::CheckBox>("chkDirs")->setValue(0);
        listWork();
    }
    void rule(Change c)
    {
        switch (c) {
        case Change::Rename:
            replace("s", "t");
            break;
        case Change::Move:
            replace("s", "new<\\>t");
            break;
        case Change::Attributes:
            ctl<platform::TabStrip>("TabStrip")->selectKey("Attrib");
            ctl<platform::OptionButton>("optAttrib_Attributes")->select();
            ctl<platform::CheckBox>("chkR")->setValue(1);
            break;
        case Change::Dates:
            ctl<platform::TabStrip>("TabStrip")->selectKey("Attrib");
            ctl<platform::OptionButton>("optAttrib_Date")->select();
            ctl<platform::CheckBox>("chkDateModified")->setValue(1);
            ctl<platform::CheckBox>("chkDateDate")->setValue(1);
            ctl<QDateEdit>("dtDate")->setDate(QDate(2022, 2, 2));
            break;
        }
    }
    // Puts `replacement` where the folder was, at once, as a user racing the run does.
    static void exchange(const QString& folder, const QString& replacement)
    {
        ASSERT_EQ(
            ::renameat2(AT_FDCWD, bytes(folder).constData(), AT_FDCWD, bytes(replacement).constData(), RENAME_EXCHANGE),
            0)
            << std::strerror(errno);
    }
    // The folder at `w` swapped for a link to outside() or for the folder spare();
    // the one listed is then at spare().
    void swapIn(Where w, Swap s)
    {
        QFile::remove(spare());
        QDir(spare()).removeRecursively();
        if (s == Swap::Link)
            ASSERT_TRUE(QFile::link(outside() + (w == Where::Sub ? "/sub" : ""), spare()));
        else
            ASSERT_NO_FATAL_FAILURE(copyTree(w == Where::Sub ? outside() + "/sub" : outside(), spare()));
        ASSERT_NO_FATAL_FAILURE(exchange(listedFolder(w), spare()));
    }
    // A copy of a tree with its names, contents, modes and modified times.
    static void copyTree(const QString& from, const QString& to)
    {
        QDir(to).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(to));
        QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString copy = to + path.mid(from.size());
            if (it.fileInfo().isDir()) {
                ASSERT_TRUE(QDir().mkpath(copy));
                continue;
            }
            ASSERT_TRUE(QFile::copy(path, copy)) << path.toStdString();
            const auto info = platform::entryInfo(path);
            ASSERT_EQ(::chmod(bytes(copy).constData(), info->mode & 07777), 0);
            setTimesOf(copy, info->accessed, info->modified);
        }
    }
    // Every entry below `dir` with what a run could change of it.
    static QStringList stateOf(const QString& dir)
    {
        QStringList out;
        QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const auto info = platform::entryInfo(path);
            // A folder's own time changes with its entries: its mode is enough.
            out << QStringLiteral("%1 %2 %3")
                       .arg(path.mid(dir.size() + 1))
                       .arg(info->mode & 07777, 0, 8)
                       .arg(info->isDir ? 0 : qint64(info->modified.tv_sec));
        }
        out.sort();
        return out;
    }
    // The warning of log.txt for an entry of a folder refused as another one.
    static QString refusal(Change c, const QString& folder, const QString& name)
    {
        const QString head = c == Change::Attributes ? "WARNING! File attribute change failed: <"
                             : c == Change::Dates    ? "WARNING! Change File Dates Failed: <"
                                                     : "WARNING: Couldn't rename file <";
        return head + folder + "/" + name + "> Folder <" + folder +
               "/> is no longer the one listed, nothing is changed in it...";
    }
    QStringList warnings(qsizetype from) { return activity().mid(from).filter("WARNING"); }
    // After a run whose folder at `where` was swapped: nothing changed in what
    // took its place nor in the folder listed, now at spare(); a warning for
    // each entry of the swapped folders, and only the entry of the working
    // folder done where just the subfolder was swapped. Returns the warnings.
    QStringList expectRefusedOnly(Where where, Change change, const QStringList& elsewhereBefore,
                                  const QStringList& listedBefore, qsizetype logBefore)
    {
        EXPECT_EQ(stateOf(outside()), elsewhereBefore);
        EXPECT_EQ(stateOf(listedFolder(where)), stateOf(where == Where::Sub ? outside() + "/sub" : outside()));
        EXPECT_EQ(stateOf(spare()), listedBefore) << "the folder listed, now elsewhere";
        QStringList expected;
        if (where == Where::Top)
            expected << refusal(change, work(), "s1.txt") << refusal(change, work() + "/sub", "s2.txt");
        else
            expected << refusal(change, listedFolder(where), "s2.txt");
        EXPECT_EQ(warnings(logBefore), expected);
        const RunState& r = w->executeState().run;
        EXPECT_EQ(r.warningCount, expected.size());
        EXPECT_EQ(r.filesDone, where == Where::Sub ? 1 : 0);
        return expected;
    }
    void clickAndClose(const char* button)
    {
        w->updateExecuteButton();
        ASSERT_TRUE(ctl<QPushButton>(button)->isEnabled())
            << button << judgeGate(w->gateInputs()).refusal.toStdString();
        QTest::mouseClick(ctl<QPushButton>(button), Qt::LeftButton);
        if (FrmExecute* lw = logWin())
            lw->unload();
    }
};

// The working folder, or a subfolder, is swapped for a link or another folder
// after the run's listing and before its changes: the run renames or changes
// nothing in what took its place, nor in the folder it listed, now elsewhere.
// Each entry of that folder is a warning naming the folder, and the run ends
// with status 1; the entries of the folders still in place are done as usual.
TEST_F(ListedFolderTest, ARunActsInNoFolderPutInPlaceOfOneItListed)
{
    platform::StatusPanels* status = nullptr;
    bool first = true;
    for (const Where where : {Where::Top, Where::Sub})
        for (const Swap swap : {Swap::Link, Swap::Folder})
            for (const Change change : {Change::Rename, Change::Attributes, Change::Dates}) {
                SCOPED_TRACE(std::string(whereText(where)) + (swap == Swap::Link ? ", a link, " : ", a folder, ") +
                             changeText(change));
                QFile::remove(work()); // a link left by the case before
                ASSERT_NO_FATAL_FAILURE(makeTree(outside()));
                if (first) {
                    startOnTree();
                    status = ctl<platform::StatusPanels>("StatusBar");
                    first = false;
                } else {
                    makeTree(work());
                    listWork();
                }
                rule(change);
                const QRegularExpression topFile("^[st]1\\.txt ");
                const QStringList topBefore = stateOf(work()).filter(topFile);
                const QStringList elsewhereBefore = stateOf(outside());
                const QStringList listedBefore = stateOf(listedFolder(where));
                const qsizetype logBefore = activity().size();
                // Once the run's own listing is done: its status says it renames.
                atFirst([&] { return status->panelText("main") == "Renaming..."; }, [&] { swapIn(where, swap); });
                ASSERT_NO_FATAL_FAILURE(clickAndClose("cmdExecute"));

                // What took its place: outside() through the link, or a copy of it.
                expectRefusedOnly(where, change, elsewhereBefore, listedBefore, logBefore);
                EXPECT_EQ(exitStatusFor(w->executeState().run.outcome), 1);
                // The working folder was still the one listed where only its subfolder was swapped.
                if (where == Where::Sub) {
                    EXPECT_NE(stateOf(work()).filter(topFile), topBefore);
                }
                exchange(listedFolder(where), spare()); // the folder listed back in its place
            }
}

// An Undo acts only in the folder each change was made in (its device and
// inode, recorded with the change): where a folder was swapped for a link
// since the run, its changes stay, nothing in what took its place is undone
// or removed, and each is a warning naming the folder. A folder the run
// itself renamed is still that folder, and everything in it comes back.
TEST_F(ListedFolderTest, AnUndoActsOnlyInTheFolderOfTheChange)
{
    struct Case {
        Where where;
        Change change;
        bool renameFolders; // the run renames "sub" too
    };
    const Case cases[] = {
        {Where::Top, Change::Rename, false},     {Where::Sub, Change::Rename, false},
        {Where::Top, Change::Move, false},       {Where::Nowhere, Change::Rename, true},
        {Where::Nowhere, Change::Move, true},    {Where::Top, Change::Attributes, false},
        {Where::Sub, Change::Attributes, false}, {Where::Top, Change::Dates, false},
        {Where::Sub, Change::Dates, false},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(whereText(c.where)) + ", " + changeText(c.change));
        QFile::remove(work());
        if (first) {
            startOnTree();
            first = false;
        } else {
            makeTree(work());
        }
        ctl<platform::CheckBox>("chkDirs")->setValue(c.renameFolders ? 1 : 0);
        listWork();
        const QStringList original = stateOf(work());
        rule(c.change);
        ASSERT_NO_FATAL_FAILURE(clickAndClose("cmdExecute"));
        ASSERT_EQ(w->executeState().run.warningCount, 0) << logLines().join("\n").toStdString();
        ASSERT_NE(stateOf(work()), original);
        const QStringList afterRun = stateOf(work());
        // What a wrong Undo would undo: a copy of the tree the run left.
        ASSERT_NO_FATAL_FAILURE(copyTree(work(), outside()));
        if (c.where != Where::Nowhere) {
            QFile::remove(spare());
            ASSERT_TRUE(QFile::link(outside() + (c.where == Where::Sub ? "/sub" : ""), spare()));
            ASSERT_NO_FATAL_FAILURE(exchange(listedFolder(c.where), spare()));
        }
        const QStringList elsewhereBefore = stateOf(outside());
        const qsizetype logBefore = activity().size();
        ui.answers.push_back(QMessageBox::Yes);
        ASSERT_NO_FATAL_FAILURE(clickAndClose("cmdUndo"));

        EXPECT_EQ(stateOf(outside()), elsewhereBefore);
        if (c.where == Where::Nowhere) {
            EXPECT_EQ(stateOf(work()), original);
            EXPECT_EQ(warnings(logBefore), QStringList());
            continue;
        }
        exchange(listedFolder(c.where), spare());
        const QStringList lines = warnings(logBefore);
        // Each names its folder: below a working folder swapped away, the subfolder is not that one either.
        const QRegularExpression refused(" Folder <" + QRegularExpression::escape(listedFolder(c.where)) +
                                         "(/sub)?/> is no longer the one listed, nothing is changed in it...$");
        EXPECT_FALSE(lines.isEmpty());
        for (const QString& line : lines)
            EXPECT_TRUE(line.contains(refused)) << line.toStdString();
        EXPECT_EQ(w->executeState().run.warningCount, lines.size());
        if (c.where == Where::Top) {
            EXPECT_EQ(stateOf(work()), afterRun) << "nothing undone in the folder swapped away";
        } else {
            // The working folder was in place: its change is undone, the subfolder's is not.
            const QStringList now = stateOf(work());
            EXPECT_EQ(now.filter(QRegularExpression("^s1\\.txt ")), original.filter(QRegularExpression("^s1\\.txt ")));
            EXPECT_EQ(now.filter("sub/"), afterRun.filter("sub/"));
        }
    }
}

// The Free Select collection has no listing: each entry is looked at in its
// folder when it is added, and the run acts on it only in that folder. A
// folder swapped for a link (or another folder) between the add and Rename!
// is refused by name as in the Directory mode, nothing in what took its place
// is renamed or changed, and after a rename run its entries leave the
// collection, each with a line in errors.txt that names the folder.
TEST_F(ListedFolderTest, AFreeSelectRunActsOnlyInTheFoldersItsEntriesWereFoundIn)
{
    bool first = true;
    for (const Where where : {Where::Top, Where::Sub})
        for (const Swap swap : {Swap::Link, Swap::Folder})
            for (const Change change : {Change::Rename, Change::Attributes, Change::Dates}) {
                SCOPED_TRACE(std::string(whereText(where)) + (swap == Swap::Link ? ", a link, " : ", a folder, ") +
                             changeText(change));
                QFile::remove(work());
                ASSERT_NO_FATAL_FAILURE(makeTree(outside()));
                ASSERT_NO_FATAL_FAILURE(makeTree(work()));
                if (first) {
                    start();
                    first = false;
                } else {
                    QTest::mouseClick(ctl<QToolButton>("cmdDragDropClear"), Qt::LeftButton);
                }
                toFreeSelect({"s1.txt", "sub/s2.txt"});
                rule(change);
                const QStringList elsewhereBefore = stateOf(outside());
                const QStringList listedBefore = stateOf(listedFolder(where));
                const qsizetype logBefore = activity().size();
                const qsizetype errorsBefore = readLines(programFolder() + "/errors.txt").size();
                ASSERT_NO_FATAL_FAILURE(swapIn(where, swap));
                ui.answers = {QMessageBox::Ok}; // a rename run's rebuild logs errors
                ASSERT_NO_FATAL_FAILURE(clickAndClose("cmdExecute"));
                ui.answers.clear();

                const QStringList expected = expectRefusedOnly(where, change, elsewhereBefore, listedBefore, logBefore);
                if (change == Change::Rename) {
                    const QStringList errors = readLines(programFolder() + "/errors.txt").mid(errorsBefore);
                    ASSERT_EQ(errors.size(), expected.size()) << errors.join("\n").toStdString();
                    for (const QString& folder : where == Where::Top ? QStringList{work() + "/", work() + "/sub/"}
                                                                     : QStringList{work() + "/sub/"})
                        EXPECT_EQ(errors
                                      .filter(": the folder " + folder +
                                              " is no longer the one its listed entries were found in) "
                                              "dragDropAdd: " +
                                              folder)
                                      .size(),
                                  1)
                            << errors.join("\n").toStdString();
                    EXPECT_EQ(w->state().files.lstFiles[1],
                              where == Where::Sub ? QStringList{work() + "/t1.txt"} : QStringList());
                }
                exchange(listedFolder(where), spare());
            }
}

// A folder the run renamed is still the folder its entries were found in:
// the next run acts in it under its new name, and an Undo's renaming back
// keeps it too. Where another folder takes the place of the renamed one
// before the collection is built again, that one is never taken for it: the
// entry leaves the collection, and a second run changes nothing there.
TEST_F(ListedFolderTest, AFreeSelectFolderTheRunRenamedKeepsWhereItsEntriesWereFound)
{
    struct Case {
        const char* what;
        bool undo;
        bool swapped;
    };
    const Case cases[] = {
        {"renamed, then a second run", false, false},
        {"renamed, another folder in its place before the rebuild", false, true},
        {"renamed and undone, another folder in its place before the rebuild", true, true},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(work());
        ASSERT_NO_FATAL_FAILURE(makeTree(work()));
        ASSERT_NO_FATAL_FAILURE(makeTree(outside()));
        QDir().mkpath(outside() + "/tub");
        writeFile("../outside/tub/t2.txt", "x");
        if (first) {
            start();
            first = false;
        } else {
            QTest::mouseClick(ctl<QToolButton>("cmdDragDropClear"), Qt::LeftButton);
        }
        platform::StatusPanels* status = ctl<platform::StatusPanels>("StatusBar");
        toFreeSelect({"sub", "sub/s2.txt"});
        replace("s", "t"); // sub/s2.txt to tub/t2.txt
        // The folder in the renamed one's place (tub, or sub once undone) leads to outside().
        const QString at = work() + (c.undo ? "/sub" : "/tub");
        const auto swapNow = [&] {
            QFile::remove(spare());
            QDir(spare()).removeRecursively();
            ASSERT_TRUE(QFile::link(outside() + (c.undo ? "/sub" : "/tub"), spare()));
            exchange(at, spare());
        };
        if (c.swapped && !c.undo)
            atFirst([&] { return status->panelText("main") == "Checking Files..."; }, swapNow);
        ui.answers = {QMessageBox::Ok};
        ASSERT_NO_FATAL_FAILURE(clickAndClose("cmdExecute"));
        ASSERT_TRUE(QFileInfo::exists(work() + "/tub/t2.txt") || QFileInfo::exists(spare() + "/t2.txt"));
        if (c.undo) {
            ASSERT_EQ(w->executeState().run.warningCount, 0);
            atFirst([&] { return status->panelText("main") == "Checking Files..."; }, swapNow);
            ui.answers = {QMessageBox::Yes, QMessageBox::Ok};
            ASSERT_NO_FATAL_FAILURE(clickAndClose("cmdUndo"));
            ASSERT_TRUE(QFileInfo::exists(spare() + "/s2.txt")) << "the folder renamed back, moved away";
        }
        ui.answers.clear();
        const QString entry = at + (c.undo ? "/s2.txt" : "/t2.txt");
        EXPECT_EQ(w->state().files.lstFiles[1].contains(entry), !c.swapped);
        if (c.swapped) {
            const QStringList errors = readLines(programFolder() + "/errors.txt");
            ASSERT_FALSE(errors.isEmpty());
            EXPECT_TRUE(errors.last().endsWith(": the folder " + at +
                                               "/ is no longer the one its listed entries were found in) "
                                               "dragDropAdd: " +
                                               entry))
                << errors.last().toStdString();
        }

        const QStringList elsewhereBefore = stateOf(outside());
        replace("2", "3");
        ASSERT_NO_FATAL_FAILURE(clickAndClose("cmdExecute"));
        EXPECT_EQ(stateOf(outside()), elsewhereBefore);
        if (!c.swapped) {
            EXPECT_EQ(w->executeState().run.warningCount, 0) << logLines().join("\n").toStdString();
            EXPECT_TRUE(QFileInfo::exists(work() + "/tub/t3.txt"));
        }
        if (c.swapped)
            exchange(at, spare());
    }
}

// An entry is added from a folder only where it is the folder the collection's
// entries of that path were found in: one put in its place since is not looked
// into, and errors.txt names it. Once no entry of the old one is left, the
// folder at that path is taken as new.
TEST_F(ListedFolderTest, AFreeSelectEntryIsAddedOnlyFromTheFolderItsNeighboursWereFoundIn)
{
    ASSERT_NO_FATAL_FAILURE(makeTree(work()));
    ASSERT_NO_FATAL_FAILURE(makeTree(outside()));
    writeFile("../outside/sub/other.txt", "o");
    start();
    toFreeSelect({"sub/s2.txt"});
    ASSERT_NO_FATAL_FAILURE(swapIn(Where::Sub, Swap::Link));
    toFreeSelect({"sub/other.txt"});
    const FileListState& s = w->state().files;
    EXPECT_EQ(s.lstFiles[1], QStringList{work() + "/sub/s2.txt"});
    const QStringList errors = readLines(programFolder() + "/errors.txt");
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.last().endsWith(
        "(Path/File access error: the folder " + work() +
        "/sub/ is no longer the one its listed entries were found in) dragDropAdd: " + work() + "/sub/other.txt"))
        << errors.last().toStdString();

    auto* rows = ctl<platform::ListView>("lwDragDrop");
    ASSERT_EQ(rows->count(), 1);
    rows->setSelected(0, true);
    QTest::mouseClick(ctl<QToolButton>("cmdDragDropDel"), Qt::LeftButton);
    ASSERT_EQ(s.lstFiles[1], QStringList());
    toFreeSelect({"sub/other.txt"});
    EXPECT_EQ(s.lstFiles[1], QStringList{work() + "/sub/other.txt"});
    exchange(listedFolder(Where::Sub), spare());
}
