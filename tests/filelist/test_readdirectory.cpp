/*
 * Checks readDirectory, the walk that fills files.lstFiles[0] and lstDirs[0] from the path box,
 * and what it leaves around the lists: the listed folder, the history, icon lists, preview state,
 * status panels, prompts and error log lines. Each test builds a tree in the working folder, sets
 * options or boxes, reads through the fixture, and compares paths made relative to the working
 * folder. It covers walk order, the hidden, system, write-protected and pattern filters, links,
 * the per-list limit and escape. It also covers the protected-folder notice, failures answered
 * through ScriptedUi, names that are not UTF-8, a folder swapped in during the walk, root's rules
 * for links and the per-entry ReadDetails. Tests that need user extended attributes or root skip
 * themselves when those are missing.
 */
#include "filelist_fixture.h"

#include "platform/system/fileops.h"

#include <cstdio>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QScrollBar>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

// Writes a user extended attribute to find out whether this filesystem keeps the attribute bits;
// tests that rely on them skip, or take another branch, when it fails.
bool canSetDosBits(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    return ::setxattr(p.constData(), "user.DOSATTRIB", "0x0", 3, 0) == 0;
}

// The message the read shows when a list passes its limit.
const QString kLimitText = QStringLiteral(
    "Error: Too much files!\n\nVexor Renamer can only handle 32,767 files and 32,767 directories at once.\n"
    "Please limit number of files by selecting a more specific path.");

} // namespace

TEST_F(FileListTest, WalkListsEachDirectoryBeforeWhatLiesBelowIt)
{
    writeFile("top.txt");
    writeFile("b/in-b.txt");
    writeFile("a/x/in-x.txt");
    writeFile("a/in-a.txt");
    makeDir("a b");
    chkSub->setValue(1);
    read(dir());
    // Depth first: "a/x" comes right after "a" and before its sibling "a b".
    EXPECT_EQ(relative(files.lstDirs[0]), (QStringList{"a", "a/x", "a b", "b"}));
    // Files follow the same folder order: the top folder's first, then a's, then a/x's, then b's.
    EXPECT_EQ(relative(files.lstFiles[0]), (QStringList{"top.txt", "a/in-a.txt", "a/x/in-x.txt", "b/in-b.txt"}));
    EXPECT_EQ(files.listedDirectory, dir());
    EXPECT_EQ(files.previousPath, dir());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(ui.mousePointer(), 0);
    EXPECT_FALSE(cmdExecute->isEnabled()); // until the view update runs the gate
}

// A walk wider and deeper than the directories it lists ahead: the order is
// the walk's own, and a second read sees what changed after the first.
TEST_F(FileListTest, AWideDeepWalkKeepsItsOrderAndSeesLaterChanges)
{
    // Twelve top folders, d00 to d11, each holding s0 and s1 with a t inside each: 60 folders and
    // 36 files in all.
    QStringList dirs, made;
    for (int i = 0; i < 12; ++i) {
        const QString d = QString("d%1").arg(i, 2, 10, QChar('0'));
        dirs << d;
        made << d + "/f.txt";
        for (int j = 0; j < 2; ++j) {
            const QString s = d + QString("/s%1").arg(j);
            dirs << s << s + "/t";
            made << s + "/t/g.txt";
        }
    }
    for (const QString& f : made)
        writeFile(f);
    // Each directory's files, then what lies below it.
    QStringList expectedFiles;
    for (int i = 0; i < 12; ++i) {
        const QString d = QString("d%1").arg(i, 2, 10, QChar('0'));
        expectedFiles << d + "/f.txt" << d + "/s0/t/g.txt" << d + "/s1/t/g.txt";
    }
    chkSub->setValue(1);
    read(dir());
    EXPECT_EQ(relative(files.lstFiles[0]), expectedFiles);
    EXPECT_EQ(relative(files.lstDirs[0]), dirs);
    // One file is added at the very end of the walk and the first one removed, so the second read
    // must not reuse what the first found.
    writeFile("d11/s1/t/late.txt");
    QFile::remove(dir() + "/d00/f.txt");
    read(dir());
    expectedFiles.removeFirst();
    expectedFiles << "d11/s1/t/late.txt";
    EXPECT_EQ(relative(files.lstFiles[0]), expectedFiles);
}

