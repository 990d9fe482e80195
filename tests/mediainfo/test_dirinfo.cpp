/*
 * Checks getDirInfo and getDirInfoAt, which fill a DirInfo with the files, directories and bytes
 * at a folder's top level and in its whole tree. Each test builds a tree under the TempEnv work
 * folder, calls the function and compares the record's fields. The optional arguments are an error
 * sink from Logs and a callback called during the walk, used to count calls or to change the tree
 * mid-walk. A record already filled for a path is answered from, so a new walk needs a fresh
 * DirInfo.
 */
#include "engine/logs.h"
#include "mediainfo/dirinfo.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

class DirStats : public TempEnv {};

// Hidden files count: the top holds a, b and .hidden, 10 + 20 + 30 = 60 bytes; sub adds two files
// of 5 bytes, giving 5 files and 70 bytes in the tree.
TEST_F(DirStats, CountsTopAndTree)
{
    writeFile("d/a", QByteArray(10, 'a'));
    writeFile("d/b", QByteArray(20, 'b'));
    writeFile("d/.hidden", QByteArray(30, 'c'));
    writeFile("d/sub/x", QByteArray(5, 'x'));
    writeFile("d/sub/y", QByteArray(5, 'y'));
    DirInfo info;
    ASSERT_TRUE(getDirInfo(work() + "/d", info));
    EXPECT_EQ(info.path, work() + "/d");
    EXPECT_EQ(info.topFiles, 3);
    EXPECT_EQ(info.topDirs, 1);
    EXPECT_EQ(info.topBytes, 60);
    EXPECT_EQ(info.treeFiles, 5);
    EXPECT_EQ(info.treeDirs, 1);
    EXPECT_EQ(info.treeBytes, 70);
}

