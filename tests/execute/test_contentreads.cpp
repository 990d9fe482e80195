// A run reads the entries whose content its rule wants (media values, HTML
// titles, types by content, MP3 tags) only in the folder it holds for them,
// never again by their paths, and as root never through a link that another
// user may change: nothing of a file the user may not read reaches a name.
#include "run_fixture.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QDirIterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
// What the files the user may not read hold, and what no name may show.
const QString kSecret = QStringLiteral("RootSecret");

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray gif(int width, int height)
{
    QByteArray b("GIF89a");
    for (const int v : {width, height})
        b += char(v & 0xff), b += char(v >> 8);
    b += QByteArray("\xF7\x00\x00", 3);
    return b + QByteArray(40, '\0');
}

QByteArray html(const QString& title)
{
    return "<html><head><title>" + title.toUtf8() + "</title></head></html>";
}

QByteArray zip()
{
    return QByteArray("PK\x03\x04", 4) + QByteArray(60, '\x01');
}

// A rule, the files of the user's folder it reads and the names it gives
// them, and the files of root's folder of the same names.
struct Rule {
    const char* what;
    std::function<void()> select;
    std::vector<std::pair<QString, QByteArray>> mine;
    QStringList named; // the user's files after the run, sorted
    std::vector<std::pair<QString, QByteArray>> roots;
};

} // namespace

class ContentReadsTest : public RunRenameTest {
protected:
    // Root's folder, which only root may enter when the test runs as root.
    QString secret() const { return root() + "/secret"; }

    void format(const QString& pattern)
    {
        ctl<platform::TabStrip>("TabStrip")->selectKey("Format");
        ctl<platform::OptionButton>("chkFormatTab_Format")->select();
        ctl<platform::TextBox>("txtFormat")->setText(pattern);
        // A file without the values keeps its name.
        ctl<platform::CheckBox>("chkFormatAllMustBeAvailable")->setValue(1);
    }
    void detection()
    {
        ctl<platform::TabStrip>("TabStrip")->selectKey("Format");
        ctl<platform::OptionButton>("chkFormatTab_Detect")->select();
        ctl<platform::CheckBox>("chkFileDetect_TryText")->setValue(1);
    }
    void mp3Titles()
    {
        ctl<platform::TabStrip>("TabStrip")->selectKey("Mp3");
        ctl<platform::TextBox>("txtMp3Format")->setText("<TITLE>");
    }
    // The four rules that read a file, each on files the user owns and on
    // root's files of the same names.
    std::vector<Rule> rules()
    {
        return {
            {"media values",
             [&] { format("<NAME>-<WIDTH>x<HEIGHT>.<EXT>"); },
             {{"a.gif", gif(10, 20)}, {"b.gif", gif(11, 21)}},
             {"a-10x20.gif", "b-11x21.gif"},
             {{"a.gif", gif(321, 123)}, {"b.gif", gif(321, 123)}}},
            {"HTML titles",
             [&] { format("<HTMLTITLE>.<EXT>"); },
             {{"a.html", html("Mine A")}, {"b.html", html("Mine B")}},
             {"Mine A.html", "Mine B.html"},
             {{"a.html", html(kSecret)}, {"b.html", html(kSecret)}}},
            {"MP3 tags",
             [&] { mp3Titles(); },
             {{"a.mp3", mp3WithId3v1("Me", "Mine A")}, {"b.mp3", mp3WithId3v1("Me", "Mine B")}},
             {"Mine A.mp3", "Mine B.mp3"},
             {{"a.mp3", mp3WithId3v1("Root", kSecret.toUtf8())}, {"b.mp3", mp3WithId3v1("Root", kSecret.toUtf8())}}},
            {"types by content",
             [&] { detection(); },
             {{"a.dat", gif(10, 20)}, {"b.dat", "plain words"}},
             {"a.gif", "b.txt"},
             {{"a.dat", zip()}, {"b.dat", zip()}}},
        };
    }
    static void fill(const QString& folder, const std::vector<std::pair<QString, QByteArray>>& files)
    {
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [name, content] : files) {
            QFile f(folder + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
    }
    static QStringList namesIn(const QString& folder)
    {
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        names.sort();
        return names;
    }
    // No name below the temporary root shows a byte of root's files.
    void expectNoSecretInAnyName()
    {
        QDirIterator it(root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next().section('/', -1);
            EXPECT_FALSE(name.contains(kSecret) || name.contains("321") || name.endsWith(".zip")) << name.toStdString();
        }
    }
    void clickAndClose()
    {
        w->updateExecuteButton();
        ASSERT_TRUE(ctl<QPushButton>("cmdExecute")->isEnabled());
        QTest::mouseClick(ctl<QPushButton>("cmdExecute"), Qt::LeftButton);
        if (FrmExecute* lw = logWin())
            lw->unload();
    }
    QStringList warnings(qsizetype from) { return activity().mid(from).filter("WARNING"); }
    static QString refusedLink(const QString& path, const QString& why)
    {
        return "WARNING: Couldn't read file <" + path + "> for its new name: it is a symbolic link " + why +
               "; a run as root does not follow it";
    }
    // Starts the window on the first call, else lists the working folder anew.
    void listAgain()
    {
        if (!w)
            start();
        listWork();
    }
};

// A user's folder holds the user's links to root's files: a root run names
// no link after those files. A rule that follows links (the media values)
// gives such a link the values of a file that has none, and the log says
// why; the others never read a link.
TEST_F(ContentReadsTest, ARootRunNamesNoLinkOfAUserAfterRootsFiles)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    for (const Rule& rule : rules()) {
        SCOPED_TRACE(rule.what);
        ASSERT_NO_FATAL_FAILURE(fill(secret(), rule.roots));
        ASSERT_EQ(::chmod(native(secret()).constData(), 0700), 0);
        ASSERT_NO_FATAL_FAILURE(fill(work(), {rule.mine.front()}));
        const QString linked = rule.mine.back().first;
        ASSERT_NO_FATAL_FAILURE(makeLink(secret() + "/" + linked, work() + "/" + linked, kNobody));
        for (const QString& entry : {work(), work() + "/" + rule.mine.front().first})
            ASSERT_EQ(::lchown(native(entry).constData(), kNobody, kNobody), 0);
        listAgain();
        rule.select();
        const qsizetype logBefore = activity().size();
        ASSERT_NO_FATAL_FAILURE(clickAndClose());

        expectNoSecretInAnyName();
        EXPECT_EQ(namesIn(work()), QStringList({rule.named.front(), linked}));
        EXPECT_EQ(namesIn(secret()), QStringList({"a" + linked.mid(1), linked}));
        const bool followsLinks = QString(rule.what) == "media values";
        EXPECT_EQ(warnings(logBefore),
                  followsLinks ? QStringList{refusedLink(work() + "/" + linked,
                                                         "owned by user 65534 in a folder another user may change")}
                               : QStringList());
        EXPECT_EQ(exitStatusFor(w->executeState().run.outcome), followsLinks ? 1 : 0);
    }
}