TEST_F(FileListTest, EntriesOfADirectoryComeInCaseInsensitiveOrder)
{
    for (const char* n : {"b.txt", "C.txt", "a.txt", "B2.txt", "A.txt"})
        writeFile(n);
    read(dir());
    // Letter case is ignored, so "b.txt" comes before "B2.txt" because '.' sorts before '2'.
    EXPECT_EQ(relative(files.lstFiles[0]), (QStringList{"A.txt", "a.txt", "b.txt", "B2.txt", "C.txt"}));
}

TEST_F(FileListTest, WithoutSubdirectoriesOnlyTheTopIsListed)
{
    writeFile("a/in-a.txt");
    writeFile("top.txt");
    read(dir());
    EXPECT_EQ(relative(files.lstDirs[0]), QStringList{"a"});
    EXPECT_EQ(relative(files.lstFiles[0]), QStringList{"top.txt"});
}

TEST_F(FileListTest, APathWithoutItsSeparatorStillGivesWholeEntryPaths)
{
    writeFile("f.txt");
    read(work());
    // The "/" between folder and name is added when the path box lacks it.
    EXPECT_EQ(files.lstFiles[0], QStringList{work() + "/f.txt"});
}

TEST_F(FileListTest, DotEntriesNeedProcessHidden)
{
    writeFile(".hidden");
    writeFile("plain");
    makeDir(".hdir");
    read(dir());
    EXPECT_EQ(relative(files.lstFiles[0]), QStringList{"plain"});
    EXPECT_TRUE(files.lstDirs[0].isEmpty());
    // Names with a leading dot, files and folders alike, are left out until processHidden is set.
    options.processHidden = 1;
    read(dir());
    EXPECT_EQ(relative(files.lstFiles[0]), (QStringList{".hidden", "plain"}));
    EXPECT_EQ(relative(files.lstDirs[0]), QStringList{".hdir"});
}

TEST_F(FileListTest, HiddenAndSystemBitsEachNeedTheirSetting)
{
    const QString h = writeFile("h.txt"), s = writeFile("s.txt"), hs = writeFile("hs.txt");
    writeFile("n.txt");
    if (!canSetDosBits(h))
        GTEST_SKIP() << "no user extended attributes here";
    setAttributesOf(h, platform::attr::Hidden);
    setAttributesOf(s, platform::attr::System);
    setAttributesOf(hs, platform::attr::Hidden | platform::attr::System);
    struct Case {
        int hidden, system;
        QStringList expected;
    };
    // Each option admits only entries carrying its own bit, and hs.txt, carrying both, needs both
    // options.
    const Case cases[] = {
        {0, 0, {"n.txt"}},
        {1, 0, {"h.txt", "n.txt"}},
        {0, 1, {"n.txt", "s.txt"}},
        {1, 1, {"h.txt", "hs.txt", "n.txt", "s.txt"}},
    };
    for (const Case& c : cases) {
        options.processHidden = c.hidden;
        options.processSystem = c.system;
        read(dir());
        EXPECT_EQ(relative(files.lstFiles[0]), c.expected) << c.hidden << c.system;
    }
}

TEST_F(FileListTest, ReadOnlyEntriesAndTheirSubtreesAreLeftOutWhenWriteProtectedIsOff)
{
    const QString ro = writeFile("ro.txt");
    writeFile("rw.txt");
    const QString roDir = makeDir("locked");
    writeFile("locked/inside.txt");
    writeFile("open/inside.txt");
    ASSERT_EQ(::chmod(QFile::encodeName(ro).constData(), 0444), 0);
    // A folder's read-only bit needs the extended attribute; without it, only ro.txt can be left
    // out.
    const bool dirBit = canSetDosBits(roDir);
    if (dirBit)
        setAttributesOf(roDir, platform::attr::ReadOnly);
    chkSub->setValue(1);
    read(dir());
    // ro.txt, rw.txt and the two inside.txt files.
    EXPECT_EQ(files.lstFiles[0].size(), 4) << "all of them while write-protected entries are processed";
    options.processWriteProtected = 0;
    read(dir());
    if (dirBit) {
        // The read-only folder is dropped together with its whole subtree.
        EXPECT_EQ(relative(files.lstFiles[0]), (QStringList{"rw.txt", "open/inside.txt"}));
        EXPECT_EQ(relative(files.lstDirs[0]), QStringList{"open"});
    } else {
        EXPECT_EQ(relative(files.lstFiles[0]), (QStringList{"rw.txt", "locked/inside.txt", "open/inside.txt"}));
    }
}