TEST_F(DirStats, EmptyDeepAndReadOnly)
{
    makeDir("empty");
    DirInfo empty;
    ASSERT_TRUE(getDirInfo(work() + "/empty", empty));
    EXPECT_EQ(empty.treeFiles + empty.treeDirs + empty.topFiles + empty.topDirs, 0);

    writeFile("deep/l1/l2/l3/f", "1");
    writeFile("deep/l1/other/g", "22");
    // l1 loses its write permission but keeps read and execute, which is enough for the walk to
    // list it and go below it.
    ASSERT_TRUE(QFile::setPermissions(work() + "/deep/l1", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    DirInfo deep;
    ASSERT_TRUE(getDirInfo(work() + "/deep", deep));
    EXPECT_EQ(deep.topDirs, 1);
    EXPECT_EQ(deep.treeDirs, 4); // l1, l2, l3, other; never the directory itself
    EXPECT_EQ(deep.treeFiles, 2);
    // Files f and g hold 1 and 2 bytes.
    EXPECT_EQ(deep.treeBytes, 3);
}

// A plain file, a missing path and an empty path each give false, clear the path and reset
// topFiles from 9 to 0, and write no error line.
TEST_F(DirStats, FilesAndMissingPathsGiveFalseWithoutLogLine)
{
    Logs logs(programFolder());
    const QString file = writeFile("plain.txt", "x");
    for (const QString& path : {file, work() + "/missing", QString()}) {
        DirInfo info;
        info.topFiles = 9;
        EXPECT_FALSE(getDirInfo(path, info, logs.errorSink())) << path.toStdString();
        EXPECT_TRUE(info.path.isEmpty());
        EXPECT_EQ(info.topFiles, 0);
    }
    EXPECT_EQ(logs.errorLogged, 0);
}

// The file added after the first call is not counted: the same record for the same path is
// answered without a new walk.
TEST_F(DirStats, SecondCallAnswersFromTheRecord)
{
    writeFile("c/one", "1");
    DirInfo info;
    ASSERT_TRUE(getDirInfo(work() + "/c", info));
    writeFile("c/two", "2");
    EXPECT_TRUE(getDirInfo(work() + "/c", info));
    EXPECT_EQ(info.topFiles, 1);
}

// Links are counted as files and never followed. A link's size is the length of its target, so
// treeBytes is 4 for f, the length of back's absolute target and 5 for "inner". Walk steps: four
// entries in loop and four in inner, plus one per directory.
TEST_F(DirStats, SymlinkLoopsAreCountedNotEntered)
{
    writeFile("loop/inner/f", "abcd");
    ASSERT_TRUE(QFile::link(work() + "/loop", work() + "/loop/inner/back"));
    ASSERT_TRUE(QFile::link("inner", work() + "/loop/again"));
    int yields = 0;
    DirInfo info;
    ASSERT_TRUE(getDirInfo(work() + "/loop", info, {}, [&] { ++yields; }));
    EXPECT_EQ(info.treeDirs, 1); // inner only
    EXPECT_EQ(info.topDirs, 1);
    EXPECT_EQ(info.topFiles, 1);  // the link "again", an entry of its own
    EXPECT_EQ(info.treeFiles, 3); // f, back, again
    EXPECT_EQ(info.treeBytes, 4 + QFile::encodeName(work() + "/loop").size() + 5);
    EXPECT_EQ(yields, 8 + 2); // one per entry ("." and ".." too) and one per directory
}

TEST_F(DirStats, LinkToADirectoryIsNoDirectory)
{
    makeDir("real");
    ASSERT_TRUE(QFile::link(work() + "/real", work() + "/alias"));
    DirInfo info;
    EXPECT_FALSE(getDirInfo(work() + "/alias", info));
}

// The callback removes t/gone during the walk, so listing it fails. The record is marked failed
// and the next call on it returns false at once, even after gone is back; only a fresh record
// walks again.
TEST_F(DirStats, FailedWalkIsLoggedOnceAndNeverValid)
{
    Logs logs(programFolder());
    writeFile("t/a", "a");
    makeDir("t/gone");
    // The subdirectory vanishes after it was counted and before it is listed.
    const auto removeGone = [&] { QDir(work() + "/t/gone").removeRecursively(); };
    DirInfo info;
    EXPECT_FALSE(getDirInfo(work() + "/t", info, logs.errorSink(), removeGone));
    EXPECT_TRUE(info.failed);
    makeDir("t/gone");
    EXPECT_FALSE(getDirInfo(work() + "/t", info, logs.errorSink())); // no second walk, no second line
    const QStringList lines = readLines(logs.errorFile());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("Error 53 (File not found) getDirInfo: DIR=" + work() + "/t"))
        << lines[0].toStdString();
    DirInfo fresh;
    EXPECT_TRUE(getDirInfo(work() + "/t", fresh, logs.errorSink()));
}

// The walk stays in the tree it was given: a level swapped for a link to
// another tree once the walk began is not entered, here or in a held folder.
TEST_F(DirStats, ALevelSwappedForALinkDuringTheWalkIsNotEntered)
{
    // The first callback moves t to was and puts a link named t to other in its place. Both ways
    // of calling must still count the first tree only: deep/a and the two levels sub and deep, not
    // the 51 files under other.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "in a held folder" : "by its path");
        QDir(work()).removeRecursively();
        writeFile("t/sub/deep/a", "a");
        writeFile("other/sub/deep/a", "a");
        for (int i = 0; i < 50; ++i)
            writeFile("other/sub/deep/x" + QString::number(i), "x");
        bool swapped = false;
        const auto swap = [&] {
            if (swapped)
                return;
            swapped = true;
            ASSERT_EQ(
                ::rename(QFile::encodeName(work() + "/t").constData(), QFile::encodeName(work() + "/was").constData()),
                0);
            ASSERT_TRUE(QFile::link(work() + "/other", work() + "/t"));
        };
        const int folder = ::open(QFile::encodeName(work()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        DirInfo info;
        const bool counted =
            held ? getDirInfoAt(folder, work() + "/t", info, {}, swap) : getDirInfo(work() + "/t", info, {}, swap);
        ::close(folder);
        ASSERT_TRUE(swapped);
        ASSERT_TRUE(counted);
        EXPECT_EQ(info.treeFiles, 1);
        EXPECT_EQ(info.treeDirs, 2);
    }
}
