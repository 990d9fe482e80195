#include "platform/settingsfile/settingsstore.h"
#include "platform/settingsfile/stalelock.h"
#include "platform/system/quitsignals.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <sys/fanotify.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

using platform::SettingsStore;

class SettingsStoreTest : public TempEnv {};

TEST_F(SettingsStoreTest, WriteReadDeleteKeepsOtherSections)
{
    {
        SettingsStore other(QStringLiteral("Other Program"));
        other.setValue("keep", "1");
    }
    SettingsStore store;
    EXPECT_EQ(store.value("missing", "dflt"), "dflt");
    store.setValue("txtFind", "a, b");
    store.setValue("hideLogo", "False");
    ASSERT_TRUE(store.sync());
    EXPECT_TRUE(store.fileName().startsWith(root() + "/config/Taborin/Taborin.ini"));
    {
        SettingsStore again;
        EXPECT_EQ(again.value("txtFind"), "a, b");
        EXPECT_EQ(again.value("hideLogo"), "False");
        EXPECT_EQ(again.keys().size(), 2);
        again.deleteSection();
    }
    SettingsStore after;
    EXPECT_TRUE(after.keys().isEmpty());
    EXPECT_EQ(SettingsStore(QStringLiteral("Other Program")).value("keep"), "1");
}

TEST_F(SettingsStoreTest, ReadingNeverCreatesTheFile)
{
    {
        SettingsStore store;
        EXPECT_EQ(store.value("x", "d"), "d");
        store.deleteSection();
    }
    EXPECT_FALSE(QFile::exists(root() + "/config/Taborin/Taborin.ini"));
}

// A store that is no regular file, also behind a link, is never opened (a FIFO
// would block) and never written: it reads as empty and keeps its place.
TEST_F(SettingsStoreTest, AStoreThatCannotBeReadIsNeverOpenedNorWritten)
{
    const QString file = SettingsStore().fileName();
    const QByteArray native = QFile::encodeName(file);
    const QByteArray fifo = QFile::encodeName(root() + "/fifo");
    const QByteArray folder = QFile::encodeName(root() + "/folder");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(root() + "/folder"));
    QDir().mkpath(QFileInfo(file).path());
    const struct {
        const char* name;
        std::function<void()> make;
        mode_t type; // of the store's own place, seen with lstat
    } cases[] = {
        {"fifo", [&] { ::mkfifo(native.constData(), 0600); }, S_IFIFO},
        {"link to a fifo", [&] { ::symlink(fifo.constData(), native.constData()); }, S_IFLNK},
        {"link to a directory", [&] { ::symlink(folder.constData(), native.constData()); }, S_IFLNK},
        {"link to itself", [&] { ::symlink(native.constData(), native.constData()); }, S_IFLNK},
        {"directory", [&] { ::mkdir(native.constData(), 0700); }, S_IFDIR},
    };
    for (const auto& c : cases) {
        c.make();
        {
            SettingsStore store;
            EXPECT_NE(store.readError(), 0) << c.name;
            EXPECT_EQ(store.value("txtFind", "dflt"), "dflt") << c.name;
            EXPECT_TRUE(store.keys().isEmpty()) << c.name;
            store.setValue("txtFind", "x");
            store.deleteSection();
            EXPECT_FALSE(store.sync()) << c.name;
        }
        struct stat st {};
        ASSERT_EQ(::lstat(native.constData(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.name;
        EXPECT_TRUE(QDir(root() + "/folder").isEmpty()) << c.name;
        if (S_ISDIR(st.st_mode))
            ::rmdir(native.constData());
        else
            ::unlink(native.constData());
    }

    // A link to a regular file (a dotfile set up by the user) is read and
    // written through, and stays a link.
    const QString target = root() + "/dotfiles/Taborin.ini";
    QDir().mkpath(root() + "/dotfiles");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Vexor%20Renamer]\ntxtFind=kept\n");
    }
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), native.constData()), 0);
    {
        SettingsStore store;
        EXPECT_EQ(store.readError(), 0);
        EXPECT_EQ(store.value("txtFind"), "kept");
        store.setValue("txtReplace", "new");
        EXPECT_TRUE(store.sync());
    }
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_EQ(SettingsStore().value("txtReplace"), "new");
}

namespace {

// A store file as a user and another program of the same maker left it: a
// comment, another program's section with a Latin-1 value and its own spacing,
// ours, and a third section after it.
const QByteArray sharedFile = "; Taborin settings, kept in my dotfiles\n"
                              "[Other%20Program]\n"
                              "name=Gr\xfc\xdf"
                              "e\n"
                              "  odd = spacing  \n"
                              "\n"
                              "[Vexor%20Renamer]\n"
                              "; my comment\n"
                              "Main_Top=120\n"
                              "txtFind=\"a, b\"\n"
                              "\n"
                              "[Third]\n"
                              "z=1\n";

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST_F(SettingsStoreTest, WritingBackWhatWasReadLeavesTheFileAlone)
{
    const QString file = SettingsStore().fileName();
    writeFileBytes(file, sharedFile);
    const ino_t inode = inodeOf(file);
    {
        SettingsStore store;
        EXPECT_EQ(store.keys(), QStringList({"Main_Top", "txtFind"}));
        EXPECT_EQ(store.value("txtFind"), "a, b");
        // Every value set again as it was, also after the section was emptied.
        store.deleteSection();
        store.setValue("Main_Top", "120");
        store.setValue("txtFind", "a, b");
        EXPECT_TRUE(store.sync());
    }
    EXPECT_EQ(fileBytes(file), sharedFile);
    EXPECT_EQ(inodeOf(file), inode) << "the file was replaced";
}

TEST_F(SettingsStoreTest, AChangeRewritesOnlyItsOwnSection)
{
    const QString file = SettingsStore().fileName();
    writeFileBytes(file, sharedFile);
    {
        SettingsStore store;
        store.setValue("txtFind", "x;y");
        store.setValue("chkSub", "1");
        EXPECT_TRUE(store.sync());
    }
    // The comment stays; a new key follows the section's last line.
    const QByteArray head = sharedFile.left(sharedFile.indexOf("[Vexor"));
    EXPECT_EQ(fileBytes(file),
              head + "[Vexor%20Renamer]\n; my comment\nMain_Top=120\ntxtFind=\"x;y\"\nchkSub=1\n\n[Third]\nz=1\n");
    EXPECT_EQ(SettingsStore().value("txtFind"), "x;y");
    EXPECT_EQ(SettingsStore(QStringLiteral("Third")).value("z"), "1");

    {
        SettingsStore store;
        store.deleteSection();
    }
    EXPECT_EQ(fileBytes(file), head + "[Third]\nz=1\n");
}

// Another program of the same maker writes the file while we run: its change
// stays, since only our section is taken from us.
TEST_F(SettingsStoreTest, AnotherProgramsWriteWhileTheStoreIsOpenIsKept)
{
    const QString file = SettingsStore().fileName();
    writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=a\n");
    SettingsStore store;
    writeFileBytes(file, "[Other]\nnew=1\n[Vexor%20Renamer]\ntxtFind=a\n");
    store.setValue("txtFind", "b");
    EXPECT_TRUE(store.sync());
    EXPECT_EQ(fileBytes(file), "[Other]\nnew=1\n[Vexor%20Renamer]\ntxtFind=b\n");
}

namespace {

QMap<QString, QString> sectionOf(const SettingsStore& store)
{
    QMap<QString, QString> values;
    for (const QString& key : store.keys())
        values.insert(key, store.value(key));
    return values;
}

} // namespace

// Programs that have the store open at once: a write keeps, key by key, what
// another wrote since this store read the file, unless this store changed
// that key too; the next write merges only what changed since the last. A
// merge rule sees the three versions and has the last word.
TEST_F(SettingsStoreTest, AWriteKeepsWhatAnotherWroteSinceTheRead)
{
    {
        SettingsStore first;
        for (const char* key : {"a", "b", "c", "d", "n"})
            first.setValue(key, "1");
    }
    SettingsStore mine;
    {
        SettingsStore other;
        other.setValue("a", "other");
        other.setValue("c", "other");
        other.remove("d");
        other.setValue("e", "other");
        other.setValue("n", "5");
    }
    mine.setValue("b", "mine");
    mine.setValue("c", "mine");
    mine.setValue("n", "3"); // two more than read
    mine.setMergeRule([](const SettingsStore::Versions& v, QMap<QString, QString>& merged) {
        merged.insert(
            "n", QString::number(v.file.value("n").toInt() + v.ours.value("n").toInt() - v.read.value("n").toInt()));
    });
    ASSERT_TRUE(mine.sync());
    const QMap<QString, QString> afterFirst{{"a", "other"}, {"b", "mine"}, {"c", "mine"}, {"e", "other"}, {"n", "7"}};
    EXPECT_EQ(sectionOf(SettingsStore()), afterFirst);

    {
        SettingsStore other;
        other.setValue("b", "again");
        other.setValue("n", "10");
    }
    mine.setValue("a", "mine");
    mine.setValue("n", "4");
    ASSERT_TRUE(mine.sync());
    const QMap<QString, QString> afterSecond{{"a", "mine"}, {"b", "again"}, {"c", "mine"}, {"e", "other"}, {"n", "11"}};
    EXPECT_EQ(sectionOf(SettingsStore()), afterSecond);
}

// A removal of the section (purgix) takes also the keys another program added
// meanwhile; a key written back as it was read keeps what the file holds now.
TEST_F(SettingsStoreTest, ARemovedSectionStaysRemovedWhateverWasWrittenMeanwhile)
{
    {
        SettingsStore first;
        first.setValue("kept", "1");
        first.setValue("gone", "1");
    }
    SettingsStore purge;
    {
        SettingsStore other;
        other.setValue("kept", "2");
        other.setValue("added", "1");
    }
    const QString kept = purge.value("kept");
    purge.deleteSection();
    purge.setValue("kept", kept);
    ASSERT_TRUE(purge.sync());
    EXPECT_EQ(sectionOf(SettingsStore()), (QMap<QString, QString>{{"kept", "2"}}));
}

// A value written in an 8-bit encoding by hand reads as Windows-1252, and a
// write of the section gives it back in UTF-8; the other sections' bytes stay.
TEST_F(SettingsStoreTest, AnEightBitValueReadsAsWindows1252AndIsWrittenBackAsUtf8)
{
    const QString file = SettingsStore().fileName();
    writeFileBytes(file, "[Other]\nname=Gr\xfc\xdf"
                         "e\n[Vexor%20Renamer]\ntxtReplace=caf\xe9\n");
    {
        SettingsStore store;
        EXPECT_EQ(store.value("txtReplace"), QString::fromUtf8("café"));
        EXPECT_TRUE(store.sync()); // nothing changed: nothing written
    }
    EXPECT_EQ(fileBytes(file), "[Other]\nname=Gr\xfc\xdf"
                               "e\n[Vexor%20Renamer]\ntxtReplace=caf\xe9\n");
    {
        SettingsStore store;
        store.setValue("txtFind", "x");
    }
    EXPECT_EQ(fileBytes(file), "[Other]\nname=Gr\xfc\xdf"
                               "e\n[Vexor%20Renamer]\ntxtReplace=caf\xc3\xa9\ntxtFind=x\n");
}

// QSettings keeps the file it read and reads it again only when its size or
// time changed: writes of one length in a row must each be read back. A file
// system in memory, where a write takes no time, shows a miss at once.
TEST_F(SettingsStoreTest, WritesInQuickSuccessionAreEachReadBack)
{
    QTemporaryDir memory(QStringLiteral("/dev/shm/vexorren-test-XXXXXX"));
    if (memory.isValid()) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(memory.path()));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, memory.path());
    }
    for (int i = 0; i < 30; ++i) {
        {
            SettingsStore s;
            s.setValue("n", QString::number(i % 10));
        }
        ASSERT_EQ(SettingsStore().value("n"), QString::number(i % 10)) << i;
    }
}