TEST_F(FileListTest, PatternsApplyToFilesAndDirectoriesAsConfigured)
{
    writeFile("keep.txt");
    writeFile("skip.doc");
    writeFile("d.txt/inner.doc");
    writeFile("other/inner.txt");
    txtPattern->setText("*.txt");
    chkSub->setValue(1);
    read(dir());
    // By default the pattern filters files only, so d.txt/inner.doc is dropped but the folder
    // "other" is still listed and walked.
    EXPECT_EQ(relative(files.lstFiles[0]), (QStringList{"keep.txt", "other/inner.txt"}));
    EXPECT_EQ(relative(files.lstDirs[0]), (QStringList{"d.txt", "other"}));
    options.usePatternForDirs = 1;
    read(dir());
    // Once the pattern applies to folders too, "other" no longer matches and its subtree goes with
    // it, while d.txt matches.
    EXPECT_EQ(relative(files.lstDirs[0]), QStringList{"d.txt"});
    EXPECT_EQ(relative(files.lstFiles[0]), QStringList{"keep.txt"});
    options.usePatternForFiles = 0;
    read(dir());
    // With files unfiltered, every file of the folders still walked is listed.
    EXPECT_EQ(relative(files.lstFiles[0]), (QStringList{"keep.txt", "skip.doc", "d.txt/inner.doc"}));
}

TEST_F(FileListTest, SymbolicLinksAreListedButNeverWalked)
{
    writeFile("real/inside.txt");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(work() + "/real").constData(), QFile::encodeName(work() + "/link").constData()), 0);
    chkSub->setValue(1);
    read(dir());
    EXPECT_EQ(relative(files.lstDirs[0]), QStringList{"real"});
    // The link to a folder is listed as a file, and its target is not read through it.
    EXPECT_EQ(relative(files.lstFiles[0]), (QStringList{"link", "real/inside.txt"}));
}

TEST_F(FileListTest, TheLimitIs32767EntriesPerList)
{
    const QByteArray base = QFile::encodeName(work() + "/many/");
    QDir().mkpath(work() + "/many");
    auto create = [&](int i) {
        const QByteArray p = base + QByteArray::number(i);
        const int fd = ::open(p.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    };
    // Exactly at the limit, nothing is asked.
    for (int i = 0; i < 32767; ++i)
        create(i);
    read(dir("many"));
    EXPECT_EQ(files.lstFiles[0].size(), 32767);
    EXPECT_TRUE(ui.asked.empty());

    // One more entry: the read asks once, is answered OK, and gives up with empty lists and no
    // listed directory.
    create(32767);
    ui.answers.push_back(QMessageBox::Ok);
    read(dir("many"));
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].title, "Error!");
    EXPECT_EQ(ui.asked[0].text, kLimitText);
    EXPECT_EQ(panel("selected"), "Error: too much files!");
    EXPECT_TRUE(files.lstFiles[0].isEmpty());
    EXPECT_TRUE(files.listedDirectory.isEmpty());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(ui.mousePointer(), 0);
}

TEST_F(FileListTest, EscapeCancelsTheReadAndTheNextReadResetsTheIcons)
{
    writeFile("a.txt");
    writeFile("b.txt");
    read(dir());
    // Adds an entry after a finished read, so it shows whether the list is kept or reset.
    files.imagelistSysIcons.add("extra", QPixmap(16, 16));
    // The escape lands in the walk of the next read, which ends cancelled with both views and the
    // panel cleared.
    escapeDuringWork();
    readAndShow(dir());
    EXPECT_EQ(panel("selected"), "User Cancelled!");
    EXPECT_TRUE(files.lstFiles[0].isEmpty());
    EXPECT_EQ(lwDirectory->count(), 0);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(files.listedDirectory.isEmpty());
    EXPECT_EQ(panel("main"), "0 Files, 0 Directories");
    // Same path again: the icon lists start over, since the last read did not finish.
    files.imagelistSysIcons.add("extra", QPixmap(16, 16));
    read(dir());
    // A reset leaves three entries, the same count a new directory gives in the next test, so the
    // added entry is gone.
    EXPECT_EQ(files.imagelistSysIcons.count(), 3);
    EXPECT_EQ(files.lstFiles[0].size(), 2);
}

