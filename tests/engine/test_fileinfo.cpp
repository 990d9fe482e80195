/*
 * Tests how file names are split into base and extension, how name parts are cut by a marker
 * pattern, and how a FileInfo record is filled from an entry of a temporary work folder. The
 * pattern tests call splitFileInfoName and cutNameParts directly. The fixture tests write files
 * first, then call getFileInfo with RenameOptions and a FormatContext built on a seeded
 * RandomSource. getFileInfo drops one trailing "/" from the directory variable it is passed,
 * reuses the record when the same key is asked for again, and returns false with an empty record
 * when the entry is missing.
 */
#include "engine/fileinfo.h"
#include "engine/format.h"
#include "engine/logs.h"
#include "engine/random.h"
#include "engine/renameoptions.h"
#include "platform/system/fileops.h"
#include "test_support.h"

#include <QDir>

// The split is at the last dot, so "archive.tar.gz" keeps "archive.tar" as its base. A name whose
// only dot leads it, such as ".profile", gets an empty base and the whole name as its extension. A
// trailing dot gives an empty extension.
TEST(FileInfoName, SplitRule)
{
    const struct {
        const char* name;
        const char* base;
        const char* ext;
    } cases[] = {
        {"README", "README", ""}, {".profile", "", ".profile"},
        {"a.b.c", "a.b", "c"},    {"archive.tar.gz", "archive.tar", "gz"},
        {"ends.", "ends", ""},    {"x.y", "x", "y"},
    };
    for (const auto& c : cases) {
        const NameSplit s = splitFileInfoName(QString::fromUtf8(c.name));
        EXPECT_EQ(s.baseName, QString::fromUtf8(c.base)) << c.name;
        EXPECT_EQ(s.ext, QString::fromUtf8(c.ext)) << c.name;
    }
}

// Part 0 holds whatever follows the last matched literal, as " x" shows. Literals match
// case-sensitively, so "track 05" fills nothing. With no literal between two markers, the first
// gets nothing and the second takes all.
TEST(NameParts, PatternExamples)
{
    // Expected parts 0..3; later parts are always empty here.
    const struct {
        const char* pattern;
        const char* source;
        std::array<const char*, 4> parts;
    } cases[] = {
        {"<%1> - <%2>", "Artist - Title", {"", "Artist", "Title", ""}},
        {"<%1>_<%2>", "a_b_c", {"", "a", "b_c", ""}},
        {"<%1> (<%2>)", "Song (Live) x", {" x", "Song", "Live", ""}},
        {"Track <%1>", "Track 05", {"", "05", "", ""}},
        {"Track <%1>", "track 05", {"", "", "", ""}},
        {"<%1> <<%2>>", "Title [Remix]", {"", "Title", "Remix", ""}},
        {"<%1><%2>", "abc", {"", "", "abc", ""}},
        {"<%1> - <%2>", "NoSeparator", {"", "", "", ""}},
        // A typed "[%2]" is the marker too; "<%0>" is plain text.
        {"<%1>-[%2]", "x-y", {"", "x", "y", ""}},
        {"<%1>.<%0>", "a.[%0]", {"", "a", "", ""}},
        // A later literal that is missing keeps the parts cut before it.
        {"<%1>-<%2>+<%3>", "a-b", {"", "a", "", ""}},
        // A marker used twice keeps its last value.
        {"<%1>-<%1>-<%2>", "a-b-c", {"", "b", "c", ""}},
        {"<%3>", "whole", {"", "", "", "whole"}},
    };
    for (const auto& c : cases) {
        const auto parts = cutNameParts(QString::fromUtf8(c.source), QString::fromUtf8(c.pattern));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(parts[k], QString::fromUtf8(c.parts[k])) << c.pattern << " on " << c.source << " part " << k;
        // cutNameParts yields ten parts, and only the markers used in a pattern are ever filled.
        for (int k = 4; k < 10; ++k)
            EXPECT_TRUE(parts[k].isEmpty());
    }
}

// random is declared before context because context is initialized from it, and members are built
// in declaration order. Seed 1 makes the draws repeat from run to run.
class FileInfoTest : public TempEnv {
protected:
    RandomSource random{1};
    FormatContext context{.random = random};
    RenameOptions options;
    void SetUp() override
    {
        TempEnv::SetUp();
        // formatText must use a part marker, or no parts are cut.
        options.formatText = QStringLiteral("<%1>-<%2>");
        options.formatParts = QStringLiteral("<%1> - <%2>");
    }
};

TEST_F(FileInfoTest, FillsNamesSizeTimesAndParent)
{
    const QString path = writeFile("Music/Rock/Artist - Title.mp3", QByteArray(1234, 'x'));
    const timespec when{1700000000, 0};
    // The access time is given first and the modification time second, as the checks on accessed
    // and modified show.
    setTimesOf(path, timespec{1600000000, 0}, when);
    QString dir = work() + "/Music/Rock/";
    FileInfo info;
    ASSERT_TRUE(getFileInfo("Artist - Title.mp3", dir, info, options, context));
    EXPECT_EQ(dir, work() + "/Music/Rock"); // one trailing "/" removed in the caller's variable
    EXPECT_EQ(info.key, "Artist - Title.mp3");
    EXPECT_EQ(info.fullName, "Artist - Title.mp3");
    EXPECT_EQ(info.baseName, "Artist - Title");
    EXPECT_EQ(info.ext, "mp3");
    EXPECT_EQ(info.size, 1234);
    EXPECT_EQ(info.parent, "Rock");
    EXPECT_EQ(platform::toDateTime(info.modified), platform::toDateTime(when));
    EXPECT_EQ(platform::toDateTime(info.accessed), platform::toDateTime(timespec{1600000000, 0}));
    // The creation time cannot be set, so it is compared with what the platform reports for the
    // same entry.
    EXPECT_EQ(platform::toDateTime(info.created), platform::createdTime(*platform::entryInfo(path)));
    EXPECT_EQ(info.parts[1], "Artist");
    EXPECT_EQ(info.parts[2], "Title");
}