// Reading the store needs no writable folder: a temporary folder that cannot
// be used (a file in its place, as root could still write anywhere else)
// neither makes the store unreadable nor leaves anything behind.
TEST_F(SettingsStoreTest, ReadingNeedsNoTemporaryFolder)
{
    {
        SettingsStore s;
        s.setValue("txtFind", "abc");
        s.setValue("totNumberOfFilesRenamedNew", "3");
    }
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(writeFile("not-a-folder")));
    SettingsStore store;
    EXPECT_EQ(store.readError(), 0);
    EXPECT_EQ(store.value("txtFind"), "abc");
    store.setValue("txtFind", "def");
    EXPECT_TRUE(store.sync());
    EXPECT_EQ(SettingsStore().value("txtFind"), "def");
    EXPECT_EQ(SettingsStore().value("totNumberOfFilesRenamedNew"), "3");
    qputenv("TMPDIR", saved);
    if (saved.isNull())
        qunsetenv("TMPDIR");
}

TEST_F(SettingsStoreTest, AFileTooLargeForASettingsFileIsNeverRead)
{
    const QString file = SettingsStore().fileName();
    writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=a\n");
    ASSERT_TRUE(QFile::resize(file, 64 * 1024 * 1024));
    SettingsStore store;
    EXPECT_EQ(store.readError(), EFBIG);
    EXPECT_EQ(store.value("txtFind", "dflt"), "dflt");
    store.setValue("txtFind", "b");
    EXPECT_FALSE(store.sync());
    EXPECT_EQ(QFileInfo(file).size(), 64 * 1024 * 1024);
}

// Writes that cannot be done, also as root: the store says so with the
// failure's number, the file stays as it was, and no temporary file is left.
TEST_F(SettingsStoreTest, AWriteThatFailsIsReportedAndChangesNothing)
{
    const QString file = SettingsStore().fileName();
    const QString folder = QFileInfo(file).path();
    const QByteArray native = QFile::encodeName(file);
    // Larger than the size limit below, so the limit cuts the write.
    const QByteArray big = "[Other]\nbig=" + QByteArray(64 * 1024, 'x') + "\n[Vexor%20Renamer]\ntxtFind=a\n";
    const struct {
        const char* name;
        std::function<void()> meanwhile; // after the store was read
        int number;
        bool fileStays;
    } cases[] = {
        {"the settings folder is a file",
         [&] {
             QDir(folder).removeRecursively();
             writeFileBytes(folder, "not a folder");
         },
         platform::failures::PathNotFound, false},
        {"a link into a folder that is gone",
         [&] {
             QFile::remove(file);
             ASSERT_EQ(::symlink(QFile::encodeName(root() + "/gone/Taborin.ini").constData(), native.constData()), 0);
         },
         platform::failures::FileNotFound, false},
        {"a FIFO took the file's place",
         [&] {
             QFile::remove(file);
             ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
         },
         platform::failures::PathFileAccessError, false},
        {"the disk takes no more", [] {}, platform::failures::PathFileAccessError, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(root() + "/config/Taborin");
        QDir(folder).removeRecursively();
        writeFileBytes(file, big);
        SettingsStore store;
        store.setValue("txtFind", "b");
        c.meanwhile();
        bool written = true;
        if (c.fileStays) {
            FileSizeLimit full(4096);
            written = store.sync();
        } else {
            written = store.sync();
        }
        EXPECT_FALSE(written);
        ASSERT_TRUE(store.writeFailure().has_value());
        EXPECT_EQ(store.writeFailure()->number(), c.number);
        if (c.fileStays) {
            EXPECT_EQ(fileBytes(file), big);
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"Taborin.ini"});
        }
        QFile::remove(file);
    }
}

// Permission bits do not stop root, so these run only for other users.
TEST_F(SettingsStoreTest, AReadOnlyFileOrFolderIsNotWritten)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes whatever the permission bits say";
    const QString file = SettingsStore().fileName();
    const QString folder = QFileInfo(file).path();
    for (const QString& locked : {file, folder}) {
        SCOPED_TRACE(locked.toStdString());
        writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=a\n");
        SettingsStore store;
        store.setValue("txtFind", "b");
        ASSERT_TRUE(
            QFile::setPermissions(locked, QFile::permissions(locked) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                                         QFile::WriteGroup | QFile::WriteOther)));
        EXPECT_FALSE(store.sync());
        ASSERT_TRUE(store.writeFailure().has_value());
        EXPECT_EQ(store.writeFailure()->number(), platform::failures::PermissionDenied);
        QFile::setPermissions(locked, QFile::permissions(locked) | QFile::WriteOwner);
        EXPECT_EQ(SettingsStore().value("txtFind"), "a");
    }
}

// A lock file that stops the write is described as what it is: another
// program is named as its holder only when it lives. A lock left by a program
// that has ended is taken over.
TEST_F(SettingsStoreTest, ALockFileThatStopsTheWriteIsDescribedAsItIs)
{
    const QString file = SettingsStore().fileName();
    const QString lock = file + ".lock";
    const QByteArray nativeLock = QFile::encodeName(lock);
    const QString host = QSysInfo::machineHostName();
    // No process has this number: it is over any the system gives.
    const QByteArray ended = "2147483647\nvexorren\n" + host.toUtf8() + "\n";
    const struct {
        const char* name;
        std::function<void()> make;
        QString text; // of the failure; empty when the write goes through
    } cases[] = {
        {"a folder in its place", [&] { ASSERT_EQ(::mkdir(nativeLock.constData(), 0700), 0); },
         "a folder is in the place of the lock file " + lock},
        {"a FIFO in its place", [&] { ASSERT_EQ(::mkfifo(nativeLock.constData(), 0600), 0); },
         "something that is not a file is in the place of the lock file " + lock},
        {"left by a program that has ended", [&] { writeFileBytes(lock, ended); }, QString()},
        {"held on another computer", [&] { writeFileBytes(lock, "4242\nvexorren\nsomewhere-else\n"); },
         "a program on the computer somewhere-else holds the lock file " + lock},
        {"naming no holder", [&] { writeFileBytes(lock, ""); },
         "no program that holds it could be read from the lock file " + lock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=a\n");
        c.make();
        SettingsStore store;
        store.setValue("txtFind", "b");
        const bool written = store.sync();
        if (c.text.isEmpty()) {
            EXPECT_TRUE(written);
            EXPECT_EQ(fileBytes(file), "[Vexor%20Renamer]\ntxtFind=b\n");
            EXPECT_FALSE(QFileInfo::exists(lock));
        } else {
            EXPECT_FALSE(written);
            ASSERT_TRUE(store.writeFailure().has_value());
            EXPECT_EQ(store.writeFailure()->errorText(), "Error 75 (Path/File access error: " + c.text + ") ");
            EXPECT_EQ(fileBytes(file), "[Vexor%20Renamer]\ntxtFind=a\n");
        }
        if (QFileInfo(lock).isDir())
            ::rmdir(nativeLock.constData());
        else
            ::unlink(nativeLock.constData());
    }
}

// Another run that holds the lock and lives is waited for, also past the few
// seconds a lock left by a program that has ended gets: it is busy writing a
// file of some MB. A lock file that for a moment names no one (as while the
// next run has made it and not yet written itself in) or is gone is no lock
// without a holder while a live one was just seen.
namespace {

// The bytes this process has read through read() and its kin so far.
qint64 bytesReadSoFar()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A lock file of `size` bytes (sparse past `head`), starting with `head`.
void writeLockFile(const QString& path, const QByteArray& head, qint64 size)
{
    writeFileBytes(path, head);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), off_t(size)), 0);
}

} // namespace