TEST_F(FileListTest, IconListsAreResetPerDirectoryUnlessCached)
{
    makeDir("one");
    makeDir("two");
    read(dir("one"));
    files.imagelistSysIcons.add("extra", QPixmap(16, 16));
    read(dir("one"));
    // The three entries plus the added one.
    EXPECT_EQ(files.imagelistSysIcons.count(), 4) << "same directory keeps its icons";
    read(dir("two"));
    EXPECT_EQ(files.imagelistSysIcons.count(), 3);
    options.cacheIcons = 1;
    files.imagelistSysIcons.add("extra", QPixmap(16, 16));
    read(dir("one"));
    // With cacheIcons set, the added entry survives a change to another directory.
    EXPECT_EQ(files.imagelistSysIcons.count(), 4) << "cached icons survive a new directory";
}

TEST_F(FileListTest, SystemFoldersAndTheRootShowTheNotice)
{
    // Unlike the fixture's fixed table, this uses the machine's own folders.
    getSystemFolders(files.systemFolders);
    ASSERT_EQ(::symlink("/usr", QFile::encodeName(work() + "/usrlink").constData()), 0);
    // The notice comes before any read, so nothing below /boot is even listed.
    ASSERT_EQ(::symlink("/boot", QFile::encodeName(work() + "/bootlink").constData()), 0);
    for (const QString& p :
         {QStringLiteral("/usr/"), QStringLiteral("/usr/share/"), QStringLiteral("/etc/"), QStringLiteral("/"),
          dir("usrlink"), QStringLiteral("/boot/"), QStringLiteral("/boot/grub/"), dir("bootlink"),
          QStringLiteral("/proc/self/"), QStringLiteral("/run/")}) {
        // The stale entry shows that the notice empties the list as well.
        files.lstFiles[0] = QStringList{"stale"};
        // Links are followed, so usrlink and bootlink get the notice just as their targets do.
        read(p);
        ASSERT_EQ(lwDirectory->count(), 1) << p.toStdString();
        EXPECT_EQ(lwDirectory->text(0), kHiddenFolderNotice);
        EXPECT_TRUE(lwDirectory->listFont().bold());
        EXPECT_TRUE(lwDirectory->listFont().italic());
        EXPECT_EQ(lwDirectory->view(), 1);
        // pathRefused turns the path box text red.
        EXPECT_EQ(txtPath->palette().color(QPalette::Text), QColor(255, 0, 0));
        EXPECT_TRUE(files.lstFiles[0].isEmpty());
        EXPECT_TRUE(files.listedDirectory.isEmpty());
    }
    EXPECT_EQ(txtPath->count(), 0) << "the notice leaves the history alone";
    // It wraps at the list's edge: read whole, without scrolling sideways.
    lwDirectory->resize(300, 200);
    lwDirectory->show();
    QCoreApplication::processEvents();
    QListView* view = lwDirectory->iconView();
    const QRect row = view->visualRect(view->model()->index(0, 0));
    EXPECT_LE(row.right(), view->viewport()->width());
    EXPECT_GT(row.height(), view->fontMetrics().height()) << "on more than one line";
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
}

