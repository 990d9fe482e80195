// Texts of any length against the rules that build names: a name is built
// only as far as a too-long one can be told from one that fits, and the
// error lines quote such texts by their heads.
#include "engine/findreplace.h"
#include "engine/forbidden.h"
#include "engine/format.h"
#include "engine/logs.h"
#include "engine/mp3library.h"
#include "engine/mp3names.h"
#include "engine/newname.h"
#include "engine/random.h"
#include "test_support.h"

#include <functional>

namespace {

// 2 MiB of UTF-16: the size of a text pasted or stored by accident.
const qsizetype kHuge = 1024 * 1024;

QString huge(QChar c = u'x')
{
    return QString(kHuge, c);
}

class LongNameTest : public TempEnv {
protected:
    RandomSource random{7};
    ConfigTables tables;
    std::unique_ptr<Logs> logs;
    Mp3Library mp3;

    void SetUp() override
    {
        TempEnv::SetUp();
        logs = std::make_unique<Logs>(programFolder());
    }
    NameServices services(const RenameOptions& o)
    {
        NameServices s;
        s.logs = logs.get();
        s.random = &random;
        s.tables = &tables;
        s.formatName = [this, o](const QString& dir, const QString& name, platform::EntryContents&) {
            FormatContext c{random};
            c.logs = logs.get();
            return formatFilename(name, dir, o, c);
        };
        s.mp3Name = [this, o](const QString&, const QString& name, platform::EntryContents&) -> std::optional<QString> {
            return formatMp3Name(mp3, name, 0, o);
        };
        return s;
    }
    QString newName(RenameMode mode, const QString& name, const RenameOptions& o)
    {
        NameRequest r;
        r.mode = mode;
        r.dir = work() + QLatin1Char('/');
        r.name = name;
        int step = 0;
        return computeNewName(r, o, services(o), step);
    }
    QString errorLog() const
    {
        QFile f(programFolder() + "/errors.txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

// Each mode that can make a long name stops building it one unit past the
// limit: the name is refused as too long, and a text of any length costs no
// more than that. The head shows that what was built is the rule's name.
TEST_F(LongNameTest, EveryModeBuildsALongNameOnlyToTheBound)
{
    struct Case {
        const char* what;
        RenameMode mode;
        std::function<void(RenameOptions&)> set;
        QString head; // what the built name starts with
    };
    const std::vector<Case> cases = {
        {"Add at the beginning", RenameMode::AddCrop,
         [](RenameOptions& o) {
             o.addText = huge();
             o.addPos = "0";
         },
         "xxxx"},
        {"Add at position 1", RenameMode::AddCrop,
         [](RenameOptions& o) {
             o.addText = huge();
             o.addPos = "1";
         },
         "axxx"},
        {"Add at the end of the name", RenameMode::AddCrop,
         [](RenameOptions& o) {
             o.addText = huge();
             o.addFromEnd = true;
         },
         "a-b-1 2 3xxx"},
        {"Replace", RenameMode::Replace,
         [](RenameOptions& o) {
             o.findText = "b";
             o.replaceText = huge();
         },
         "a-xxx"},
        {"Replace with swap, the long text replacing", RenameMode::Replace,
         [](RenameOptions& o) {
             o.findText = "b";
             o.replaceText = huge();
             o.swapMode = 1;
         },
         "a-xxx"},
        {"Replace with swap, the long text found", RenameMode::Replace,
         [](RenameOptions& o) {
             o.findText = huge();
             o.replaceText = "b";
             o.swapMode = 1;
         },
         "a-xxx"},
        {"Batch replace", RenameMode::Replace,
         [this](RenameOptions& o) {
             o.replaceBatch = true;
             tables.batchReplaceList = {BatchReplaceItem{"a", "A", 0, 0, 0, 0},
                                        BatchReplaceItem{"-", huge(u'-'), 0, 0, 0, 0},
                                        BatchReplaceItem{"b", "B", 0, 0, 0, 0}};
         },
         "A----"},
        {"Enumerate, long format", RenameMode::Enum,
         [](RenameOptions& o) {
             o.enumFormat = "<ENUM>_" + huge();
             o.enumAutoDigits = 0;
         },
         "01_xxx"},
        {"Enumerate, long name after a long format", RenameMode::Enum,
         [](RenameOptions& o) {
             o.enumFormat = huge() + "<FULLNAME><ENUM>";
             o.enumAutoDigits = 0;
         },
         "xxxx"},
        {"Enumerate, widest padding", RenameMode::Enum,
         [](RenameOptions& o) {
             o.enumFormat = "<NAME><ENUM>";
             o.enumAutoDigits = 0;
             o.enumDigits = "32767";
         },
         "a-b-1 2 30000"},
        {"Normalize, widest padding on every number", RenameMode::Enum,
         [](RenameOptions& o) {
             o.normalizeMode = true;
             o.normalizeWidth = "32767";
         },
         "a-b-0000"},
        {"Format", RenameMode::Format, [](RenameOptions& o) { o.formatText = "<NAME>" + huge(); }, "a-b-1 2 3xxx"},
        {"Format, long text first", RenameMode::Format, [](RenameOptions& o) { o.formatText = huge() + "<NAME>"; },
         "xxxx"},
        {"Mp3 tag format", RenameMode::Mp3,
         [](RenameOptions& o) {
             o.mp3Format = "<NAME>" + huge();
             o.mp3OnlyMp3Files = 0;
         },
         "a-b-1 2 3xxx"},
    };
    writeFile("a-b-1 2 3.txt", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenameOptions o;
        c.set(o);
        const QString built = newName(c.mode, "a-b-1 2 3.txt", o);
        EXPECT_EQ(built.size(), NameBuildBound);
        EXPECT_TRUE(built.startsWith(c.head)) << built.left(20).toStdString();
        EXPECT_EQ(nameOnDisk("a-b-1 2 3.txt", built).refusal, NameRefusal::TooLong);
    }
    EXPECT_EQ(errorLog(), QString());
}

// A name up to the bound comes out whole: the bound changes nothing for a
// name that fits or is refused by a level.
TEST_F(LongNameTest, ANameUpToTheLimitIsBuiltWhole)
{
    for (const qsizetype total : {qsizetype(255), qsizetype(256), qsizetype(4000), MaxNameLength}) {
        SCOPED_TRACE(total);
        RenameOptions o;
        o.addText = QString(total - 5, u'n');
        EXPECT_EQ(newName(RenameMode::AddCrop, "a.txt", o), o.addText + "a.txt");
        o = RenameOptions();
        o.findText = "a";
        o.replaceText = QString(total - 4, u'r');
        EXPECT_EQ(newName(RenameMode::Replace, "a.txt", o), o.replaceText + ".txt");
        o = RenameOptions();
        o.enumFormat = QString(total - 2, u'e') + "<ENUM>";
        o.enumAutoDigits = 0;
        EXPECT_EQ(newName(RenameMode::Enum, "a.txt", o), QString(total - 2, u'e') + "01");
        o = RenameOptions();
        o.normalizeMode = true;
        o.normalizeWidth = QString::number(total - 4);
        EXPECT_EQ(newName(RenameMode::Enum, "7.txt", o), QString(total - 5, u'0') + "7.txt");
    }
}

// The swap of a text too long to occur in the name takes a shorter way; it
// gives what the three passes of the swap give (find to a placeholder,
// replace to find, placeholder to replace), on the same cases.
TEST_F(LongNameTest, ASwapWithATextLongerThanTheNameGivesWhatItsThreePassesGive)
{
    RenameOptions panel;
    const auto plain = [&](const QString& source, const QString& find, const QString& replace, int cs, int start,
                           int count) { return findReplace(source, find, replace, cs, 0, start, count, panel, *logs); };
    const auto threePasses = [&](const QString& source, const QString& find, const QString& replace, int cs, int start,
                                 int count) {
        const QString mark(QChar(0xE000));
        QString s = plain(source, find, mark, cs, start, count);
        if (!replace.isEmpty())
            s = plain(s, replace, find, cs, start, count);
        return plain(s, mark, replace, 1, start, count);
    };
    const QString longB = "b" + QString(300, u'y');
    const QString longX = QString(300, u'x');
    const struct {
        QString source, find, replace;
        int cs, start, count;
    } cases[] = {
        {"a-b-a-b", longX, "b", 0, 0, 0},           // the found text cannot occur
        {"a-b-a-b", longX, "B", 0, 0, 1},           // ... at most one replacement
        {"a-b-a-b", longX, "b", 0, 2, 0},           // ... after the head kept
        {"a-b-a-b", longX, "B", 1, 0, 0},           // ... case counts: no B
        {"a-b-a-b", longX, "", 0, 0, 0},            // ... nothing to put back
        {"a-b-a-b", longX, longB, 0, 0, 0},         // neither text can occur
        {"a-b-a-b", "a", longB, 0, 0, 0},           // the replacing text cannot occur
        {"a-b-a-b", "A", longB, 0, 0, 2},           // ... two, case blind
        {"a-b-a-b", "A", longB, 1, 0, 0},           // ... case counts: no A
        {"a-b-a-b", "b", longX, 0, 3, 1},           // ... after the head kept
        {"abc", "abc", "abcd", 0, 0, 0},            // one unit too long to occur
        {"abcd", "abc", "abcd", 0, 0, 0},           // just fits: the three passes themselves
        {"abcd", "abcd", "abc", 0, 1, 0},           // the head kept leaves too little room
        {"a-b", "b", QString(5000, u'z'), 0, 0, 0}, // a result past the bound, cut alike
        {"a-b", QString(5000, u'z'), "b", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.source + " / " + c.find.left(8) + " / " + c.replace.left(8)).toStdString());
        const QString swapped = findReplace(c.source, c.find, c.replace, c.cs, 1, c.start, c.count, panel, *logs);
        EXPECT_EQ(swapped, threePasses(c.source, c.find, c.replace, c.cs, c.start, c.count));
    }
    EXPECT_EQ(errorLog(), QString());
}

// A text the line quotes is shown by its head, with how much is left out; a
// short one as it is. A pair is never cut in half.
TEST(LoggedText, ALongTextIsQuotedByItsHead)
{
    const QString pair = QString::fromUtf8("\U0001F600");
    const struct {
        QString text, expected;
    } cases[] = {
        {"", ""},
        {QString(200, u'a'), QString(200, u'a')},
        {QString(201, u'a'), QString(200, u'a') + "... (1 more characters not shown)"},
        {QString(kHuge, u'a'), QString(200, u'a') + "... (1048376 more characters not shown)"},
        {QString(198, u'a') + pair, QString(198, u'a') + pair},
        {QString(199, u'a') + pair, QString(199, u'a') + "... (2 more characters not shown)"},
        {QString(199, u'a') + pair + "b", QString(199, u'a') + "... (3 more characters not shown)"},
        {QString(198, u'a') + pair + "b", QString(198, u'a') + pair + "... (1 more characters not shown)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutForLog(c.text), c.expected) << c.text.size();
}

// A failing Find & Replace quotes its texts in the error log: a stored text
// of any length gives a line of bounded length that says it was cut.
TEST_F(LongNameTest, AnErrorLineQuotesALongTextByItsHead)
{
    RenameOptions panel;
    EXPECT_EQ(findReplace("a.txt", huge(u'f'), huge(u'r'), 0, 0, 40000, 0, panel, *logs), QString());
    const QString log = errorLog();
    EXPECT_LT(log.size(), 1000) << log.left(300).toStdString();
    EXPECT_TRUE(log.contains(" FIND=" + QString(200, u'f') + "... (1048376 more characters not shown) REPLACE: " +
                             QString(200, u'r') + "... (1048376 more characters not shown) CASE: "))
        << log.left(300).toStdString();
}

// Whether the Format text uses the parts is worked out once for all names
// when the caller says so, else for each name: both give the same parts and
// the same names, for every text and pattern.
TEST_F(LongNameTest, PartsWorkedOutOnceGiveWhatEachNameWorksOut)
{
    const struct {
        const char* what;
        QString format, parts;
        RenameMode mode;
        bool detect;
        QString part1; // what both give as the first part
    } cases[] = {
        {"a used part", "<%2> by <%1>", "<%1> - <%2>", RenameMode::Format, false, "Band"},
        {"a part of the pattern the text does not use", "<%3>!", "<%1> - <%2>", RenameMode::Format, false, ""},
        {"one of two used", "<%2><%3>", "<%1> - <%2>", RenameMode::Format, false, "Band"},
        {"no pattern", "<%1>.<EXT>", "", RenameMode::Format, false, ""},
        {"no part in the text", "<NAME>", "<%1> - <%2>", RenameMode::Format, false, ""},
        {"a long text", "<%2>" + huge() + "<%1>", "<%1> - <%2>", RenameMode::Format, false, "Band"},
        {"a long pattern", "<%1>.<%2>", "<%1> - <%2>" + huge(), RenameMode::Format, false, "Band"},
        {"another mode", "<%1>", "<%1> - <%2>", RenameMode::Enum, false, ""},
        {"detection", "<%1>", "<%1> - <%2>", RenameMode::Format, true, ""},
    };
    writeFile("Band - Song.mp3", "x");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenameOptions o;
        o.formatText = c.format;
        o.formatParts = c.parts;
        o.detectMode = c.detect;
        FormatContext eachName{random};
        eachName.renameMode = c.mode;
        FormatContext once = eachName;
        once.partsInUse = formatPartsInUse(o);
        QString dir = work() + "/";
        FileInfo byEachName, byOnce;
        ASSERT_TRUE(getFileInfo("Band - Song.mp3", dir, byEachName, o, eachName));
        dir = work() + "/";
        ASSERT_TRUE(getFileInfo("Band - Song.mp3", dir, byOnce, o, once));
        EXPECT_EQ(byOnce.parts, byEachName.parts);
        EXPECT_EQ(byOnce.parts[1], c.part1);
        EXPECT_EQ(formatFilename("Band - Song.mp3", work(), o, once),
                  formatFilename("Band - Song.mp3", work(), o, eachName));
    }
    EXPECT_EQ(errorLog(), QString());
}

// A parts pattern of any length cuts a name as its beginning does: markers in
// a row leave the parts to the last of them, and a literal longer than any
// name stops the cut where it stands.
TEST(LongPartsPattern, CutsANameAsItsBeginningDoes)
{
    const QString runOfMarkers = QString("<%1><%2>").repeated(50000);
    const struct {
        const char* what;
        QString pattern, source;
        std::array<QString, 5> parts;
    } cases[] = {
        {"markers in a row", "<%1><%2><%3> - <%4>", "A - B", {"", "", "", "A", "B"}},
        {"a long run of markers", runOfMarkers + " - <%3>", "A - B", {"", "", "A", "B", ""}},
        {"a long run of markers at the end", "<%1> - " + runOfMarkers, "A - B", {"", "A", "B", "", ""}},
        {"a long literal after a part", "<%1> - <%2>" + QString(5000, u'x') + "<%3>", "A - B", {"", "A", "", "", ""}},
        {"a long literal first", QString(5000, u'x') + "<%1>", QString(200, u'x'), {"", "", "", "", ""}},
        {"a long literal at the end", "<%1>-<%2>" + QString(5000, u'y'), "a-b", {"", "a", "", "", ""}},
        {"many short literals", QString("<%1>-").repeated(5000), "a-b-c", {"", "b", "", "", ""}},
        {"a long pattern in angle brackets", "<%1> <" + huge() + ">", "A [x]", {"", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parts = cutNameParts(c.source, c.pattern);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(parts[k], c.parts[k]) << k;
        // Made once for a run, the pattern is bounded and cuts alike: at
        // worst a marker and one character for each unit a name can match.
        const QString once = partsPattern(c.pattern);
        EXPECT_LE(once.size(), 5 * (NameBuildBound + 2));
        EXPECT_EQ(cutNamePartsBy(c.source, once), parts);
    }
}