// A lock file is read only as far as a holder names itself: a longer one,
// however long, names no holder and is read no further than the bound. A
// FIFO in its place never blocks. A lock that names no computer is one of
// this computer.
TEST_F(SettingsStoreTest, TheHolderIsReadFromTheLockFilesHeadAlone)
{
    const QString lock = root() + "/held.lock";
    const QByteArray holder = "4242\nvexorren\nsomewhere-else\nmachine\nboot\n";
    const qint64 bound = platform::maxLockFileSize;
    const qint64 gib = qint64(1) << 30;
    const struct {
        const char* name;
        QByteArray head;
        qint64 size;
        bool named;
    } cases[] = {
        {"as QLockFile writes it", holder, holder.size(), true},
        {"holder and blanks up to the bound", holder, bound, true},
        {"holder and one byte past the bound", holder, bound + 1, false},
        {"holder at the head of a sparse GiB", holder, gib, false},
        {"an empty file", "", 0, false},
        {"a pid of 0", "0\nvexorren\nhost\n", 16, false},
        {"a pid past 64 bits", "99999999999999999999\nvexorren\nhost\n", 34, false},
        {"no pid", "vexorren\nhost\n", 14, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(writeLockFile(lock, c.head, c.size));
        const qint64 before = bytesReadSoFar();
        const std::optional<platform::LockInfo> info = platform::readLockInfo(lock);
        const qint64 read = bytesReadSoFar() - before;
        ASSERT_GE(before, 0);
        // The reading of /proc/self/io itself counts too: some hundred bytes.
        EXPECT_LE(read, bound + 4096);
        EXPECT_EQ(info.has_value(), c.named);
        if (info && c.named) {
            EXPECT_EQ(info->pid, 4242);
            EXPECT_EQ(info->program, "vexorren");
            EXPECT_EQ(info->host, "somewhere-else");
            EXPECT_FALSE(info->onThisComputer());
        }
        ASSERT_EQ(::unlink(QFile::encodeName(lock).constData()), 0);
    }

    writeFileBytes(lock, "4242\r\nvexorren\r\n");
    std::optional<platform::LockInfo> noComputer = platform::readLockInfo(lock);
    ASSERT_TRUE(noComputer.has_value());
    EXPECT_EQ(noComputer->pid, 4242);
    EXPECT_EQ(noComputer->host, "");
    EXPECT_TRUE(noComputer->onThisComputer());
    ASSERT_EQ(::unlink(QFile::encodeName(lock).constData()), 0);

    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    EXPECT_FALSE(platform::readLockInfo(lock).has_value());
}

// A lock file of a GiB (sparse) costs the save's wait no more than a small
// one: it names no holder, so the save stops as for any lock without one,
// having read a few KiB of it a round, never the file.
TEST_F(SettingsStoreTest, AHugeLockFileIsReadOnlyToTheBoundAndNamesNoHolder)
{
    const QString file = SettingsStore().fileName();
    const QString lock = file + ".lock";
    writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=a\n");
    // Its head names this process, which lives: read whole, the lock would
    // be waited for as a live holder's.
    ASSERT_NO_FATAL_FAILURE(writeLockFile(
        lock, QByteArray::number(qint64(::getpid())) + "\nvexorren\n" + QSysInfo::machineHostName().toUtf8() + "\n",
        qint64(1) << 30));
    SettingsStore store;
    store.setValue("txtFind", "b");
    const qint64 before = bytesReadSoFar();
    ASSERT_GE(before, 0);
    EXPECT_FALSE(store.sync());
    EXPECT_LT(bytesReadSoFar() - before, qint64(16) << 20);
    ASSERT_TRUE(store.writeFailure().has_value());
    EXPECT_EQ(store.writeFailure()->errorText(),
              "Error 75 (Path/File access error: no program that holds it could be read from the lock file " + lock +
                  ") ");
    EXPECT_EQ(fileBytes(file), "[Vexor%20Renamer]\ntxtFind=a\n");
    EXPECT_EQ(QFileInfo(lock).size(), qint64(1) << 30);
}

TEST_F(SettingsStoreTest, AWriteWaitsWhileTheHolderOfTheLockLives)
{
    const QString file = SettingsStore().fileName();
    writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=a\n");
    SettingsStore store;
    store.setValue("txtFind", "b");
    QLockFile held(file + ".lock");
    ASSERT_TRUE(held.tryLock(0));
    std::atomic<bool> released{false};
    std::thread holder([&] {
        // Held longer than any other lock is waited for, then nameless for a
        // second.
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        writeFileBytes(file + ".lock", "");
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        released = true;
        held.unlock();
    });
    const bool written = store.sync();
    holder.join();
    EXPECT_TRUE(written) << (store.writeFailure() ? store.writeFailure()->errorText().toStdString() : "");
    EXPECT_TRUE(released);
    EXPECT_EQ(fileBytes(file), "[Vexor%20Renamer]\ntxtFind=b\n");
}

namespace {

// While it lives, the application has this name, as the program has its own.
class ApplicationNameScope {
public:
    explicit ApplicationNameScope(const QString& name) : saved_(QCoreApplication::applicationName())
    {
        QCoreApplication::setApplicationName(name);
    }
    ~ApplicationNameScope() { QCoreApplication::setApplicationName(saved_); }
    ApplicationNameScope(const ApplicationNameScope&) = delete;
    ApplicationNameScope& operator=(const ApplicationNameScope&) = delete;

private:
    QString saved_;
};

// Whether a program holds an flock on the file.
bool flockedByAny(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// A process that lives while the test runs, named as a lock file names its
// holder: its pid, and the file name of the executable it runs (`sleep`, or
// a copy of it).
struct LiveProcess {
    explicit LiveProcess(const QString& executable = QStringLiteral("sleep"))
    {
        process.start(executable, {QStringLiteral("600")});
        if (!process.waitForStarted())
            return;
        pid = QByteArray::number(process.processId());
        program = QFile::encodeName(QFileInfo(QFile::symLinkTarget("/proc/" + pid + "/exe")).fileName());
    }
    QProcess process;
    QByteArray pid, program; // empty where it did not start
};

} // namespace

// Our lock file names its holder as QLockFile names one, also where the
// application's name is not the executable's file name (as the program's is
// not): so QSettings in another program takes it for a live holder's by its
// name alone (a copy of it that nobody holds an flock on is not taken over),
// and the lock is held by its flock too.
TEST_F(SettingsStoreTest, TheLockFileNamesItsHolderAsQLockFileDoes)
{
    const ApplicationNameScope named("Vexor Renamer");
    const QString qtLock = root() + "/qt.lock", ourLock = root() + "/ours.lock";
    QList<QByteArray> qtLines;
    {
        QLockFile held(qtLock);
        ASSERT_TRUE(held.tryLock(0));
        qtLines = fileBytes(qtLock).split('\n').mid(0, 2);
    }
    platform::LockFile lock(ourLock);
    ASSERT_EQ(lock.tryLock(0), platform::LockFile::Outcome::Taken);
    const QByteArray ours = fileBytes(ourLock);
    EXPECT_EQ(ours.split('\n').mid(0, 2), qtLines);
    EXPECT_TRUE(flockedByAny(ourLock));

    writeFileBytes(qtLock, ours);
    QLockFile judge(qtLock);
    EXPECT_FALSE(judge.tryLock(0));
    EXPECT_EQ(judge.error(), QLockFile::LockFailedError);
    EXPECT_EQ(fileBytes(qtLock), ours);
}

// Run by TheLockFileNamesItsExecutableAsQLockFileDoes, from an executable
// named VX_EXPECTED_PROGRAM, or one that has VX_REMOVED_EXECUTABLE as its
// path and is removed first (as by an upgrade): our lock names the program
// as QLockFile's does, and so as the judges find it.
TEST(SettingsStoreHelper, DISABLED_NamesItsExecutable)
{
    const QString folder = qEnvironmentVariable("VX_LOCKS_FOLDER");
    ASSERT_FALSE(folder.isEmpty());
    if (const QByteArray removed = qgetenv("VX_REMOVED_EXECUTABLE"); !removed.isEmpty()) {
        ASSERT_EQ(::unlink(removed.constData()), 0);
    }
    QLockFile qt(folder + "/qt.lock");
    ASSERT_TRUE(qt.tryLock(0));
    platform::LockFile ours(folder + "/ours.lock");
    ASSERT_EQ(ours.tryLock(0), platform::LockFile::Outcome::Taken);
    const QByteArray program = fileBytes(folder + "/ours.lock").split('\n').value(1);
    EXPECT_EQ(program, fileBytes(folder + "/qt.lock").split('\n').value(1));
    EXPECT_EQ(program, qgetenv("VX_EXPECTED_PROGRAM"));
    const std::optional<platform::LockInfo> holder = platform::readLockInfo(folder + "/ours.lock");
    ASSERT_TRUE(holder.has_value());
    EXPECT_TRUE(holder->holderRuns());
}

// The executable's file name on line 2 is the one a judge finds for the pid
// when the lock is taken, as QLockFile writes it: also where the executable
// was replaced since the program started (an upgrade), and where its name
// itself ends as the name of a replaced one does.
TEST_F(SettingsStoreTest, TheLockFileNamesItsExecutableAsQLockFileDoes)
{
    const struct {
        const char* name;
        QString executable;
        bool removed;
        QByteArray expected;
    } cases[] = {
        {"replaced after it started", "vexorren-old", true, "vexorren-old"},
        {"named as a replaced one", "odd (deleted)", false, "odd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = root() + "/" + QString::fromLatin1(c.expected);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString executable = folder + "/" + c.executable;
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        if (::link(self.constData(), QFile::encodeName(executable).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), executable));
        }
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VX_LOCKS_FOLDER", folder);
        env.insert("VX_EXPECTED_PROGRAM", QString::fromLatin1(c.expected));
        if (c.removed)
            env.insert("VX_REMOVED_EXECUTABLE", executable);
        helper.setProcessEnvironment(env);
        helper.setProcessChannelMode(QProcess::MergedChannels);
        helper.start(executable, {"--gtest_also_run_disabled_tests",
                                  "--gtest_filter=SettingsStoreHelper.DISABLED_NamesItsExecutable"});
        ASSERT_TRUE(helper.waitForFinished(60000));
        const QByteArray out = helper.readAll();
        EXPECT_TRUE(helper.exitCode() == 0 && out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        QFile::remove(executable);
    }
}

// A judge of QLockFile's that meets our new lock file before we flocked it
// (it took it for the stale file it judged just before) removes it under its
// own flock, then makes its own lock: the flock we take once it has let go
// is on no lock file, and the lock is not ours; the try after it, once the
// other has let go, takes it. So is a file of ours that any judge removed
// in that moment.
TEST_F(SettingsStoreTest, ALockFileTakenOverBeforeItWasFlockedIsNotOurs)
{
    const QString lock = root() + "/raced.lock";
    const QByteArray native = QFile::encodeName(lock);
    QLockFile qt(lock);
    QByteArray others; // the other's lock, as it made it
    const struct {
        const char* name;
        std::function<void()> judge;
        bool othersLock;
    } cases[] = {
        {"QLockFile's judge, which then takes the lock",
         [&] {
             // Untouched long enough for QLockFile to take a file that names
             // no holder for a stale one.
             const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), hourAgo, 0), 0);
             ASSERT_TRUE(qt.tryLock(0));
             others = fileBytes(lock);
         },
         true},
        {"a judge that removes it only",
         [&] {
             const int judge = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
             ASSERT_GE(judge, 0);
             ASSERT_EQ(::flock(judge, LOCK_EX | LOCK_NB), 0);
             ASSERT_EQ(::unlink(native.constData()), 0);
             ::close(judge);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int made = 0;
        {
            platform::LockFile ours(lock, [&] {
                if (made++ == 0)
                    c.judge();
            });
            EXPECT_EQ(ours.tryLock(0), platform::LockFile::Outcome::Held);
            EXPECT_EQ(made, 1);
            EXPECT_EQ(QFileInfo::exists(lock), c.othersLock);
            if (c.othersLock) {
                EXPECT_EQ(fileBytes(lock), others);
                EXPECT_TRUE(flockedByAny(lock));
                qt.unlock();
            }
            EXPECT_EQ(ours.tryLock(0), platform::LockFile::Outcome::Taken);
            EXPECT_TRUE(fileBytes(lock).startsWith(QByteArray::number(qint64(::getpid())) + "\n"));
        }
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
}

// A lock file's holder holds it as QLockFile judges it: its pid lives and runs
// the program named, by the executable's exact file name. A lock naming a
// live process of another program (a pid given anew after a crash) is taken
// over at once: the save is not held up. A holder whose executable was
// replaced while it runs (an upgrade) still runs it: /proc adds " (deleted)"
// to its path, and one such end is dropped, even from a name that ends so
// itself. A holder on another computer is not judged by its pid. Where a
// program holds an flock on the file, the holder is waited for whatever it
// names, past the few seconds a lock without a live holder gets.
TEST_F(SettingsStoreTest, ALockIsJudgedAsQLockFileJudgesIt)
{
    LiveProcess child;
    const QByteArray& pid = child.pid;
    const QByteArray& program = child.program;
    ASSERT_FALSE(program.isEmpty());
    const QString sleep = QStandardPaths::findExecutable("sleep");
    const QString upgraded = root() + "/upgraded", oddlyNamed = root() + "/odd (deleted)";
    for (const QString& copy : {upgraded, upgraded + ".new", oddlyNamed})
        ASSERT_TRUE(QFile::copy(sleep, copy)) << copy.toStdString();
    LiveProcess replaced(upgraded), odd(oddlyNamed);
    ASSERT_FALSE(replaced.pid.isEmpty() || odd.pid.isEmpty());
    ASSERT_EQ(::rename(QFile::encodeName(upgraded + ".new").constData(), QFile::encodeName(upgraded).constData()), 0);
    ASSERT_TRUE(QFile::symLinkTarget("/proc/" + replaced.pid + "/exe").endsWith("/upgraded (deleted)"));
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QString lock = root() + "/judged.lock";
    const struct {
        const char* name;
        QByteArray content;
        bool held;
    } cases[] = {
        {"a live pid named by its program", pid + "\n" + program + "\n" + host + "\n", true},
        {"with CR LF line ends", pid + "\r\n" + program + "\r\n" + host + "\r\n", true},
        {"naming no computer", pid + "\n" + program + "\n\n", true},
        {"a live pid that runs another program", pid + "\nvexorren\n" + host + "\n", false},
        {"the same with no computer named", pid + "\nvexorren\n\n", false},
        {"a live pid naming no program", pid + "\n\n" + host + "\n", false},
        {"its program with a blank after it", pid + "\n" + program + " \n" + host + "\n", false},
        {"a pid that has ended", QByteArray::number(endedPid()) + "\n" + program + "\n" + host + "\n", false},
        {"a live pid on another computer", pid + "\nvexorren\nsomewhere-else\n", true},
        {"a live pid whose executable was replaced", replaced.pid + "\nupgraded\n" + host + "\n", true},
        {"the same named as /proc shows it", replaced.pid + "\nupgraded (deleted)\n" + host + "\n", false},
        {"a live executable whose name ends so", odd.pid + "\nodd (deleted)\n" + host + "\n", false},
        {"the same named without that end", odd.pid + "\nodd\n" + host + "\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(lock, c.content);
        EXPECT_EQ(platform::lockHolderEnded(lock), !c.held);
        QLockFile judge(lock);
        EXPECT_EQ(judge.tryLock(0), !c.held);
        judge.unlock();
        QFile::remove(lock);
    }

    const QString file = SettingsStore().fileName();
    writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=a\n");
    writeFileBytes(file + ".lock", pid + "\nvexorren\n\n");
    {
        SettingsStore store;
        store.setValue("txtFind", "b");
        // Waited for, it would be taken over only when untouched for 30 seconds.
        store.setWaitObserver([](const QString&, qint64 waited) { return waited < 10000; });
        EXPECT_TRUE(store.sync()) << (store.writeFailure() ? store.writeFailure()->errorText().toStdString() : "");
    }
    EXPECT_EQ(fileBytes(file), "[Vexor%20Renamer]\ntxtFind=b\n");

    // The same lock with an flock on it, as a live holder whose program a
    // judge cannot look at keeps it: waited for until it is let go.
    writeFileBytes(file + ".lock", pid + "\nvexorren\n\n");
    const int holder = ::open(QFile::encodeName(file + ".lock").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    qint64 waitedLongest = 0;
    {
        SettingsStore store;
        store.setValue("txtFind", "c");
        store.setWaitObserver([&](const QString&, qint64 waited) {
            waitedLongest = waited;
            if (waited >= 4000)
                ::unlink(QFile::encodeName(file + ".lock").constData());
            return waited < 10000;
        });
        EXPECT_TRUE(store.sync()) << (store.writeFailure() ? store.writeFailure()->errorText().toStdString() : "");
    }
    ::close(holder);
    EXPECT_GE(waitedLongest, 4000);
    EXPECT_EQ(fileBytes(file), "[Vexor%20Renamer]\ntxtFind=c\n");
    for (LiveProcess* live : {&child, &replaced, &odd}) {
        live->process.kill();
        live->process.waitForFinished();
    }
}

// Run by AJudgeReadsALockBeforeItFlocksItAndAgainUnderTheFlock: the save's
// wait would remove the lock file VX_JUDGED_LOCK, but it is not removed.
TEST(SettingsStoreHelper, DISABLED_JudgesTheLockOnce)
{
    const QString lock = qEnvironmentVariable("VX_JUDGED_LOCK");
    ASSERT_FALSE(lock.isEmpty());
    EXPECT_FALSE(platform::removeEndedLock(lock));
}

// A judge reads a lock file before it takes any flock on it, and flocks only
// one that names a holder that has ended: a holder that has made its file
// and not yet taken its flock (QLockFile's, or ours) always gets it, so its
// live lock is never left without one for a run to take over 30 seconds
// later. Under its flock the judge reads the file again, and what it names
// then decides. The judge, another process, is held at each of its reads of
// the file (fanotify, which needs root), while a holder tries for the flock
// and, once the judge holds it, names a live holder in the file.
TEST_F(SettingsStoreTest, AJudgeReadsALockBeforeItFlocksItAndAgainUnderTheFlock)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may hold another process at its reads";
    const QString lock = root() + "/judged.lock";
    const QByteArray native = QFile::encodeName(lock);
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray live = QByteArray::number(qint64(::getpid())) + "\n" +
                            QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) + "\n" +
                            host + "\n";
    const struct {
        const char* name;
        QByteArray content;
        std::vector<bool> flockedAtRead; // a read of the file ends where it reads nothing
    } cases[] = {
        {"just made, naming no one yet", "", {false}},
        {"naming a holder that has ended, then a live one",
         QByteArray::number(endedPid()) + "\nvexorren\n" + host + "\n",
         {false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(lock, c.content);
        const int watch = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (watch < 0)
            GTEST_SKIP() << "no fanotify here: " << std::strerror(errno);
        const auto closeWatch = qScopeGuard([&] { ::close(watch); });
        if (::fanotify_mark(watch, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, native.constData()) != 0)
            GTEST_SKIP() << "no fanotify permission events here: " << std::strerror(errno);
        QProcess judge;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VX_JUDGED_LOCK", lock);
        judge.setProcessEnvironment(env);
        judge.setProcessChannelMode(QProcess::MergedChannels);
        judge.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=SettingsStoreHelper.DISABLED_JudgesTheLockOnce"});
        ASSERT_TRUE(judge.waitForStarted());
        std::vector<bool> flocked;
        while (!judge.waitForFinished(10)) {
            pollfd ready{watch, POLLIN, 0};
            if (::poll(&ready, 1, 10) <= 0)
                continue;
            alignas(fanotify_event_metadata) char buffer[4096];
            ssize_t left = ::read(watch, buffer, sizeof buffer);
            ASSERT_GT(left, 0) << std::strerror(errno);
            for (auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(event, left);
                 event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0)
                    continue;
                const int holder = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
                ASSERT_GE(holder, 0);
                flocked.push_back(::flock(holder, LOCK_EX | LOCK_NB) != 0);
                // Named anew in place, once, as the judge holds its flock.
                if (flocked.back() && std::count(flocked.cbegin(), flocked.cend(), true) == 1) {
                    EXPECT_EQ(::ftruncate(holder, 0), 0);
                    EXPECT_EQ(::pwrite(holder, live.constData(), size_t(live.size()), 0), ssize_t(live.size()));
                }
                ::close(holder);
                const fanotify_response allow{event->fd, FAN_ALLOW};
                EXPECT_EQ(::write(watch, &allow, sizeof allow), ssize_t(sizeof allow));
                ::close(event->fd);
            }
        }
        const QByteArray out = judge.readAll();
        EXPECT_TRUE(judge.exitCode() == 0 && out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        EXPECT_EQ(flocked, c.flockedAtRead);
        EXPECT_TRUE(QFileInfo::exists(lock));
    }
}

// Run by ALivePidHoldsItsLockWhereTheSystemHasNoProc in a mount namespace
// whose /proc is empty: the locks of VX_HELD_LOCKS are a live holder's, for
// our judge as for QLockFile, and the save of the settings below
// VX_CONFIG_HOME waits for the one on its file; those of VX_ENDED_LOCKS are
// taken over.
TEST(SettingsStoreHelper, DISABLED_JudgesLocksWithoutProc)
{
    ASSERT_FALSE(QFileInfo::exists("/proc/version"));
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("VX_CONFIG_HOME"));
    qputenv("XDG_CONFIG_HOME", qgetenv("VX_CONFIG_HOME"));
    for (const char* variable : {"VX_HELD_LOCKS", "VX_ENDED_LOCKS"}) {
        const bool held = variable == std::string("VX_HELD_LOCKS");
        for (const QString& lock : qEnvironmentVariable(variable).split(u';', Qt::SkipEmptyParts)) {
            SCOPED_TRACE(lock.toStdString());
            EXPECT_EQ(platform::lockHolderEnded(lock), !held);
            QLockFile judge(lock);
            EXPECT_EQ(judge.tryLock(0), !held);
        }
    }
#ifndef __SANITIZE_ADDRESS__
    // A sanitizer build finds no bounds of the stack without /proc, and takes
    // the unwinding of the cancelled wait's failure for an overflow.
    SettingsStore store;
    store.setValue("txtFind", "b");
    // Taken over, the lock would let the save through at once.
    store.setWaitObserver([](const QString&, qint64 waited) { return waited < 500; });
    EXPECT_FALSE(store.sync());
    ASSERT_TRUE(store.writeFailure().has_value());
    EXPECT_EQ(store.writeFailure()->errorText(), "Error 75 (Path/File access error: the wait for the lock file " +
                                                     store.fileName() + ".lock was cancelled) ");
#endif
}

// Where the system has no /proc (a chroot, a container), no process's program
// can be told: a live pid holds its lock whatever the file names, as for
// QLockFile, and one that has ended none. The judge runs in a mount
// namespace of its own with an empty /proc.
TEST_F(SettingsStoreTest, ALivePidHoldsItsLockWhereTheSystemHasNoProc)
{
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare";
    LiveProcess child;
    ASSERT_FALSE(child.pid.isEmpty());
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QString file = SettingsStore().fileName();
    writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=a\n");
    const QByteArray otherProgram = child.pid + "\nvexorren\n" + host + "\n";
    writeFileBytes(file + ".lock", otherProgram);
    const struct {
        QString lock;
        QByteArray content;
        bool held;
    } locks[] = {
        {root() + "/other.lock", otherProgram, true},
        {root() + "/none.lock", child.pid + "\n\n" + host + "\n", true},
        {root() + "/ended.lock", QByteArray::number(endedPid()) + "\nvexorren\n" + host + "\n", false},
    };
    QStringList held, ended;
    for (const auto& l : locks) {
        writeFileBytes(l.lock, l.content);
        (l.held ? held : ended).append(l.lock);
    }
    QProcess judge;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VX_HELD_LOCKS", held.join(u';'));
    env.insert("VX_ENDED_LOCKS", ended.join(u';'));
    env.insert("VX_CONFIG_HOME", root() + "/config");
    judge.setProcessEnvironment(env);
    judge.setProcessChannelMode(QProcess::MergedChannels);
    judge.start(unshare,
                withoutProcArguments({QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
                                      "--gtest_filter=SettingsStoreHelper.DISABLED_JudgesLocksWithoutProc"}));
    ASSERT_TRUE(judge.waitForFinished(60000));
    const QByteArray out = judge.readAll();
    if (judge.exitCode() == 77 || out.startsWith("unshare:"))
        GTEST_SKIP() << "no mount namespace here: " << out.toStdString();
    EXPECT_TRUE(judge.exitCode() == 0 && out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    EXPECT_EQ(fileBytes(file + ".lock"), otherProgram);
    EXPECT_EQ(fileBytes(file), "[Vexor%20Renamer]\ntxtFind=a\n");
    child.process.kill();
    child.process.waitForFinished();
}

// Run by QSettingsOfAnotherProgramAndOurSavesLoseNoKey in a process of its
// own: QSettings, as another Qt program uses it, writes keys one by one
// (each with its own sync, so under its QLockFile) into the file named.
TEST(SettingsStoreHelper, DISABLED_QSettingsWritesKeysOneByOne)
{
    const QString file = qEnvironmentVariable("VX_QSETTINGS_FILE");
    const int count = qEnvironmentVariableIntValue("VX_QSETTINGS_KEYS");
    ASSERT_FALSE(file.isEmpty());
    std::printf("writing\n");
    std::fflush(stdout);
    QSettings s(file, QSettings::IniFormat);
    for (int n = 0; n < count; ++n) {
        s.setValue(QStringLiteral("Other/k%1").arg(n), n);
        s.sync();
        ASSERT_EQ(s.status(), QSettings::NoError) << n;
    }
}

// Another program's QSettings and our saves, at once on one file, exclude
// each other by the lock: neither removes the other's live lock, each waits
// for the other, and no key of either is lost.
TEST_F(SettingsStoreTest, QSettingsOfAnotherProgramAndOurSavesLoseNoKey)
{
    const ApplicationNameScope named("Vexor Renamer");
    const QString file = SettingsStore().fileName();
    writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=a\n");
    constexpr int theirs = 60, ours = 40;
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VX_QSETTINGS_FILE", file);
    env.insert("VX_QSETTINGS_KEYS", QString::number(theirs));
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=SettingsStoreHelper.DISABLED_QSettingsWritesKeysOneByOne"});
    QByteArray out;
    while (!out.contains("writing\n") && other.waitForReadyRead(60000))
        out += other.readAll();
    ASSERT_TRUE(out.contains("writing\n")) << out.toStdString();
    for (int n = 0; n < ours; ++n) {
        SettingsStore store;
        store.setValue(QStringLiteral("mine%1").arg(n), QString::number(n));
        ASSERT_TRUE(store.sync()) << (store.writeFailure() ? store.writeFailure()->errorText().toStdString() : "");
    }
    ASSERT_TRUE(other.waitForFinished(120000));
    out += other.readAll();
    ASSERT_TRUE(other.exitCode() == 0 && out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    const SettingsStore mine;
    const SettingsStore others("Other");
    for (int n = 0; n < ours; ++n)
        EXPECT_EQ(mine.value(QStringLiteral("mine%1").arg(n)), QString::number(n)) << n;
    for (int n = 0; n < theirs; ++n)
        EXPECT_EQ(others.value(QStringLiteral("k%1").arg(n)), QString::number(n)) << n;
    EXPECT_EQ(mine.value("txtFind"), "a");
    EXPECT_FALSE(QFileInfo::exists(file + ".lock"));
}

// The next start refuses a file over 16 MiB, so a save never makes one: it
// fails with its reason and the file stays as it was.
TEST_F(SettingsStoreTest, ASaveThatWouldPass16MiBIsRefused)
{
    const QString file = SettingsStore().fileName();
    QByteArray content = "[Vexor%20Renamer]\ntxtFind=a\n[Other]\n";
    const QByteArray line = "filler=" + QByteArray(120, 'x') + "\n";
    while (content.size() + line.size() <= 16 * 1024 * 1024 - 100)
        content += line;
    writeFileBytes(file, content);
    {
        SettingsStore store;
        ASSERT_EQ(store.readError(), 0);
        store.setValue("txtFind", QString(400, u'b'));
        EXPECT_FALSE(store.sync());
        ASSERT_TRUE(store.writeFailure().has_value());
        EXPECT_EQ(store.writeFailure()->errorText(),
                  "Error 75 (Path/File access error: the settings file would be larger than 16 MiB) ");
    }
    EXPECT_EQ(fileBytes(file), content);
    // A change that keeps it within the bound is written.
    SettingsStore store;
    store.setValue("txtFind", "c");
    EXPECT_TRUE(store.sync());
    EXPECT_EQ(SettingsStore().value("txtFind"), "c");
}

// A section of far more lines than the program writes (16 MiB of short keys)
// is refused at once as a file that cannot be read, never written over, and
// says why; unknown keys of a section within the bound are all kept.
TEST_F(SettingsStoreTest, ASectionFarLargerThanAnyWrittenIsAFailedRead)
{
    const QString file = SettingsStore().fileName();
    QByteArray content = "[Vexor%20Renamer]\n";
    for (int i = 0; content.size() < 16 * 1024 * 1024 - 20; ++i)
        content += "k" + QByteArray::number(i) + "=1\n";
    writeFileBytes(file, content);
    {
        SettingsStore store;
        EXPECT_EQ(store.readError(), EOVERFLOW);
        EXPECT_EQ(store.readProblem(),
                  "holds more than 65536 lines in its section [Vexor Renamer], far more than this program writes");
        EXPECT_TRUE(store.keys().isEmpty());
        store.setValue("txtFind", "b");
        EXPECT_FALSE(store.sync());
    }
    EXPECT_EQ(fileBytes(file), content);

    QByteArray many = "[Vexor%20Renamer]\n";
    for (int i = 0; i < 40000; ++i)
        many += "unknown" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    writeFileBytes(file, many);
    {
        SettingsStore store;
        ASSERT_EQ(store.readError(), 0);
        store.setValue("txtFind", "b");
        EXPECT_TRUE(store.sync());
    }
    const SettingsStore after;
    EXPECT_EQ(after.keys().size(), 40001);
    EXPECT_EQ(after.value("unknown39999"), "39999");
}

// QSettings reads a private copy of the section, in the first of the
// folders that holds one, and nothing of it stays; where none can, it reads
// the file itself, so the user's settings are still used, and a save, which
// needs a copy to write, fails and leaves the file alone.
TEST_F(SettingsStoreTest, TheSettingsAreReadWhereNoFolderHoldsACopy)
{
    const QString file = SettingsStore().fileName();
    const QByteArray content = "; mine\n[Vexor%20Renamer]\ntxtFind=a\ntxtReplace=\"x, y\"\n[Other]\nk=1\n";
    writeFileBytes(file, content);
    const QString scratch = root() + "/scratch";
    ASSERT_TRUE(QDir().mkpath(scratch));
    {
        SettingsStore store("Vexor Renamer", {root() + "/missing", scratch});
        EXPECT_EQ(store.value("txtReplace"), "x, y");
        store.setValue("txtFind", "b");
        EXPECT_TRUE(store.sync());
    }
    EXPECT_TRUE(QDir(scratch).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(fileBytes(file), "; mine\n[Vexor%20Renamer]\ntxtFind=b\ntxtReplace=\"x, y\"\n[Other]\nk=1\n");

    SettingsStore store("Vexor Renamer", {root() + "/missing"});
    EXPECT_EQ(store.readError(), 0);
    EXPECT_EQ(store.value("txtFind"), "b");
    EXPECT_EQ(store.value("txtReplace"), "x, y");
    EXPECT_FALSE(QFileInfo::exists(file + ".lock"));
    store.setValue("txtFind", "c");
    EXPECT_FALSE(store.sync());
    EXPECT_EQ(SettingsStore().value("txtFind"), "b");
}

// Where no folder is private enough for the copy of the settings, the failed
// save names that cause and why each candidate was passed over, each path
// escaped and cut; the error's number stays the last candidate's.
TEST_F(SettingsStoreTest, ASaveWithNoPrivateFolderNamesWhyEachCandidateWasPassedOver)
{
    const QString file = SettingsStore().fileName();
    writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=a\n");
    const QString plain = root() + "/plain";
    writeFileBytes(plain, "x");
    const QString open = root() + "/open";
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString longOne = root() + "/" + QString(250, u'l');
    SettingsStore store("Vexor Renamer", {root() + "/missing\x01", plain, "relative", longOne, open});
    EXPECT_EQ(store.readError(), 0);
    store.setValue("txtFind", "b");
    EXPECT_FALSE(store.sync());
    ASSERT_TRUE(store.writeFailure().has_value());
    EXPECT_EQ(store.writeFailure()->errorText(),
              "Error 70 (Permission denied: no private folder for a copy of the settings (" + root() +
                  "/missing\\x01: names nothing; " + plain + ": is not a folder; relative: is not an absolute path; " +
                  longOne.left(200) + "...: names nothing; " + open + ": other users may change " + open + ")) ");
    EXPECT_EQ(fileBytes(file), "[Vexor%20Renamer]\ntxtFind=a\n");
}

// A signal that ends the program and comes in while a write waits for another
// program's lock stops the write at the next round: the file stays the old
// one, and the failure names the signal.
TEST_F(SettingsStoreTest, ASignalDuringTheWaitForTheLockStopsTheWriteAtOnce)
{
    const QString file = SettingsStore().fileName();
    const QString lock = file + ".lock";
    const QByteArray old = "[Vexor%20Renamer]\ntxtFind=a\n";
    const struct {
        int signalNumber;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(file, old);
        platform::QuitSignals quitSignals;
        QLockFile held(lock);
        ASSERT_TRUE(held.tryLock(0));
        SettingsStore store;
        store.setValue("txtFind", "b");
        int rounds = 0, roundsAfterSignal = 0;
        store.setWaitObserver([&](const QString& lockName, qint64) {
            EXPECT_EQ(lockName, lock);
            if (rounds++ == 1)
                ::kill(::getpid(), c.signalNumber);
            else if (rounds > 2)
                ++roundsAfterSignal;
            return true;
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(store.sync());
        EXPECT_LT(clock.elapsed(), 10000) << "the wait went on";
        EXPECT_EQ(roundsAfterSignal, 0);
        EXPECT_EQ(store.stoppedBySignal(), c.signalNumber);
        ASSERT_TRUE(store.writeFailure().has_value());
        EXPECT_EQ(store.writeFailure()->errorText(),
                  QStringLiteral("Error 75 (Path/File access error: the program was told to end (%1) before the "
                                 "settings were written) ")
                      .arg(c.name));
        EXPECT_EQ(fileBytes(file), old);
    }
}

// A signal that comes in while the file is being written stops the write
// before the file is replaced. The save that the signal itself asks for (the
// window closing) comes after it, and still writes.
TEST_F(SettingsStoreTest, ASignalDuringTheWriteLeavesTheOldFileAndTheSaveAfterItWrites)
{
    const QString file = SettingsStore().fileName();
    const QByteArray old = "[Vexor%20Renamer]\ntxtFind=a\n";
    writeFileBytes(file, old);
    platform::QuitSignals quitSignals;
    SettingsStore store;
    store.setValue("txtFind", "b");
    bool sent = false;
    store.setMergeRule([&](const SettingsStore::Versions&, QMap<QString, QString>&) {
        if (!std::exchange(sent, true))
            ::kill(::getpid(), SIGHUP);
    });
    EXPECT_FALSE(store.sync());
    EXPECT_EQ(store.stoppedBySignal(), SIGHUP);
    EXPECT_EQ(fileBytes(file), old);
    EXPECT_TRUE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden) == QStringList{"Taborin.ini"})
        << "nothing of the write is left";

    EXPECT_TRUE(store.sync());
    EXPECT_EQ(store.stoppedBySignal(), 0);
    EXPECT_FALSE(store.writeFailure().has_value());
    EXPECT_EQ(fileBytes(file), "[Vexor%20Renamer]\ntxtFind=b\n");
}

// The save that a signal asked for waits no longer than about a second for a
// lock another program holds: the program was told to end.
TEST_F(SettingsStoreTest, TheSaveAfterASignalWaitsForTheLockAboutASecond)
{
    const QString file = SettingsStore().fileName();
    const QByteArray old = "[Vexor%20Renamer]\ntxtFind=a\n";
    writeFileBytes(file, old);
    platform::QuitSignals quitSignals;
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    QLockFile held(file + ".lock");
    ASSERT_TRUE(held.tryLock(0));
    SettingsStore store;
    store.setValue("txtFind", "b");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(store.sync());
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(store.stoppedBySignal(), SIGTERM);
    EXPECT_EQ(fileBytes(file), old);
}

// The wait for the lock is watched round by round; the watcher may give it
// up, which fails the write as any failure does. Where a signal that ends the
// program has come in, the failure is the signal's: it answers open dialogs
// with their Cancel.
TEST_F(SettingsStoreTest, TheWaitForTheLockIsWatchedAndCanBeCancelled)
{
    const QString file = SettingsStore().fileName();
    const QString lock = file + ".lock";
    const QByteArray old = "[Vexor%20Renamer]\ntxtFind=a\n";
    const struct {
        const char* name;
        bool signalFirst;
        QString text;
        int stoppedBy;
    } cases[] = {
        {"cancelled", false, "the wait for the lock file " + lock + " was cancelled", 0},
        {"cancelled after a signal", true, "the program was told to end (SIGINT) before the settings were written",
         SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(file, old);
        platform::QuitSignals quitSignals;
        if (c.signalFirst) {
            ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
        }
        QLockFile held(lock);
        ASSERT_TRUE(held.tryLock(0));
        SettingsStore store;
        store.setValue("txtFind", "b");
        std::vector<qint64> waited;
        store.setWaitObserver([&](const QString&, qint64 waitedMs) {
            waited.push_back(waitedMs);
            return waited.size() < 3;
        });
        EXPECT_FALSE(store.sync());
        ASSERT_EQ(waited.size(), 3u);
        EXPECT_GT(waited[0], 0);
        EXPECT_LT(waited[0], waited[1]);
        EXPECT_LT(waited[1], waited[2]);
        ASSERT_TRUE(store.writeFailure().has_value());
        EXPECT_EQ(store.writeFailure()->errorText(), "Error 75 (Path/File access error: " + c.text + ") ");
        EXPECT_EQ(store.stoppedBySignal(), c.stoppedBy);
        EXPECT_EQ(fileBytes(file), old);

        // A lock that is free is no wait: the watcher hears nothing.
        held.unlock();
        waited.clear();
        EXPECT_TRUE(store.sync());
        EXPECT_TRUE(waited.empty());
        EXPECT_EQ(fileBytes(file), "[Vexor%20Renamer]\ntxtFind=b\n");
    }
}

namespace {

QByteArray numberedKeys(const QByteArray& prefix, int count)
{
    QByteArray keys;
    for (int i = 0; i < count; ++i)
        keys += prefix + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    return keys;
}

} // namespace

// The next start refuses a section of more lines than maxIniSectionLines, so
// a save never makes one, nor writes over one that another program made
// since the read: it fails naming that cause, and the file stays.
TEST_F(SettingsStoreTest, ASaveThatWouldPassTheSectionsLineBoundIsRefusedWithItsCause)
{
    const QString file = SettingsStore().fileName();
    const QByteArray head = "; mine\n[Vexor%20Renamer]\ntxtFind=a\n";
    const QByteArray tail = "[Other]\nk=1\n";
    const QByteArray nearlyFull = head + numberedKeys("k", int(platform::maxIniSectionLines) - 8) + tail;
    const QByteArray grownSince = head + numberedKeys("k", int(platform::maxIniSectionLines)) + tail;
    const struct {
        const char* name;
        QByteArray read;   // when the store opens
        QByteArray atSave; // when it saves
        int added;         // keys the store adds
    } cases[] = {
        {"the save adds keys past the bound", nearlyFull, nearlyFull, 20},
        {"another program grew the section past it", head + tail, grownSince, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(file, c.read);
        SettingsStore store;
        ASSERT_EQ(store.readError(), 0);
        store.setValue("txtFind", "b");
        for (int i = 0; i < c.added; ++i)
            store.setValue(QStringLiteral("added%1").arg(i), "x");
        writeFileBytes(file, c.atSave);
        EXPECT_FALSE(store.sync());
        ASSERT_TRUE(store.writeFailure().has_value());
        EXPECT_EQ(store.writeFailure()->errorText(),
                  "Error 75 (Path/File access error: the settings section would pass 65,536 lines) ");
        EXPECT_EQ(fileBytes(file), c.atSave);
    }
    // Within the bound, the same save is written.
    writeFileBytes(file, nearlyFull);
    SettingsStore store;
    store.setValue("txtFind", "b");
    EXPECT_TRUE(store.sync());
    EXPECT_EQ(SettingsStore().value("txtFind"), "b");
}

namespace {

const QString dirsKey = QStringLiteral("totNumberOfDirsRenamedNew");
const QString filesKey = QStringLiteral("totNumberOfFilesRenamedNew");

bool notMinusOne(const QString&, const QString& value)
{
    return value != "-1";
}

} // namespace

// Clearing the section on its bytes leaves the very file that deleting it and
// setting the kept keys back through a whole read and save leaves, and the
// store then holds those keys.
TEST_F(SettingsStoreTest, ClearingLeavesTheFileThatDeletingAndSettingBackLeaves)
{
    const QString file = SettingsStore().fileName();
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"both statistics among comments",
         "; head\n[Other]\nk=1\n\n[Vexor%20Renamer]\n; mine\ntxtPath=/home/me\ntotNumberOfDirsRenamedNew=12\n"
         "; files\ntotNumberOfFilesRenamedNew=345\nMain_Width=11000\n\n; about Third\n[Third]\nz=\"a, b\"\n"},
        {"no statistics", "[Other]\nk=1\n[Vexor%20Renamer]\na=1\n\n; after\n[Third]\nz=1\n"},
        {"one statistic, -1 for the other",
         "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=-1\na=1\ntotNumberOfFilesRenamedNew=5\n"},
        {"the section in several places, with a subsection",
         "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=1\na=1\n[Other]\nk=1\n[Vexor%20Renamer\\sub]\nx=1\n"
         "[Vexor%20Renamer]\ntotNumberOfFilesRenamedNew=2\ntotNumberOfDirsRenamedNew=3\n; end\n"},
        {"CR LF", "[Vexor%20Renamer]\r\na=1\r\ntotNumberOfFilesRenamedNew=7\r\n\r\n[Other]\r\nk=1\r\n"},
        {"not UTF-8", "[Other]\nn=Gr\xfc\xdf"
                      "e\n[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=\xe9t\xe9\na=1\n"},
        {"no section", "[Other]\nk=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(file, c.content);
        {
            SettingsStore store;
            const QString dirs = store.value(dirsKey, "-1");
            const QString files = store.value(filesKey, "-1");
            store.deleteSection();
            if (notMinusOne(dirsKey, dirs))
                store.setValue(dirsKey, dirs);
            if (notMinusOne(filesKey, files))
                store.setValue(filesKey, files);
            ASSERT_TRUE(store.sync());
        }
        const QByteArray deleted = fileBytes(file);
        const QMap<QString, QString> left{{dirsKey, SettingsStore().value(dirsKey, "-1")},
                                          {filesKey, SettingsStore().value(filesKey, "-1")}};

        writeFileBytes(file, c.content);
        SettingsStore store(QStringLiteral("Vexor Renamer"), SettingsStore::Reading::FileOnly);
        EXPECT_TRUE(store.keys().isEmpty());
        ASSERT_TRUE(store.clearSection({dirsKey, filesKey}, notMinusOne));
        EXPECT_EQ(fileBytes(file), deleted);
        for (auto it = left.cbegin(); it != left.cend(); ++it)
            EXPECT_EQ(store.value(it.key(), "-1"), it.value()) << it.key().toStdString();
    }
}

// A section the store refused as far too long goes all the same, under the
// lock a save takes: the clearing waits for another program's save. Changes
// not yet written are dropped; the kept keys are the store's values after it.
TEST_F(SettingsStoreTest, ASectionPastTheBoundIsClearedUnderTheSaveLock)
{
    const QString file = SettingsStore().fileName();
    const QByteArray head = "; mine\n[Other]\nk=1\n\n";
    const QByteArray tail = "; about Third\n[Third]\nz=1\n";
    writeFileBytes(file, head + "[Vexor%20Renamer]\n" + numberedKeys("k", 70000) + "totNumberOfDirsRenamedNew=12\n" +
                             numberedKeys("m", 1000) + "\n" + tail);
    SettingsStore store;
    ASSERT_EQ(store.readError(), EOVERFLOW);
    store.setValue("txtFind", "b");
    QLockFile held(file + ".lock");
    ASSERT_TRUE(held.tryLock(0));
    std::atomic<bool> released{false};
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
        held.unlock();
    });
    const bool cleared = store.clearSection({dirsKey, filesKey}, notMinusOne);
    holder.join();
    EXPECT_TRUE(cleared) << (store.writeFailure() ? store.writeFailure()->errorText().toStdString() : "");
    EXPECT_TRUE(released);
    EXPECT_EQ(fileBytes(file), head + "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=12\n\n" + tail);
    EXPECT_EQ(store.readError(), 0);
    EXPECT_EQ(store.keys(), QStringList{dirsKey});
    EXPECT_TRUE(store.sync());
    EXPECT_EQ(SettingsStore().keys(), QStringList{dirsKey});
}

// A run killed while its copy of the section lay beside the settings file
// (where the temporary folder could not be used) leaves it there: the next
// run that reads the settings removes it, though it makes its own copy in the
// temporary folder.
TEST_F(SettingsStoreTest, ACopyLeftBesideTheSettingsFileGoesAtTheNextRead)
{
    const QString file = SettingsStore().fileName();
    writeFileBytes(file, "[Vexor%20Renamer]\ntxtFind=a\n");
    const QString left =
        QFileInfo(file).path() + "/.vexorren-" + QString::number(endedPid()) + QStringLiteral("-Left01");
    ASSERT_TRUE(QDir().mkpath(left));
    ASSERT_EQ(::chmod(QFile::encodeName(left).constData(), 0700), 0);
    writeFileBytes(left + "/section.ini", "[Vexor%20Renamer]\ntxtFind=a\n");
    EXPECT_EQ(SettingsStore().value("txtFind"), "a");
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(fileBytes(file), "[Vexor%20Renamer]\ntxtFind=a\n");
}

namespace {

constexpr uid_t user = 65534;
constexpr gid_t userGroup = 65534;

// Owner, group and mode (in octal) of an entry, as a triple that prints plainly.
std::tuple<uid_t, gid_t, std::string> ownerOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return {st.st_uid, st.st_gid, QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0').toStdString()};
}

QString userName(uid_t uid)
{
    const struct passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

} // namespace

// A store of another user's (root runs, as sudo -E does, with the user's
// configuration folder) for tests that act as that user in between.
class UsersStoreTest : public SettingsStoreTest {
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root may act as another user and give files away";
        // The user reaches its configuration folder below the test's.
        ASSERT_EQ(::chmod(QFile::encodeName(root()).constData(), 0711), 0);
        ASSERT_TRUE(QDir().mkpath(root() + "/config"));
        ASSERT_EQ(::chown(QFile::encodeName(root() + "/config").constData(), user, userGroup), 0);
    }
    QString file() const { return root() + "/config/Taborin/Taborin.ini"; }
    QString folder() const { return root() + "/config/Taborin"; }
    // The user's settings folder and file.
    void makeUsersFile(const QByteArray& content, mode_t mode)
    {
        writeFileBytes(file(), content);
        for (const QString& path : {folder(), file()})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user, userGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), mode), 0);
    }
    // As the user: the value of txtFind, and a save of `next` that goes through.
    void userReadsAndSaves(const QString& expected, const QString& next)
    {
        const ActingUser acting(user, userGroup, {userGroup});
        ASSERT_TRUE(acting.ok());
        SettingsStore store;
        EXPECT_EQ(store.readError(), 0);
        EXPECT_EQ(store.value("txtFind"), expected);
        store.setValue("txtFind", next);
        EXPECT_TRUE(store.sync()) << (store.writeFailure() ? store.writeFailure()->errorText().toStdString() : "");
    }
};

// Root's save of the user's settings (sudo -E) leaves the file the user's,
// with its group and mode, and a settings folder and file it makes there are
// the user's: the user's next run reads and saves them.
TEST_F(UsersStoreTest, ARootSaveLeavesTheUsersSettingsTheUsers)
{
    makeUsersFile("[Vexor%20Renamer]\ntxtFind=a\n", 0640);
    {
        SettingsStore store;
        store.setValue("txtFind", "b");
        ASSERT_TRUE(store.sync());
    }
    EXPECT_EQ(fileBytes(file()), "[Vexor%20Renamer]\ntxtFind=b\n");
    EXPECT_EQ(ownerOf(file()), std::make_tuple(user, userGroup, std::string("0640")));
    ASSERT_NO_FATAL_FAILURE(userReadsAndSaves("b", "c"));
    EXPECT_EQ(fileBytes(file()), "[Vexor%20Renamer]\ntxtFind=c\n");

    QDir(folder()).removeRecursively();
    {
        SettingsStore store;
        store.setValue("txtFind", "d");
        ASSERT_TRUE(store.sync());
    }
    EXPECT_EQ(std::get<0>(ownerOf(folder())), user);
    EXPECT_EQ(std::get<0>(ownerOf(file())), user);
    EXPECT_EQ(std::get<1>(ownerOf(file())), userGroup);
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Taborin.ini"});
    ASSERT_NO_FATAL_FAILURE(userReadsAndSaves("d", "e"));
}

// Root's read and save with the user's configuration folder (sudo -E) follow
// no link the user may have planted there, at any level: root's file is not
// read as the settings nor written over, none is made in root's folder (nor a
// lock file), and the failure names the link. The user's own link to the user's file (a dotfile) still
// serves the user's save.
TEST_F(UsersStoreTest, ARootReadOrSaveFollowsNoLinkTheUserPlanted)
{
    const QString roots = root() + "/etc";
    const QString secret = roots + "/secret.ini";
    const QString refused = " is a symbolic link owned by user 65534 in a folder another user may change; a run as "
                            "root does not follow it";
    const struct {
        const char* name;
        QString link, to;
    } cases[] = {
        {"the settings file is a link to root's file", file(), secret},
        {"the settings file is a link to a file not there in root's folder", file(), roots + "/Taborin.ini"},
        {"the settings folder is a link to root's folder", folder(), roots},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        QFile::remove(folder());
        QDir(roots).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(roots));
        writeFileBytes(secret, "[Vexor%20Renamer]\ntxtFind=root's\n");
        ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
        if (c.link == file()) {
            ASSERT_TRUE(QDir().mkpath(folder()));
            ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), user, userGroup), 0);
        }
        ASSERT_TRUE(QFile::link(c.to, c.link));
        ASSERT_EQ(::lchown(QFile::encodeName(c.link).constData(), user, userGroup), 0);
        {
            // Root's file is not read as the user's settings either.
            SettingsStore store;
            EXPECT_EQ(store.readError(), EACCES);
            EXPECT_EQ(store.readProblem(), "could not be read: " + c.link + refused);
            store.setValue("txtFind", "ours");
            EXPECT_FALSE(store.sync());
            ASSERT_TRUE(store.writeFailure());
            EXPECT_EQ(store.writeFailure()->errorText(), "Error 70 (Permission denied: " + c.link + refused + ") ");
        }
        EXPECT_EQ(fileBytes(secret), "[Vexor%20Renamer]\ntxtFind=root's\n");
        EXPECT_EQ(QDir(roots).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"secret.ini"});
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
    }

    // A link planted after the read: the save's own read of the file names it.
    QFile::remove(folder());
    writeFileBytes(secret, "[Vexor%20Renamer]\ntxtFind=root's\n");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), user, userGroup), 0);
    writeFileBytes(file(), "[Vexor%20Renamer]\ntxtFind=user's\n");
    {
        SettingsStore store;
        EXPECT_EQ(store.readError(), 0);
        ASSERT_TRUE(QFile::remove(file()));
        ASSERT_TRUE(QFile::link(secret, file()));
        ASSERT_EQ(::lchown(QFile::encodeName(file()).constData(), user, userGroup), 0);
        store.setValue("txtFind", "ours");
        EXPECT_FALSE(store.sync());
        ASSERT_TRUE(store.writeFailure());
        EXPECT_EQ(store.writeFailure()->errorText(), "Error 70 (Permission denied: " + file() + refused + ") ");
    }
    EXPECT_EQ(fileBytes(secret), "[Vexor%20Renamer]\ntxtFind=root's\n");
    QFile::remove(file());

    // The user's dotfile, saved by the user.
    QFile::remove(folder());
    const QString dotfile = root() + "/config/dotfiles/Taborin.ini";
    writeFileBytes(dotfile, "[Vexor%20Renamer]\ntxtFind=a\n");
    ASSERT_TRUE(QDir().mkpath(folder()));
    for (const QString& path : {root() + "/config/dotfiles", dotfile, folder()})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user, userGroup), 0);
    ASSERT_TRUE(QFile::link(dotfile, file()));
    ASSERT_EQ(::lchown(QFile::encodeName(file()).constData(), user, userGroup), 0);
    ASSERT_NO_FATAL_FAILURE(userReadsAndSaves("a", "b"));
    EXPECT_EQ(fileBytes(dotfile), "[Vexor%20Renamer]\ntxtFind=b\n");
    EXPECT_TRUE(QFileInfo(file()).isSymLink());
}