TEST_F(FileListTest, WithTheNoticeSwitchedOffSystemFoldersReadNormally)
{
    writeFile("win/system.ini");
    writeFile("data/keep.txt");
    getSystemFolders(files.systemFolders);
    // Points the table's windows entry at a test folder, canonical and with a trailing "/", so the
    // notice can be shown without touching real system folders.
    files.systemFolders.windows = QFileInfo(work() + "/win").canonicalFilePath() + "/";
    read(dir("win"));
    EXPECT_EQ(lwDirectory->text(0), kHiddenFolderNotice);
    read(dir("data"));
    EXPECT_EQ(relative(files.lstFiles[0]), QStringList{"data/keep.txt"}) << "a folder beside it reads normally";
    // With the notice switched off, the same folder is read.
    options.hideSystemFolders = 0;
    read(dir("win"));
    EXPECT_EQ(relative(files.lstFiles[0]), QStringList{"win/system.ini"});
    EXPECT_EQ(files.listedDirectory, dir("win"));
    EXPECT_FALSE(lwDirectory->listFont().bold());
}

TEST_F(FileListTest, AnEmptyPathBoxAsksForADirectory)
{
    writeFile("a.txt");
    read(dir());
    const int gateBefore = gateRuns;
    // An empty path box shows a prompt row instead of reading; the previously listed directory is
    // kept, and the gate runs once.
    read(QString());
    ASSERT_EQ(lwDirectory->count(), 1);
    EXPECT_EQ(lwDirectory->text(0), "Please choose a working directory...");
    EXPECT_FALSE(lwDirectory->isSelected(0));
    EXPECT_TRUE(lwDirectory->listFont().bold());
    EXPECT_TRUE(lwDirectory->listFont().italic());
    EXPECT_TRUE(files.lstFiles[0].isEmpty());
    EXPECT_EQ(files.listedDirectory, dir()) << "kept";
    EXPECT_EQ(gateRuns, gateBefore + 1);
}

TEST_F(FileListTest, NothingHappensBeforeTheFirstActivation)
{
    writeFile("a.txt");
    // With 0, neither the read nor the view update does anything, and the preview fields keep
    // their values.
    mainWindowReady = 0;
    preview.previewRequested = -1;
    preview.previewToken = 7;
    readAndShow(dir());
    EXPECT_TRUE(files.lstFiles[0].isEmpty());
    EXPECT_EQ(preview.previewRequested, -1);
    EXPECT_EQ(preview.previewToken, 7);
    EXPECT_EQ(lwDirectory->count(), 0);
}

TEST_F(FileListTest, TheReadDropsAPendingPreview)
{
    // A finished read drops a pending preview: previewRequested goes to 0 and previewToken to -1.
    preview.previewRequested = -1;
    preview.previewToken = 7;
    read(dir());
    EXPECT_EQ(preview.previewRequested, 0);
    EXPECT_EQ(preview.previewToken, -1);
}

TEST_F(FileListTest, HistoryKeepsEachPathOnceMostRecentFirst)
{
    for (const char* d : {"a", "b", "c", "A"})
        makeDir(d);
    // "a" is read twice; the second read moves it to the front instead of adding it again.
    for (const char* d : {"a", "b", "c", "a"})
        read(dir(d));
    QStringList items;
    // chopped(1) drops the trailing "/" before the path is made relative.
    for (int i = 0; i < txtPath->count(); ++i)
        items << relative({txtPath->itemText(i).chopped(1)});
    EXPECT_EQ(items, (QStringList{"a", "c", "b"}));
    EXPECT_EQ(txtPath->currentText(), dir("a"));
    // "A" becomes its own entry, and reading it again does not add a fifth.
    read(dir("A"));
    EXPECT_EQ(txtPath->count(), 4) << "another letter case is another path";
    read(dir("A"));
    EXPECT_EQ(txtPath->count(), 4);
}

TEST_F(FileListTest, AFailureAsksWhetherToGoOn)
{
    // A link that points at itself cannot be opened, whoever runs the test.
    ASSERT_EQ(::symlink("loop", QFile::encodeName(work() + "/loop").constData()), 0);
    // No stops the read, and the panel and listedDirectory show the failure.
    ui.answers = {QMessageBox::No};
    read(dir("loop"));
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(ui.asked[0].text,
              "An error occured when reading the directory structure! Do you want to try to continue?");
    EXPECT_EQ(panel("selected"), "Error reading directory structure!");
    EXPECT_TRUE(files.listedDirectory.isEmpty());

    // Yes goes on: the files and the directories of that folder are each given up once.
    ui.asked.clear();
    // Two Yes answers are queued because the failing folder asks once for its files and once for
    // its directories.
    ui.answers = {QMessageBox::Yes, QMessageBox::Yes};
    read(dir("loop"));
    EXPECT_EQ(ui.asked.size(), 2u);
    EXPECT_EQ(files.listedDirectory, dir("loop"));
}

