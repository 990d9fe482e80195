/*
 * Tests for writing a file's created, accessed and modified stamps from date and time texts, and
 * for the pure helpers that pick attribute bits and judge a stamp read back. setFileDatesAt works
 * on a name inside an open folder descriptor. It leaves alone any stamp whose texts are empty or
 * equal to the stamp's current value. It saves the previous values in OldFileDates and reports ok,
 * anyWritten, createdRefused, per-stamp changes and notKept flags, and the times asked and read
 * back. Its optional writer argument lets a test replace the actual write, for example to mimic a
 * file system that keeps other times.
 */
#include "execute/filetimes.h"
#include "platform/system/datetext.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"
#include "test_support.h"

#include <fcntl.h>
#include <QFile>
#include <unistd.h>

class FileTimesTest : public TempEnv {};

namespace {

// setFileDatesAt for the file `path`, its folder held open for the call;
// nothing done where the folder cannot be opened.
SetDatesResult setDatesOf(const QString& path, const QString& createdDate, const QString& createdTime,
                          const QString& accessedDate, const QString& accessedTime, const QString& modifiedDate,
                          const QString& modifiedTime, OldFileDates& old, const FileTimesWriter& write = {})
{
    // For "/w/t.txt" the slash is at 2, giving folder "/w/" and name "t.txt". A path without a
    // slash gives -1, so the folder text is empty, open fails and nothing is set.
    const qsizetype slash = path.lastIndexOf('/');
    // O_PATH only pins the folder for the *at calls below, so the folder need not be readable.
    const int fd = ::open(QFile::encodeName(path.left(slash + 1)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // Closes the descriptor on every way out, including the Failure thrown for a bad date text.
    struct Closed {
        int fd;
        ~Closed() { ::close(fd); }
    } closed{fd};
    return setFileDatesAt(fd, path.mid(slash + 1), createdDate, createdTime, accessedDate, accessedTime, modifiedDate,
                          modifiedTime, old, write);
}

} // namespace

TEST_F(FileTimesTest, SetsModifiedAndKeepsTheOtherStamps)
{
    const QString f = writeFile("t.txt", "x");
    // Stamps are given accessed first, then modified: accessed 1500000000.123456789, modified
    // 1500000100.000000005.
    setTimesOf(f, timespec{1500000000, 123456789}, timespec{1500000100, 5});
    OldFileDates old;
    const QDate day(2021, 5, 6);
    const auto r = setDatesOf(f, {}, {}, {}, {}, platform::dateText(day), platform::timeText(QTime(7, 8, 9)), old);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.anyWritten);
    EXPECT_FALSE(r.createdRefused);
    auto info = platform::entryInfo(f);
    EXPECT_EQ(platform::toDateTime(info->modified), QDateTime(day, QTime(7, 8, 9)));
    EXPECT_EQ(info->accessed.tv_sec, 1500000000); // untouched, to the nanosecond
    EXPECT_EQ(info->accessed.tv_nsec, 123456789);
    // The modified date before the call is saved in the same date text, for Undo.
    EXPECT_EQ(old.modifiedDate, platform::dateText(QDateTime::fromSecsSinceEpoch(1500000100).date()));
}

TEST_F(FileTimesTest, DateOnlyKeepsTheTimeOfDayAndReadOnlyModeStays)
{
    const QString f = writeFile("ro.txt", "x");
    const QDateTime before(QDate(2020, 1, 2), QTime(13, 14, 15));
    setTimesOf(f, std::nullopt, platform::toTimespec(before));
    setAttributesOf(f, platform::attr::ReadOnly);
    const auto modeBefore = platform::entryInfo(f)->mode;
    OldFileDates old;
    // An empty time text takes the old time of day, so 2022-02-03 plus 13:14:15 is expected.
    const auto r = setDatesOf(f, {}, {}, {}, {}, platform::dateText(QDate(2022, 2, 3)), {}, old);
    EXPECT_TRUE(r.ok);
    const auto info = platform::entryInfo(f);
    EXPECT_EQ(platform::toDateTime(info->modified), QDateTime(QDate(2022, 2, 3), QTime(13, 14, 15)));
    // The full mode is compared, so the read-only bit set above must come through unchanged.
    EXPECT_EQ(info->mode, modeBefore);
}

TEST_F(FileTimesTest, CreationTimeIsRefusedUnlessUnchanged)
{
    const QString f = writeFile("c.txt", "x");
    FileStamps stamps;
    // getFileDates reads the stamps as shown, so the first call repeats the creation time to the
    // second.
    ASSERT_TRUE(getFileDates(f, stamps));
    OldFileDates old;
    // The time shown, to the second: no change, nothing refused.
    auto r = setDatesOf(f, platform::dateText(stamps.created.date()), platform::timeText(stamps.created.time()), {}, {},
                        {}, {}, old);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.createdRefused);
    // Another creation time is refused while the modified time is still set.
    r = setDatesOf(f, platform::dateText(QDate(2001, 1, 1)), {}, {}, {}, platform::dateText(QDate(2002, 2, 2)), {},
                   old);
    // The refused creation time does not stop the modified date asked with it.
    EXPECT_TRUE(r.createdRefused);
    EXPECT_TRUE(r.anyWritten);
    EXPECT_EQ(platform::toDateTime(platform::entryInfo(f)->modified).date(), QDate(2002, 2, 2));
}