// A lock file left by a program that has ended is removed by the user's save
// wherever the folder allows it, whatever the file's own owner and mode: the
// library takes over only a file it may open for writing.
TEST_F(UsersStoreTest, ALockLeftByAProgramThatHasEndedGoesWhateverItsMode)
{
    const QString lock = file() + ".lock";
    // No process has this number: it is over any the system gives.
    const QByteArray ended = "2147483647\nvexorren\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        QByteArray content;
    } cases[] = {
        {"root's, left by a root run that was killed", 0, 0644, ended},
        {"the user's own, made read-only", user, 0444, ended},
        {"the user's own, with no permission at all", user, 0000, ended},
        {"the user's own, with no permission and naming no one", user, 0000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeUsersFile("[Vexor%20Renamer]\ntxtFind=a\n", 0644);
        writeFileBytes(lock, c.content);
        ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), c.mode), 0);
        ASSERT_NO_FATAL_FAILURE(userReadsAndSaves("a", "b"));
        EXPECT_EQ(fileBytes(file()), "[Vexor%20Renamer]\ntxtFind=b\n");
        EXPECT_FALSE(QFileInfo::exists(lock));
        EXPECT_EQ(std::get<0>(ownerOf(file())), user);
    }
}

namespace {

// While it lives, another thread takes and lets go flocks on files of its
// own, as other programs do all the time, so the system's list of locks
// changes while a judge reads it.
class OtherLocksComeAndGo {
public:
    explicit OtherLocksComeAndGo(const QString& folder)
    {
        for (int n = 0; n < 6; ++n) {
            const QByteArray name = QFile::encodeName(folder + "/other" + QString::number(n) + ".lock");
            if (const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0)
                fds_.push_back(fd);
        }
        thread_ = std::thread([this] {
            while (!done_) {
                for (int fd : fds_)
                    ::flock(fd, LOCK_EX);
                for (int fd : fds_)
                    ::flock(fd, LOCK_UN);
            }
        });
    }
    ~OtherLocksComeAndGo()
    {
        done_ = true;
        thread_.join();
        for (int fd : fds_)
            ::close(fd);
    }
    OtherLocksComeAndGo(const OtherLocksComeAndGo&) = delete;
    OtherLocksComeAndGo& operator=(const OtherLocksComeAndGo&) = delete;

private:
    std::vector<int> fds_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace

// A lock file that stays stops the user's save, and the failure says why: who
// owns it, its mode, and what of the folder stops its removal; a file that no
// holder can be read from, or that a program holds a lock on, is never taken
// for one left by a program that has ended, also while other programs take
// and let go locks of their own.
TEST_F(UsersStoreTest, ALockThatStaysIsReportedWithTheReason)
{
    const QString lock = file() + ".lock";
    const QByteArray ended = "2147483647\nvexorren\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    const QString rootName = userName(0), usersName = userName(user);
    const QString leftBy = "the lock file " + lock + ", left by a program that has ended, could not be removed: ";
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        QByteArray content;
        mode_t folderMode; // the settings folder, root's; 0 to leave it the user's
        bool held;         // a program holds a lock on the file
        QString text;
    } cases[] = {
        {"in a folder the user may not write", 0, 0644, ended, 0755, false,
         leftBy + "it belongs to " + rootName + " (mode 0644) and the folder " + folder() + " may not be written"},
        {"in another's folder that all may write, but only owners remove from", 0, 0644, ended, 01777, false,
         leftBy + "it belongs to " + rootName + " (mode 0644) and the folder " + folder() +
             " lets only the lock file's owner remove it"},
        {"the user's own with no permission, in a folder the user may not write", user, 0000, ended, 0755, false,
         leftBy + "it belongs to " + usersName + " (mode 0000) and the folder " + folder() + " may not be written"},
        {"root's, readable by root alone", 0, 0600, ended, 0, false,
         "no program that holds it could be read from the lock file " + lock + ": it belongs to " + rootName +
             " (mode 0600) and may not be read"},
        {"the user's own with no permission, held by a program", user, 0000, ended, 0, true,
         "no program that holds it could be read from the lock file " + lock + ": it belongs to " + usersName +
             " (mode 0000) and may not be read"},
        {"naming a program that has ended, held by a program", 0, 0644, ended, 0, true,
         "another program holds the lock file " + lock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeUsersFile("[Vexor%20Renamer]\ntxtFind=a\n", 0644);
        writeFileBytes(lock, c.content);
        ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), c.mode), 0);
        if (c.folderMode != 0) {
            ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), 0, 0), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), c.folderMode), 0);
        }
        const int holder = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        if (c.held) {
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        {
            const OtherLocksComeAndGo others(root());
            const ActingUser acting(user, userGroup, {userGroup});
            ASSERT_TRUE(acting.ok());
            SettingsStore store;
            store.setValue("txtFind", "b");
            EXPECT_FALSE(store.sync());
            ASSERT_TRUE(store.writeFailure().has_value());
            EXPECT_EQ(store.writeFailure()->errorText(), "Error 75 (Path/File access error: " + c.text + ") ");
        }
        ::close(holder);
        EXPECT_TRUE(QFileInfo::exists(lock));
        EXPECT_EQ(fileBytes(file()), "[Vexor%20Renamer]\ntxtFind=a\n");
        ASSERT_EQ(::unlink(QFile::encodeName(lock).constData()), 0);
        QDir(folder()).removeRecursively();
    }
}