TEST_F(FileListTest, ANameThatIsNotUtf8IsListedButNeverRenamed)
{
    // The byte 0xff never occurs in UTF-8, so this name cannot be decoded.
    const QByteArray bad = QFile::encodeName(work()) + "/bad\xff.txt";
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    ::close(fd);
    writeFile("good.txt");
    options.showAllColumns = 1;
    readAndShow(dir());
    ASSERT_EQ(files.lstFiles[0].size(), 2);
    const QString listed = files.lstFiles[0][0];
    // The decoded path carries a replacement character, while the exact bytes are kept beside the
    // list at index 0.
    EXPECT_TRUE(listed.contains(QChar(QChar::ReplacementCharacter)));
    ASSERT_TRUE(undecodableAt(files.listed, false, 0));
    EXPECT_EQ(*undecodableAt(files.listed, false, 0), bad);
    EXPECT_FALSE(undecodableAt(files.listed, false, 1));
    const QStringList errors = readLines(logs->errorFile());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("not valid UTF-8")) << errors[0].toStdString();
    ASSERT_EQ(lwDirectory->count(), 2);
    // The size cell shows 5 bytes because the entry was queried through its raw bytes, not its
    // decoded name.
    EXPECT_EQ(lwDirectory->subItem(0, 3), "5 bytes") << "queried by its bytes on disk";
    EXPECT_EQ(lwDirectory->row(0).native, bad) << "its row carries them";
    EXPECT_TRUE(lwDirectory->row(1).native.isEmpty());
    ::unlink(bad.constData()); // the clean-up works on decoded names
}

// A folder below the working folder is listed only where it is the very
// directory its folder listed: one put in its place before its own listing (a
// link swapped in, another folder moved there) is not read, and the error
// line says why. Every entry listed records the folder it was listed in.
TEST_F(FileListTest, AFolderPutInPlaceOfASubfolderIsNotListed)
{
    const QString spare = root() + "/spare", outside = root() + "/outside";
    QDir().mkpath(outside);
    writeFileBytes(outside + "/x.txt", "x");
    chkSub->setValue(1);
    // Runs once with a link put in place of sub and once with a real folder.
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "a folder");
        // Each round starts from a fresh tree and no spare.
        QDir(work()).removeRecursively();
        QFile::remove(spare);
        QDir(spare).removeRecursively();
        writeFile("a.txt");
        writeFile("sub/b.txt");
        if (link)
            ASSERT_TRUE(QFile::link(outside, spare));
        else
            writeFileBytes(spare + "/y.txt", "y");
        // The working folder's entries are looked at once it is listed, before its subfolder is.
        bool swapped = false;
        // The hook runs each time the read checks for escape; the first check comes after the
        // working folder is listed and before sub is, so the swap lands between the two.
        ui.onEscapeRead = [&] {
            if (!std::exchange(swapped, true)) {
                // RENAME_EXCHANGE swaps the two names atomically, so sub now names what was spare,
                // and spare holds the old sub.
                ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(work() + "/sub").constData(), AT_FDCWD,
                                      QFile::encodeName(spare).constData(), RENAME_EXCHANGE),
                          0);
            }
        };
        const qsizetype errorsBefore = readLines(logs->errorFile()).size();
        ui.answers = {QMessageBox::Yes, QMessageBox::Yes};
        read(dir());
        ui.onEscapeRead = nullptr;
        ASSERT_TRUE(swapped);
        EXPECT_EQ(relative(files.lstFiles[0]), QStringList{"a.txt"});
        EXPECT_EQ(relative(files.lstDirs[0]), QStringList{"sub"});
        // section(") ", 1) drops the log line's leading part up to its first ") ".
        EXPECT_EQ(readLines(logs->errorFile()).mid(errorsBefore).join("\n").section(") ", 1),
                  "Error 75 (Path/File access error) readDirectory: this folder could not be read (another folder "
                  "took its place after the folder above it was read), its entries are not listed: " +
                      work() + "/sub");
        // Both the first file and the first directory record the working folder's id as the folder
        // they were listed in.
        const platform::FileId top = platform::entryInfo(work())->id;
        EXPECT_EQ(listedFolderAt(files.listed, false, 0), top);
        EXPECT_EQ(listedFolderAt(files.listed, true, 0), top);
    }
}