TEST_F(FileInfoTest, SecondRequestIsFreeAndOtherCaseRefills)
{
    writeFile("Song.txt", "abc");
    QString dir = work() + "/";
    FileInfo info;
    ASSERT_TRUE(getFileInfo("Song.txt", dir, info, options, context));
    // After the file is removed, only the record kept in info can answer the next call with the
    // same name.
    ASSERT_TRUE(QFile::remove(work() + "/Song.txt"));
    EXPECT_TRUE(getFileInfo("Song.txt", dir, info, options, context)); // from the record
    EXPECT_EQ(info.size, 3);
    // A key that differs only in case is not reused: the entry is looked up again, and since none
    // exists the record is cleared.
    EXPECT_FALSE(getFileInfo("song.txt", dir, info, options, context)); // other case: looked up
    EXPECT_TRUE(info.key.isEmpty());
}

// A missing entry is not an error. Nothing is counted in errorLogged and no error file is created.
TEST_F(FileInfoTest, MissingEntryGivesEmptyRecordWithoutLogLine)
{
    Logs logs(programFolder());
    context.logs = &logs;
    QString dir = work() + "/";
    FileInfo info;
    EXPECT_FALSE(getFileInfo("ghost.txt", dir, info, options, context));
    EXPECT_TRUE(info.key.isEmpty());
    EXPECT_TRUE(info.baseName.isEmpty());
    EXPECT_EQ(info.size, 0);
    EXPECT_EQ(logs.errorLogged, 0);
    EXPECT_FALSE(QFile::exists(logs.errorFile()));
}

TEST_F(FileInfoTest, DirectoryEntryAndRootParent)
{
    makeDir("Albums/2004");
    QString dir = work() + "/Albums/";
    FileInfo info;
    ASSERT_TRUE(getFileInfo("2004", dir, info, options, context));
    EXPECT_EQ(info.baseName, "2004");
    EXPECT_EQ(info.size, 0);
    EXPECT_EQ(info.parent, "Albums");

    // The root "/" loses its slash and becomes empty, so an entry directly under it has no parent
    // name. This assumes "/tmp" exists.
    QString root = QStringLiteral("/");
    FileInfo top;
    ASSERT_TRUE(getFileInfo("tmp", root, top, options, context));
    EXPECT_EQ(root, "");
    EXPECT_EQ(top.parent, "");
}

// Parts are cut only when formatText uses a marker, formatParts is not empty, detectMode is off,
// the context is in the format rename mode, and the name is among the processed parts.
TEST_F(FileInfoTest, PartsAreCutOnlyWhenUsedAndInFormatMode)
{
    writeFile("Artist - Title.mp3");
    const QString name = QStringLiteral("Artist - Title.mp3");
    struct Case {
        const char* what;
        std::function<void(RenameOptions&, FormatContext&)> change;
        const char* part1;
    };
    const std::vector<Case> cases = {
        {"base name", [](RenameOptions&, FormatContext&) {}, "Artist"},
        {"full name", [](RenameOptions& o, FormatContext&) { o.processExt = 1; }, "Artist"},
        {"extension only",
         [](RenameOptions& o, FormatContext&) {
             o.processName = 0;
             o.processExt = 1;
         },
         ""},
        {"marker unused", [](RenameOptions& o, FormatContext&) { o.formatText = "<NAME>"; }, ""},
        {"empty pattern", [](RenameOptions& o, FormatContext&) { o.formatParts.clear(); }, ""},
        {"detection", [](RenameOptions& o, FormatContext&) { o.detectMode = true; }, ""},
        {"other tab", [](RenameOptions&, FormatContext& c) { c.renameMode = RenameMode::Enum; }, ""},
    };
    for (const Case& c : cases) {
        RenameOptions o = options;
        // Each case gets a fresh context, so a renameMode set by one case cannot carry over into
        // the next.
        FormatContext ctx{.random = random};
        c.change(o, ctx);
        QString dir = work() + "/";
        FileInfo info;
        ASSERT_TRUE(getFileInfo(name, dir, info, o, ctx));
        EXPECT_EQ(info.parts[1], QString::fromUtf8(c.part1)) << c.what;
    }
    // Full name as the source: the extension stays with the last part.
    RenameOptions o = options;
    // With processExt set, the source is the full name, so the final part keeps the extension.
    o.processExt = 1;
    QString dir = work() + "/";
    FileInfo info;
    getFileInfo(name, dir, info, o, context);
    EXPECT_EQ(info.parts[2], "Title.mp3");
}