// A lock file of the user's own that the user may not read, held by a
// program, is never taken for one left by a program that has ended, however
// many locks the system lists (pages of them) and while other programs take
// and let go locks of their own listed before it. It keeps its mode.
TEST_F(UsersStoreTest, AnUnreadableLockThatAProgramHoldsIsNeverTakenForEnded)
{
    const QString lock = root() + "/config/held.lock";
    writeFileBytes(lock, "");
    ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), user, userGroup), 0);
    // The system lists locks by the processor that took them, in the order
    // of their numbers, the latest first: the holder's, and those listed
    // before it here, are taken on the last processor, so that every other
    // lock comes before it.
    cpu_set_t allowed, one;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    CPU_ZERO(&one);
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const auto unpin = qScopeGuard([&] { ::sched_setaffinity(0, sizeof allowed, &allowed); });
    const int holder = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    const auto closeHolder = qScopeGuard([&] { ::close(holder); });
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0000), 0);
    std::vector<int> listed;
    const auto closeListed = qScopeGuard([&] {
        for (int fd : listed)
            ::close(fd);
    });
    for (int n = 0; n < 400; ++n) {
        const QByteArray name = QFile::encodeName(root() + "/listed" + QString::number(n) + ".lock");
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        listed.push_back(fd);
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
    const OtherLocksComeAndGo others(root()), moreOthers(root() + "/config");
    const ActingUser acting(user, userGroup, {userGroup});
    ASSERT_TRUE(acting.ok());
    int takenForEnded = 0;
    // Each round the holder's line moves by one in the list, down it and back.
    for (int round = 0; round < 1600; ++round) {
        ASSERT_EQ(::flock(listed[size_t(round % 400)], (round / 400) % 2 == 0 ? LOCK_EX | LOCK_NB : LOCK_UN), 0);
        takenForEnded += platform::lockHolderEnded(lock) ? 1 : 0;
    }
    EXPECT_EQ(takenForEnded, 0);
    EXPECT_FALSE(platform::removeEndedLock(lock));
    EXPECT_TRUE(QFileInfo::exists(lock));
    EXPECT_EQ(std::get<2>(ownerOf(lock)), "0000");
}