// As root the working folder is reached through no link another user may
// change, its own name included: such a link is not followed and the error
// line names it. Root's own links in root's folders are followed.
TEST_F(FileListTest, AsRootTheWorkingFolderIsReachedThroughNoLinkOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a run as root keeps away from other users' links";
    writeFile("a.txt");
    constexpr uid_t nobody = 65534;
    const QString users = root() + "/users";
    QDir().mkpath(users);
    // A folder owned by another user, for the third case.
    ASSERT_EQ(::chown(QFile::encodeName(users).constData(), nobody, nobody), 0);
    struct Case {
        const char* what;
        QString link;
        uid_t owner;
        QString why; // empty: followed
    };
    const Case cases[] = {
        {"root's link in root's folder", root() + "/mine", 0, ""},
        {"another user's link", root() + "/theirs", nobody, " is a symbolic link owned by user 65534"},
        {"root's link in another user's folder", users + "/linked", 0,
         " is a symbolic link in a folder another user may change"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::link(work(), c.link));
        // lchown changes the link's own owner, not its target's.
        ASSERT_EQ(::lchown(QFile::encodeName(c.link).constData(), c.owner, c.owner), 0);
        const qsizetype errorsBefore = readLines(logs->errorFile()).size();
        // Failing cases queue two Yes answers so the read goes on past its prompts.
        ui.answers = c.why.isEmpty() ? std::deque<QMessageBox::StandardButton>{}
                                     : std::deque{QMessageBox::Yes, QMessageBox::Yes};
        read(c.link + "/");
        const QStringList errors = readLines(logs->errorFile()).mid(errorsBefore);
        if (c.why.isEmpty()) {
            EXPECT_EQ(files.lstFiles[0], QStringList{c.link + "/a.txt"});
            EXPECT_EQ(errors, QStringList());
            continue;
        }
        EXPECT_EQ(files.lstFiles[0], QStringList());
        ASSERT_EQ(errors.size(), 1);
        // The log line names the link and says why it was not followed.
        EXPECT_EQ(errors[0].section(") ", 1),
                  "Error 70 (Permission denied) readDirectory: this folder could not be read (Permission denied: " +
                      c.link + c.why + "; a run as root does not follow it), its entries are not listed: " + c.link);
    }
}

TEST_F(FileListTest, AReadInFreeSelectModeLeavesTheCollectionAlone)
{
    writeFile("a.txt");
    fileMode = 1;
    // A read in file mode 1 fills only lstFiles[0]; the collection in lstFiles[1] must come
    // through untouched.
    files.lstFiles[1] = QStringList{"/elsewhere/x.txt"};
    readAndShow(dir());
    EXPECT_EQ(files.lstFiles[1], QStringList{"/elsewhere/x.txt"});
    EXPECT_EQ(relative(files.lstFiles[0]), QStringList{"a.txt"});
    EXPECT_EQ(rowNames(), QStringList{"a.txt"});
}

