// The entries a name rule reads are opened relative to an open folder, only
// when they are regular files, and, as root, never through a link another
// user may change.
#include "platform/system/entrycontent.h"
#include "platform/system/fileops.h"
#include "test_support.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

constexpr uid_t kNobody = 65534;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// What the open file holds, read through its descriptor.
QByteArray contentOf(const ContentFile& file)
{
    QByteArray out(int(file.size()), '\0');
    return ::pread(file.fd(), out.data(), size_t(out.size()), 0) == file.size() ? out : QByteArray("<unread>");
}

} // namespace

class EntryContentTest : public TempEnv {
protected:
    int openFolder(const QString& path)
    {
        const int fd = ::open(native(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << path.toStdString();
        return fd;
    }
};

// A regular file opens, with its length; nothing else is opened, and a FIFO
// never makes the open wait. A link gives nothing to a reader that reads the
// entry itself, and the file it names to one that follows links (the
// runner's own link in its own folder).
TEST_F(EntryContentTest, OnlyARegularFileOpensAndALinkOnlyWhereFollowed)
{
    writeFile("file.txt", "content");
    writeFile("empty.txt");
    makeDir("dir");
    ASSERT_EQ(::mkfifo(native(work() + "/fifo").constData(), 0600), 0);
    makeLink(work() + "/file.txt", work() + "/link.txt");
    makeLink(work() + "/fifo", work() + "/fifolink");
    makeLink(work() + "/dir", work() + "/dirlink");
    makeLink(work() + "/none", work() + "/dangling");
    const struct {
        const char* name;
        QByteArray refused, followed; // the content read; "-" for nothing opened
    } cases[] = {
        {"file.txt", "content", "content"},
        {"empty.txt", "", ""},
        {"dir", "-", "-"},
        {"fifo", "-", "-"},
        {"missing", "-", "-"},
        {"link.txt", "-", "content"},
        {"fifolink", "-", "-"},
        {"dirlink", "-", "-"},
        {"dangling", "-", "-"},
        {"..", "-", "-"},
        {"dir/../file.txt", "-", "-"},
    };
    const int folder = openFolder(work());
    for (const auto& c : cases) {
        for (const Links links : {Links::Refused, Links::Followed}) {
            SCOPED_TRACE(std::string(c.name) + (links == Links::Followed ? ", followed" : ", refused"));
            QString why;
            const ContentFile file = openContentAt(folder, c.name, links, &why);
            const QByteArray expected = links == Links::Followed ? c.followed : c.refused;
            EXPECT_EQ(file.isOpen() ? contentOf(file) : QByteArray("-"), expected);
            EXPECT_EQ(file.error(), 0);
            EXPECT_EQ(why, QString());
            // The same by path, for a name of the folder itself.
            if (QByteArray(c.name).contains('/') || QByteArray(c.name) == "..")
                continue;
            const ContentFile byPath = openContent(work() + "/" + c.name, links);
            EXPECT_EQ(byPath.isOpen() ? contentOf(byPath) : QByteArray("-"), expected);
        }
    }
    ::close(folder);
}

// A regular file that may not be read says why; that is the open's failure,
// not a file without content.
TEST_F(EntryContentTest, ARegularFileThatCannotBeOpenedSaysWhy)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString locked = writeFile("locked.txt", "x");
    ASSERT_EQ(::chmod(native(locked).constData(), 0), 0);
    const ContentFile file = openContent(locked, Links::Refused);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.error(), EACCES);
}