// A lock file left by a program that has ended is removed only under the
// judge's flock, also one of the user's own that the user may not read: a
// holder that makes its file and takes its flock meanwhile (or another
// judge) cannot take it between the judgment and the removal.
TEST_F(UsersStoreTest, ALockIsRemovedOnlyUnderTheJudgesFlock)
{
    const QString lock = root() + "/config/ended.lock";
    const QByteArray ended =
        QByteArray::number(endedPid()) + "\nvexorren\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    const struct {
        const char* name;
        mode_t mode;
        QByteArray content;
    } cases[] = {
        {"naming a program that has ended", 0644, ended},
        {"the user may not read it, and it names no one", 0000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(lock, c.content);
        ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), user, userGroup), 0);
        const int other = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), c.mode), 0);
        bool judged = false, otherFlocked = false;
        {
            const ActingUser acting(user, userGroup, {userGroup});
            ASSERT_TRUE(acting.ok());
            EXPECT_TRUE(platform::removeEndedLock(lock, [&] {
                judged = true;
                otherFlocked = ::flock(other, LOCK_EX | LOCK_NB) == 0;
            }));
        }
        ::close(other);
        EXPECT_TRUE(judged);
        EXPECT_FALSE(otherFlocked);
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
}

// A judge that is not root cannot look at the program a process of root's
// runs: as for QLockFile, the lock it names is then no live holder's, whatever
// program (or none) the file names. Only its flock would keep it.
TEST_F(UsersStoreTest, AHolderWhoseProgramCannotBeLookedAtHoldsNoLock)
{
    LiveProcess child;
    const QByteArray& pid = child.pid;
    const QByteArray& program = child.program;
    ASSERT_FALSE(pid.isEmpty());
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QString lock = root() + "/config/judged.lock";
    for (const QByteArray& named : {program, QByteArray()}) {
        SCOPED_TRACE(named.toStdString());
        writeFileBytes(lock, pid + "\n" + named + "\n" + host + "\n");
        // The user's, so that QLockFile may take it over.
        ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), user, userGroup), 0);
        const ActingUser acting(user, userGroup, {userGroup});
        ASSERT_TRUE(acting.ok());
        EXPECT_TRUE(platform::lockHolderEnded(lock));
        QLockFile judge(lock);
        EXPECT_TRUE(judge.tryLock(0));
        judge.unlock();
    }
    child.process.kill();
    child.process.waitForFinished();
}