// A link of the runner's own in a folder only the runner (or root) may
// change is followed as before: a user's own links in the user's run, and
// root's own links in root's folders.
TEST_F(ContentReadsTest, TheRunnersOwnLinkInItsOwnFolderGivesTheValuesOfItsFile)
{
    ASSERT_NO_FATAL_FAILURE(fill(secret(), {{"img.gif", gif(321, 123)}}));
    ASSERT_NO_FATAL_FAILURE(fill(work(), {{"mine.gif", gif(10, 20)}}));
    ASSERT_NO_FATAL_FAILURE(makeLink(secret() + "/img.gif", work() + "/x.gif", std::nullopt));
    ASSERT_EQ(::chmod(native(work()).constData(), 0755), 0);
    start();
    listWork();
    format("<NAME>-<WIDTH>x<HEIGHT>.<EXT>");
    const qsizetype logBefore = activity().size();
    ASSERT_NO_FATAL_FAILURE(clickAndClose());
    EXPECT_EQ(namesIn(work()), QStringList({"mine-10x20.gif", "x-321x123.gif"}));
    EXPECT_TRUE(QFileInfo(work() + "/x-321x123.gif").isSymLink());
    EXPECT_EQ(warnings(logBefore), QStringList());
    EXPECT_EQ(exitStatusFor(w->executeState().run.outcome), 0);
}

// The user swaps the working folder for a link to root's folder holding the
// same names after the run has begun in it: the rest of its entries are
// still read in the folder the run holds, the one it listed, and renamed
// there. Their sizes and times are looked at there too.
TEST_F(ContentReadsTest, AFolderSwappedDuringTheRunIsReadOnlyWhereTheRunHoldsIt)
{
    const QString spare = root() + "/spare";
    std::vector<Rule> all = rules();
    all.push_back({"sizes",
                   [&] { format("<NAME>-<SIZEB>.<EXT>"); },
                   {{"a.txt", "12345"}, {"b.txt", "123456"}},
                   {"a-5.txt", "b-6.txt"},
                   {{"a.txt", QByteArray(321, 'r')}, {"b.txt", QByteArray(321, 'r')}}});
    for (const Rule& rule : all) {
        SCOPED_TRACE(rule.what);
        ASSERT_NO_FATAL_FAILURE(fill(work(), rule.mine));
        listAgain();
        rule.select();
        ASSERT_NO_FATAL_FAILURE(fill(secret(), rule.roots));
        ASSERT_EQ(::chmod(native(secret()).constData(), 0700), 0);
        ASSERT_NO_FATAL_FAILURE(makeLink(secret(), spare, std::nullopt));
        // Once the run has renamed its first entry, in the folder it holds.
        const qsizetype logBefore = activity().size();
        atFirst([&] { return !activity().mid(logBefore).filter("File Renamed: ").isEmpty(); },
                [&] { ASSERT_NO_FATAL_FAILURE(exchangeEntries(work(), spare)); });
        ASSERT_NO_FATAL_FAILURE(clickAndClose());

        ASSERT_TRUE(QFileInfo(work()).isSymLink()) << "swapped during the run";
        expectNoSecretInAnyName();
        EXPECT_EQ(namesIn(spare), rule.named) << "the folder listed, now elsewhere";
        EXPECT_EQ(namesIn(secret()), QStringList({rule.roots[0].first, rule.roots[1].first})) << "root's, untouched";
        EXPECT_EQ(warnings(logBefore), QStringList());
        ASSERT_NO_FATAL_FAILURE(exchangeEntries(work(), spare));
        ASSERT_TRUE(QFile::remove(spare));
    }
}