TEST_F(FileTimesTest, MissingFilesDirectoriesAndBadTexts)
{
    OldFileDates old;
    old.modifiedDate = "kept";
    // A missing file and a folder both give ok false, and neither touches `old`.
    EXPECT_FALSE(setDatesOf(work() + "/none", {}, {}, {}, {}, "1/1/2020", {}, old).ok);
    EXPECT_FALSE(setDatesOf(makeDir("d"), {}, {}, {}, {}, "1/1/2020", {}, old).ok);
    EXPECT_EQ(old.modifiedDate, "kept");
    const QString f = writeFile("t.txt");
    const auto before = platform::entryInfo(f)->modified;
    // The text is parsed before any write: the nanoseconds below prove the file was not rewritten.
    EXPECT_THROW(setDatesOf(f, {}, {}, {}, {}, "not a date", {}, old), platform::Failure);
    EXPECT_EQ(platform::entryInfo(f)->modified.tv_nsec, before.tv_nsec);
}

TEST(Attributes, WantedBitsFollowTheBoxes)
{
    using namespace platform::attr;
    // Read-only cleared, hidden set, system and archive kept, on R--A: -H-A.
    EXPECT_EQ(wantedAttributes(ReadOnly | Archive, 0, 1, 2, 2), Hidden | Archive);
    // With all kept, the Directory bit of the current value is not among the bits wanted.
    EXPECT_EQ(wantedAttributes(ReadOnly | Archive | Directory, 2, 2, 2, 2), ReadOnly | Archive);
    // Hidden is cleared and archive stays clear, so Hidden with 1,0,1,0 gives ReadOnly|System.
    EXPECT_EQ(wantedAttributes(Hidden, 1, 0, 1, 0), ReadOnly | System);
}

TEST_F(FileTimesTest, ANewValueEqualToTheOldOneIsNoChangeAndNotRewritten)
{
    const QString f = writeFile("same.txt", "x");
    const QDateTime when(QDate(2020, 6, 7), QTime(8, 9, 10));
    // Both stamps fall in the same second as `when` but carry fractions 444 and 555, so a rewrite
    // would show in tv_nsec.
    setTimesOf(f, timespec{platform::toTimespec(when).tv_sec, 444}, timespec{platform::toTimespec(when).tv_sec, 555});
    OldFileDates old;
    const QString d = platform::dateText(when.date()), t = platform::timeText(when.time());
    const struct {
        const char* what;
        QString accessedDate, accessedTime, modifiedDate, modifiedTime;
        // Indexes are created, accessed, modified.
        std::array<bool, 3> changes;
    } cases[] = {
        {"nothing asked", {}, {}, {}, {}, {false, false, false}},
        {"the same date", {}, {}, d, {}, {false, false, false}},
        {"the same date and time", d, t, d, t, {false, false, false}},
        {"another time for access only", {}, platform::timeText(QTime(1, 2, 3)), d, t, {false, true, false}},
    };
    for (const auto& c : cases) {
        const auto r = setDatesOf(f, {}, {}, c.accessedDate, c.accessedTime, c.modifiedDate, c.modifiedTime, old);
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.changes, c.changes) << c.what;
        // Only accessed and modified are ever written here, so the created flag never counts.
        EXPECT_EQ(r.anyWritten, c.changes[1] || c.changes[2]) << c.what;
        // Even when accessed is rewritten, the modified stamp is left out of the write and keeps
        // its 555.
        EXPECT_EQ(platform::entryInfo(f)->modified.tv_nsec, 555) << c.what; // the unchanged stamp keeps its fraction
    }
    EXPECT_EQ(platform::toDateTime(platform::entryInfo(f)->accessed), QDateTime(when.date(), QTime(1, 2, 3)));
}

// A time read back is the one asked when it is the same second, or, where the
// file system keeps times in coarser steps (FAT), within that step.
TEST(KeptAsAsked, TheSameSecondOrWithinTheFileSystemsStep)
{
    const qint64 asked = 1700000001;
    const struct {
        const char* what;
        timespec kept;
        qint64 step;
        bool same;
    } cases[] = {
        {"the same second", {asked, 0}, 1, true},
        {"the same second with a fraction", {asked, 999999999}, 1, true},
        {"one second later", {asked + 1, 0}, 1, false},
        {"one second earlier", {asked - 1, 0}, 1, false},
        {"cut to FAT's two seconds", {asked - 1, 0}, 2, true},
        {"two seconds off on FAT", {asked - 2, 0}, 2, false},
        {"FAT's day of an access", {asked - 86399, 0}, 86400, true},
        {"the day before on FAT", {asked - 86400, 0}, 86400, false},
        {"ext4's last second for 9999", {16725225599, 0}, 1, false},
    };
    // The cases hold a kept second within `step` at or below the asked one, fractions ignored:
    // with step 2, asked-1 passes and asked-2 fails.
    for (const auto& c : cases)
        EXPECT_EQ(keptAsAsked(c.kept, asked, c.step), c.same) << c.what;
}