// As root, a lock file that is the user's link names no holder and is never
// read: nothing of the file it leads to (root's alone) is told, and the
// failure names the link instead.
TEST_F(UsersStoreTest, ARootSaveReadsNoLockFileThroughTheUsersLink)
{
    makeUsersFile("[Vexor%20Renamer]\ntxtFind=a\n", 0644);
    const QString lock = file() + ".lock";
    const QString secret = root() + "/etc/secret";
    writeFileBytes(secret, "4242\nprog\nSECRET-LINE-3\n");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(secret, lock));
    ASSERT_EQ(::lchown(QFile::encodeName(lock).constData(), user, userGroup), 0);
    EXPECT_FALSE(platform::readLockInfo(lock).has_value());
    {
        SettingsStore store;
        store.setValue("txtFind", "b");
        EXPECT_FALSE(store.sync());
        ASSERT_TRUE(store.writeFailure().has_value());
        EXPECT_EQ(store.writeFailure()->errorText(),
                  "Error 75 (Path/File access error: no program that holds it could be read from the lock file " +
                      lock + ": " + lock +
                      " is a symbolic link owned by user 65534 in a folder another user may change; a run as root "
                      "does not follow it) ");
    }
    EXPECT_EQ(fileBytes(secret), "4242\nprog\nSECRET-LINE-3\n");
    EXPECT_TRUE(QFileInfo(lock).isSymLink());
    EXPECT_EQ(fileBytes(file()), "[Vexor%20Renamer]\ntxtFind=a\n");

    // Nor do the texts about a lock look at root's file through the user's
    // link in the place of its folder: they name the link.
    const QString linked = root() + "/config/linked";
    ASSERT_TRUE(QFile::link(root() + "/etc", linked));
    ASSERT_EQ(::lchown(QFile::encodeName(linked).constData(), user, userGroup), 0);
    for (const QString& text :
         {platform::whyLockStays(linked + "/secret"), platform::whyLockUnread(linked + "/secret")}) {
        EXPECT_EQ(text, linked +
                            " is a symbolic link owned by user 65534 in a folder another user may change; a run as "
                            "root does not follow it");
    }
}