// The user swaps a file of the listed folder for a link to root's file of the
// same name during the run: the entry is read in the held folder without
// following it, and gives nothing of root's file (as root, the rule that
// follows links says why).
TEST_F(ContentReadsTest, AFileSwappedForALinkDuringTheRunGivesNothingOfWhatItNames)
{
    const bool asRoot = ::geteuid() == 0;
    for (const Rule& rule : rules()) {
        SCOPED_TRACE(rule.what);
        const bool followsLinks = QString(rule.what) == "media values";
        if (followsLinks && !asRoot)
            continue; // a user's own link in the user's run is the user's to follow
        ASSERT_NO_FATAL_FAILURE(fill(work(), rule.mine));
        ASSERT_NO_FATAL_FAILURE(fill(secret(), rule.roots));
        ASSERT_EQ(::chmod(native(secret()).constData(), 0700), 0);
        listAgain();
        rule.select();
        const QString swapped = rule.mine.back().first;
        const qsizetype logBefore = activity().size();
        atFirst([&] { return !activity().mid(logBefore).filter("File Renamed: ").isEmpty(); },
                [&] {
                    ASSERT_TRUE(QFile::remove(work() + "/" + swapped));
                    ASSERT_NO_FATAL_FAILURE(makeLink(secret() + "/" + swapped, work() + "/" + swapped,
                                                     asRoot ? std::optional(kNobody) : std::nullopt));
                });
        ASSERT_NO_FATAL_FAILURE(clickAndClose());

        expectNoSecretInAnyName();
        EXPECT_EQ(namesIn(work()), QStringList({rule.named.front(), swapped}));
        EXPECT_TRUE(QFileInfo(work() + "/" + swapped).isSymLink());
        EXPECT_EQ(warnings(logBefore), followsLinks
                                           ? QStringList{refusedLink(work() + "/" + swapped, "owned by user 65534")}
                                           : QStringList());
    }
}

// The counts of a folder's files and bytes are read where its content is: a
// folder swapped for root's during the run is not counted into a name.
TEST_F(ContentReadsTest, AFolderSwappedDuringTheRunIsCountedOnlyWhereTheRunHoldsIt)
{
    const QString spare = root() + "/spare";
    for (const QString& folder : {work() + "/a", work() + "/b"})
        ASSERT_NO_FATAL_FAILURE(fill(folder, {{"one.txt", "1"}, {"two.txt", "22"}}));
    for (const QString& folder : {secret() + "/a", secret() + "/b"}) {
        std::vector<std::pair<QString, QByteArray>> many;
        for (int i = 0; i < 321; ++i)
            many.push_back({QString::number(i), QByteArray(1, 'r')});
        ASSERT_NO_FATAL_FAILURE(fill(folder, many));
    }
    ASSERT_EQ(::chmod(native(secret()).constData(), 0700), 0);
    ASSERT_NO_FATAL_FAILURE(makeLink(secret(), spare, std::nullopt));
    start();
    ctl<platform::CheckBox>("chkDirs")->setValue(1);
    listWork();
    format("<NAME>-<DIRFILES>-<SDIRSIZEB>");
    // Once the run has renamed its first folder (the last listed), in the folder it holds.
    const qsizetype logBefore = activity().size();
    atFirst([&] { return !activity().mid(logBefore).filter("Directory Renamed: ").isEmpty(); },
            [&] { ASSERT_NO_FATAL_FAILURE(exchangeEntries(work(), spare)); });
    ASSERT_NO_FATAL_FAILURE(clickAndClose());

    ASSERT_TRUE(QFileInfo(work()).isSymLink()) << "swapped during the run";
    expectNoSecretInAnyName();
    EXPECT_EQ(namesIn(spare), QStringList({"a-2-3", "b-2-3"})) << "the folder listed, now elsewhere";
    EXPECT_EQ(namesIn(secret()), QStringList({"a", "b"})) << "root's, untouched";
    EXPECT_EQ(warnings(logBefore), QStringList());
}