// The stamps are read back after the write: a file system that keeps another
// time than asked (here one that keeps nothing after 2100) is told apart
// from one that keeps it, and a file gone before the read is not taken as kept.
TEST_F(FileTimesTest, TheWrittenStampsAreReadBack)
{
    // Seconds of 2100-01-01 00:00 in local time; every later stamp is written as this one.
    const qint64 lastKept = QDateTime(QDate(2100, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    // Used as the writer: it cuts any stamp past lastKept, acting as a file system that keeps
    // nothing after 2100.
    const auto upTo2100 = [lastKept](int dirFd, const QByteArray& name, const std::optional<timespec>& a,
                                     const std::optional<timespec>& m) {
        const auto cut = [lastKept](const std::optional<timespec>& t) {
            return t && t->tv_sec > lastKept ? std::optional<timespec>(timespec{lastKept, 0}) : t;
        };
        platform::setFileTimesAt(dirFd, name, cut(a), cut(m));
    };
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    const QString d = platform::dateText(QDate(2200, 5, 6)), t = platform::timeText(QTime(7, 8, 9));
    const QString kept = platform::dateText(QDate(2050, 1, 2));
    const struct {
        const char* what;
        QString accessedDate, modifiedDate;
        std::array<bool, 3> notKept;
        QDateTime modifiedAfter;
    } cases[] = {
        {"modified after the range", {}, d, {false, false, true}, QDateTime::fromSecsSinceEpoch(lastKept)},
        {"accessed after the range, modified kept",
         d,
         kept,
         {false, true, false},
         QDateTime(QDate(2050, 1, 2), QTime(7, 8, 9))},
        {"both kept", kept, kept, {false, false, false}, QDateTime(QDate(2050, 1, 2), QTime(7, 8, 9))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString f = writeFile("r.txt", "x");
        setTimesOf(f, platform::toTimespec(old), platform::toTimespec(old));
        OldFileDates olds;
        // An accessed time is passed only with an accessed date; with both empty the accessed
        // stamp is left alone.
        const auto r = setDatesOf(f, {}, {}, c.accessedDate, c.accessedDate.isEmpty() ? QString() : t, c.modifiedDate,
                                  t, olds, upTo2100);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.anyWritten);
        EXPECT_TRUE(r.readBack);
        EXPECT_EQ(r.notKept, c.notKept);
        EXPECT_EQ(r.after.modified, c.modifiedAfter);
        EXPECT_EQ(r.after.modified, platform::toDateTime(platform::entryInfo(f)->modified));
        EXPECT_EQ(r.asked[2], QDateTime(platform::parseDateText(c.modifiedDate).value(), QTime(7, 8, 9)));
        // The previous modified stamp (2001) is saved whole, not only as text.
        EXPECT_EQ(olds.modifiedStamp.tv_sec, platform::toTimespec(old).tv_sec); // for Undo
    }

    // A file gone between the write and the read: its times are not known.
    const QString gone = writeFile("gone.txt", "x");
    OldFileDates olds;
    // This writer removes the file right after writing, so the read that follows finds nothing.
    const auto r = setDatesOf(
        gone, {}, {}, {}, {}, kept, t, olds,
        [](int dirFd, const QByteArray& name, const std::optional<timespec>& a, const std::optional<timespec>& m) {
            platform::setFileTimesAt(dirFd, name, a, m);
            ::unlinkat(dirFd, name.constData(), 0);
        });
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.readBack);
    // A stamp that could not be read back counts as not kept, never as kept.
    EXPECT_EQ(r.notKept, (std::array<bool, 3>{false, false, true}));
}

// On the test machine's own file system: a time it does not keep is found out.
TEST_F(FileTimesTest, ATimeTheFileSystemDoesNotKeepIsFoundOnDisk)
{
    // The last second of year 9999 and an early 1752 time are beyond the range many file systems
    // store.
    for (const QDateTime& asked :
         {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(1752, 9, 14), QTime(0, 0, 1))}) {
        SCOPED_TRACE(asked.toString(Qt::ISODate).toStdString());
        // keptModifiedTime gives what this folder's file system actually stores for the asked
        // time, which the run must report.
        const QDateTime kept = keptModifiedTime(work(), asked);
        const QString f = writeFile("disk.txt", "x");
        OldFileDates olds;
        const auto r =
            setDatesOf(f, {}, {}, {}, {}, platform::dateText(asked.date()), platform::timeText(asked.time()), olds);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.readBack);
        EXPECT_EQ(r.after.modified, kept);
        EXPECT_EQ(r.notKept[2], kept != asked);
    }
    const int folder = ::open(QFile::encodeName(work()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // A step of 1 for modified means this file system keeps whole seconds, unlike FAT's two.
    EXPECT_EQ(platform::timeStepsAt(folder).modified, 1); // no FAT here
    ::close(folder);
}