namespace {

// While it lives, a thread of its own swaps the entry `path` with each of
// `others` and back, over and over, as a user races a root run.
class Swapper {
public:
    Swapper(const QString& path, const QStringList& others)
        : thread_([this, path = QFile::encodeName(path), others] {
              while (!stop_) {
                  for (const QString& other : others) {
                      const QByteArray swapped = QFile::encodeName(other);
                      for (int twice = 0; twice < 2; ++twice) {
                          if (::renameat2(AT_FDCWD, path.constData(), AT_FDCWD, swapped.constData(), RENAME_EXCHANGE) !=
                              0)
                              failed_ = true;
                          ++swaps_;
                          // Each state for a moment, so that runs get past
                          // some checks before the next swap.
                          const timespec nap{0, 50 * 1000};
                          ::nanosleep(&nap, nullptr);
                      }
                  }
              }
          })
    {
    }
    ~Swapper()
    {
        stop_ = true;
        thread_.join();
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;
    int swaps() const { return swaps_; }
    // Whether a swap failed, which may leave the entries swapped.
    bool failed() const { return failed_; }

private:
    std::atomic<bool> stop_{false}, failed_{false};
    std::atomic<int> swaps_{0};
    std::thread thread_;
};

} // namespace

// As root with no folder for a copy of the settings (a /tmp that may not be
// written), the user swapping the settings file at any moment with a link to
// root's settings, a FIFO or a huge sparse file never gets root's settings
// read, a run held up, or the huge file read: the file is read once, from the
// walked folder, and QSettings reads those bytes.
TEST_F(UsersStoreTest, ARootReadWithNoFolderForACopyLosesNoRaceToTheUser)
{
    makeUsersFile("[Vexor%20Renamer]\ntxtFind=users\n", 0644);
    const QString secret = root() + "/etc/secret.ini";
    writeFileBytes(secret, "[Vexor%20Renamer]\ntxtFind=root's\n");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QString link = folder() + "/link", fifo = folder() + "/fifo", huge = folder() + "/huge";
    ASSERT_TRUE(QFile::link(secret, link));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    writeFileBytes(huge, "[Vexor%20Renamer]\ntxtFind=huge\n");
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), off_t(1) << 36), 0);
    for (const QString& path : {link, fifo, huge})
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user, userGroup), 0);
    int read = 0;
    {
        const Swapper swapper(file(), {link, fifo, huge});
        for (int n = 0; n < 200; ++n) {
            const SettingsStore store("Vexor Renamer", {root() + "/missing"});
            const QString found = store.value("txtFind");
            EXPECT_TRUE(found == "users" || (found.isEmpty() && store.readError() != 0))
                << found.toStdString() << " " << store.readError();
            // A refusal says which link it refused, also one swapped in at every try.
            if (store.readError() == EACCES) {
                EXPECT_NE(store.readProblem(), "could not be read");
            }
            read += found == "users";
        }
        EXPECT_GT(swapper.swaps(), 0);
        ASSERT_FALSE(swapper.failed());
    }
    // Unswapped, it reads as ever.
    EXPECT_EQ(SettingsStore("Vexor Renamer", {root() + "/missing"}).value("txtFind"), "users");
    EXPECT_GT(read, 0);
}

// As root, the user swapping the settings folder at any moment with a link
// to a folder of root's gets nothing made there: not the lock file, not the
// settings file nor its temporary file.
TEST_F(UsersStoreTest, ARootSaveMakesNothingThroughAFolderTheUserSwaps)
{
    makeUsersFile("[Vexor%20Renamer]\ntxtFind=a\n", 0644);
    const QString roots = root() + "/etc";
    writeFileBytes(roots + "/secret.ini", "[Vexor%20Renamer]\ntxtFind=root's\n");
    const QString link = root() + "/config/link";
    ASSERT_TRUE(QFile::link(roots, link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), user, userGroup), 0);
    {
        const Swapper swapper(folder(), {link});
        for (int n = 0; n < 1000; ++n) {
            SettingsStore store;
            EXPECT_NE(store.value("txtFind"), "root's");
            store.setValue("txtFind", QString::number(n));
            // A refusal says which link it refused, wherever the swap met the save.
            if (!store.sync() && store.writeFailure()) {
                EXPECT_NE(store.writeFailure()->errorText(), "Error 70 (Permission denied) ");
            }
        }
        EXPECT_GT(swapper.swaps(), 0);
        EXPECT_FALSE(swapper.failed());
    }
    EXPECT_EQ(QDir(roots).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"secret.ini"});
    EXPECT_EQ(fileBytes(roots + "/secret.ini"), "[Vexor%20Renamer]\ntxtFind=root's\n");
}