TEST_F(FileListTest, SystemFolderTableAndProtection)
{
    SystemFolders f;
    getSystemFolders(f);
    // getSystemFolders maps system, windows and root to these folders.
    EXPECT_EQ(f.system, "/usr/");
    EXPECT_EQ(f.windows, "/etc/");
    EXPECT_EQ(f.root, "/");
    EXPECT_TRUE(f.programFiles.endsWith('/'));
    struct Case {
        const char* path;
        bool hidden;
    };
    // Paths are judged after "/../" is resolved ("/usr/../tmp/" is open, "/tmp/../boot/"
    // protected) and matched by whole components ("/usrx/", "/bootx/" and "/library/" are open);
    // the trailing "/" is optional, and an empty path is not protected.
    const Case cases[] = {
        {"/usr/", true},
        {"/usr", true},
        {"/usr/share/doc/", true},
        {"/etc/", true},
        {"/opt/", true},
        {"/opt/x/y/", true},
        {"/", true},
        {"/tmp/", false},
        {"/usrx/", false},
        {"", false},
        {"/usr/../tmp/", false},
        {"/boot/", true},
        {"/boot/grub/", true},
        {"/boot", true},
        {"/bootx/", false},
        {"/bin/", true},
        {"/sbin/", true},
        {"/lib/", true},
        {"/lib32/", true},
        {"/lib64/", true},
        {"/libx32/x/", true},
        {"/dev/", true},
        {"/dev/shm/", true},
        {"/proc/", true},
        {"/proc/self/", true},
        {"/sys/", true},
        {"/run/", true},
        {"/var/", false},
        {"/var/tmp/", false},
        {"/var/www/", false},
        {"/tmp/../boot/", true},
        {"/library/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isProtectedFolder(QString::fromLatin1(c.path), f), c.hidden) << c.path;
    // A link into a protected folder is caught by its target, one to /var is not.
    ASSERT_EQ(::symlink("/boot", QFile::encodeName(work() + "/boot-link").constData()), 0);
    ASSERT_EQ(::symlink("/sys/kernel", QFile::encodeName(work() + "/kernel-link").constData()), 0);
    ASSERT_EQ(::symlink("/var/tmp", QFile::encodeName(work() + "/vartmp-link").constData()), 0);
    EXPECT_TRUE(isProtectedFolder(dir("boot-link"), f));
    EXPECT_TRUE(isProtectedFolder(dir("kernel-link"), f));
    EXPECT_FALSE(isProtectedFolder(dir("vartmp-link"), f));
    EXPECT_FALSE(isProtectedFolder(dir(), f)) << "a temporary folder stays open";
}

TEST_F(FileListTest, ALargeDirectoryGivesEveryEntryItsOwnDetails)
{
    // Enough entries for the queries to be shared out; each entry's size is its
    // number, every seventh is write protected and every eleventh a directory.
    const int n = 9001;
    // processWriteProtected is set so that the 0444 files are listed too.
    options.processWriteProtected = 1;
    for (int i = 0; i < n; ++i) {
        const QString path = work() + QStringLiteral("/e%1").arg(i, 5, 10, QLatin1Char('0'));
        const QByteArray p = QFile::encodeName(path);
        // Every eleventh number, 0, 11, …, 8998, is a directory.
        if (i % 11 == 0) {
            ASSERT_EQ(::mkdir(p.constData(), 0755), 0);
            continue;
        }
        const int fd = ::open(p.constData(), O_CREAT | O_WRONLY, i % 7 == 0 ? 0444 : 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(i)), 0);
        ::close(fd);
    }
    read(dir());
    ASSERT_TRUE(files.readDetails);
    const ReadDetails& d = *files.readDetails;
    // For n = 9001 that gives (9001 + 10) / 11 = 819 directories and 8182 files.
    ASSERT_EQ(files.lstFiles[0].size(), n - (n + 10) / 11);
    ASSERT_EQ(files.lstDirs[0].size(), (n + 10) / 11);
    ASSERT_EQ(d.fileDetails.size(), size_t(files.lstFiles[0].size()));
    int wrong = 0;
    for (qsizetype k = 0; k < files.lstFiles[0].size(); ++k) {
        // A name such as "e00042" gives back i = 42, from which its size and read-only expectation
        // follow.
        const int i = QFileInfo(files.lstFiles[0][k]).fileName().mid(1).toInt();
        const ReadEntryDetails& e = d.fileDetails[size_t(k)];
        // Counts any entry whose size, read-only bit or directory bit differs from what its number
        // set up.
        wrong += e.size != i || bool(e.attributes & platform::attr::ReadOnly) != (i % 7 == 0) ||
                 (e.attributes & platform::attr::Directory) != 0;
    }
    for (qsizetype k = 0; k < files.lstDirs[0].size(); ++k)
        wrong += (d.dirDetails[size_t(k)].attributes & platform::attr::Directory) == 0;
    EXPECT_EQ(wrong, 0);
}