// As root, a link is followed only where it is root's own and lies in a
// folder no other user may change; any other gives nothing and says why.
TEST_F(EntryContentTest, AsRootALinkAnotherUserMayChangeIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    const QString secret = writeFile("secret/data.bin", "root's");
    ASSERT_EQ(::chmod(native(work() + "/secret").constData(), 0700), 0);
    const struct {
        const char* folder;
        mode_t mode;
        uid_t folderOwner, linkOwner;
        const char* why; // empty: followed
    } cases[] = {
        {"roots", 0755, 0, 0, ""},
        {"sticky", 01777, 0, 0, ""},
        {"roots-others-link", 0755, 0, kNobody,
         "is a symbolic link owned by user 65534; a run as root does not follow it"},
        {"open", 0777, 0, 0,
         "is a symbolic link in a folder another user may change; a run as root does not follow it"},
        {"users", 0755, kNobody, kNobody,
         "is a symbolic link owned by user 65534 in a folder another user may change; a run as root does not follow "
         "it"},
        {"users-roots-link", 0755, kNobody, 0,
         "is a symbolic link in a folder another user may change; a run as root does not follow it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = makeDir(c.folder);
        ASSERT_NO_FATAL_FAILURE(makeLink(secret, folder + "/x.bin", c.linkOwner));
        ASSERT_EQ(::chown(native(folder).constData(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(native(folder).constData(), c.mode), 0);
        const int fd = openFolder(folder);
        QString why;
        const ContentFile file = openContentAt(fd, "x.bin", Links::Followed, &why);
        EXPECT_EQ(file.isOpen() ? contentOf(file) : QByteArray("-"), *c.why ? QByteArray("-") : QByteArray("root's"));
        EXPECT_EQ(why, QString::fromLatin1(c.why));
        EXPECT_EQ(file.error(), 0);
        // A reader that reads the entry itself gives nothing, and has nothing to say.
        why.clear();
        EXPECT_FALSE(openContentAt(fd, "x.bin", Links::Refused, &why).isOpen());
        EXPECT_EQ(why, QString());
        ::close(fd);
        // The folders the preview looks up by path hold to the same rule.
        EntryContents byPath;
        EXPECT_EQ(byPath.open(folder + "/", "x.bin", Links::Followed).isOpen(), !*c.why);
        EXPECT_EQ(byPath.takeRefusal(), QString::fromLatin1(c.why));
        EXPECT_EQ(byPath.takeRefusal(), QString()) << "said once";
    }
}

// Held folders: once a folder is open, an entry is read in it, wherever its
// path leads now, and a file swapped for a link gives nothing.
TEST_F(EntryContentTest, AHeldFolderIsReadWhereverItsPathLeadsNow)
{
    writeFile("listed/a.txt", "listed a");
    writeFile("listed/b.txt", "listed b");
    writeFile("other/a.txt", "other a");
    writeFile("other/b.txt", "other b");
    const QString listed = work() + "/listed/";
    const int held = openFolder(listed);
    EntryContents contents([&](const QString& dir) { return dir == listed ? held : -1; });

    ASSERT_NO_FATAL_FAILURE(exchangeEntries(work() + "/listed", work() + "/other"));
    EXPECT_EQ(contentOf(contents.open(listed, "a.txt", Links::Refused)), "listed a");
    EXPECT_EQ(contentOf(contents.open(listed, "a.txt", Links::Followed)), "listed a");
    EXPECT_FALSE(contents.open(work() + "/other/", "a.txt", Links::Refused).isOpen()) << "a folder not held";

    // b.txt of the held folder (now at other/) swapped for a link to a file elsewhere.
    const QString heldNow = work() + "/other";
    ASSERT_TRUE(QFile::rename(heldNow + "/b.txt", heldNow + "/b.old"));
    ASSERT_NO_FATAL_FAILURE(makeLink(work() + "/listed/b.txt", heldNow + "/b.txt",
                                     ::geteuid() == 0 ? std::optional(kNobody) : std::nullopt));
    EXPECT_FALSE(contents.open(listed, "b.txt", Links::Refused).isOpen());
    EXPECT_EQ(contents.takeRefusal(), QString());
    if (::geteuid() == 0) {
        EXPECT_FALSE(contents.open(listed, "b.txt", Links::Followed).isOpen());
        EXPECT_EQ(contents.takeRefusal(), "is a symbolic link owned by user 65534; a run as root does not follow it");
    }
    ::close(held);
}
