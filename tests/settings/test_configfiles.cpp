/*
 * Tests the reading and writing of the program folder's configuration lists: exception words, file
 * types, codec names, wave-format names and the batch replace list. Each reader takes the folder,
 * the shared ConfigTables and a FailureMemo, and replaces its table with what the file holds.
 * Fresh tables come from a missing file, except codec, wave-format and file-type tables, which are
 * written from the delivered rows first. A reader records a failure as the memo's last one, or
 * adds a line of its own about a file it would not open. writeConfigLists writes back only the
 * exception and replace lists, and reports a failed save as one line in errors.txt through Logs.
 */
#include "settings/configfiles.h"
#include "settings_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Every test gets a temporary program folder, the fixture's tables and one memo. The memo keeps
// collecting across all reads in a test until it is reset.
class ConfigFilesTest : public SettingsTest {
protected:
    // any() tells whether a failure was kept, last holds the most recent one, and ownLines holds
    // one message for each file that was left unread.
    FailureMemo memo;
    QString folder() const { return programFolder(); }
};

TEST_F(ConfigFilesTest, ExceptionWordsAreTrimmedOfSpacesOnly)
{
    // Traced: "  McDonald  " becomes "McDonald" and "\tTab " becomes "\tTab". The lines "   " and
    // "" are dropped, and "#hash" and "//slash" stay words, because this list has no comment
    // lines.
    writeProgramFile("exceptions.txt", "  McDonald  \r\n#hash\r\n   \r\n\tTab \r\n\r\n//slash\r\nlast");
    readExceptionWords(folder(), tables, memo);
    EXPECT_EQ(tables.exceptionWords, QStringList({"McDonald", "#hash", "\tTab", "//slash", "last"}));
    EXPECT_FALSE(memo.any());

    // A file of only blank lines gives the single empty word, the same table a missing file gives.
    writeProgramFile("exceptions.txt", "\n   \n");
    readExceptionWords(folder(), tables, memo);
    EXPECT_EQ(tables.exceptionWords, QStringList({""}));
}

TEST_F(ConfigFilesTest, MissingFilesGiveTheFreshTables)
{
    // The tables are filled first, so the checks below show that a reader replaces its table
    // instead of appending to it.
    tables.exceptionWords = QStringList{"old"};
    tables.batchReplaceList = {BatchReplaceItem{"a", "b"}};
    tables.codecNames = {CodecName{"DIV3", "x"}};
    readExceptionWords(folder(), tables, memo);
    readCodecNames(folder(), tables, memo);
    readWaveFormatNames(folder(), tables, memo);
    readBatchReplaceList(folder(), tables, memo);
    // A missing exceptions file gives one empty word, not an empty list. The replace list is
    // empty, and a missing file is no failure.
    EXPECT_EQ(tables.exceptionWords, QStringList({""}));
    EXPECT_TRUE(tables.batchReplaceList.empty());
    EXPECT_FALSE(memo.any());
}

// The codec and wave-format tables delivered with the program are written
// into the program folder when missing, read from there, and never replace a
// file the user has, even one of comments only.
TEST_F(ConfigFilesTest, MissingCodecAndWaveFormatFilesAreWrittenFromTheDeliveredTables)
{
    readCodecNames(folder(), tables, memo);
    readWaveFormatNames(folder(), tables, memo);
    EXPECT_FALSE(memo.any());
    // Returns "?" for a fourcc that is not in the table, so a failed check prints a readable
    // value.
    auto codec = [&](const char* fourcc) {
        for (const CodecName& c : tables.codecNames)
            if (c.fourcc == QLatin1String(fourcc))
                return c.name;
        return QString("?");
    };
    // Tags are compared as qint16, the type the wave-format table holds.
    auto wave = [&](qint16 tag) {
        for (const WaveFormatName& f : tables.waveFormatNames)
            if (f.tag == tag)
                return f.name;
        return QString("?");
    };
    EXPECT_EQ(codec("XVID"), "XviD");
    EXPECT_EQ(codec("DIVX"), "DivX");
    EXPECT_EQ(codec("MJPG"), "Motion JPEG");
    EXPECT_EQ(codec("avc1"), "H.264");
    EXPECT_EQ(codec("FMP4"), "MPEG-4");
    EXPECT_EQ(wave(1), "PCM");
    EXPECT_EQ(wave(85), "MPEG Layer-3");
    EXPECT_EQ(wave(255), "AAC");
    EXPECT_EQ(wave(8192), "AC-3");
    EXPECT_EQ(wave(7), QString::fromUtf8("\xC2\xB5-law"));
    EXPECT_EQ(wave(-2), "Extensible"); // 0xFFFE as the signed tag the readers pass
    // Both written files start with the same header text and use LF line ends only.
    for (const char* name : {"codecs.txt", "waveformats.txt"}) {
        const QString text = readText(folder() + "/" + name);
        EXPECT_TRUE(text.startsWith("# Vexor Renamer")) << name;
        EXPECT_FALSE(text.contains('\r')) << name;
    }
    // A copy of the table read from the freshly written file, to compare against a second read of
    // that same file.
    const std::vector<CodecName> written = tables.codecNames;
    readCodecNames(folder(), tables, memo);
    EXPECT_EQ(tables.codecNames.size(), written.size()) << "read back from the written file";

    // A user's file of comments only is neither replaced nor refilled. It gives one record with an
    // empty fourcc, or tag 0, and its text is kept byte for byte.
    writeProgramFile("codecs.txt", "# none\n");
    writeProgramFile("waveformats.txt", "# none\n");
    readCodecNames(folder(), tables, memo);
    readWaveFormatNames(folder(), tables, memo);
    ASSERT_EQ(tables.codecNames.size(), 1u);
    EXPECT_TRUE(tables.codecNames[0].fourcc.isEmpty());
    ASSERT_EQ(tables.waveFormatNames.size(), 1u);
    EXPECT_EQ(tables.waveFormatNames[0].tag, 0);
    EXPECT_EQ(readText(folder() + "/codecs.txt"), "# none\n");
}

TEST_F(ConfigFilesTest, FileTypeLinesAreCutAtTheFirstTwoCommas)
{
    // The bytes are built with an explicit length so that the NUL in the search field reaches the
    // file. A plain literal would end at that NUL.
    writeProgramFile("filetypes.txt", "# comment\r\n// comment\r\n\r\n-128,TAG,mp3\r\n 7, a , b\r\n1,a,b,c\r\n"
                                      "2.5,x,y\r\n3," +
                                          QByteArray("\xFF\xD8\x00", 3) + ",jpg\r\n #not a comment,s,e\r\n");
    // Six records come from the nine lines: two comments and a blank line are skipped. A line
    // whose '#' follows a space is a record, and its offset text gives 0.
    readFileTypes(folder(), tables, memo);
    ASSERT_EQ(tables.fileTypes.size(), 6u);
    // The offset may be negative. Spaces around the search and extension fields are kept, and
    // after the second comma the rest of the line, commas included, is the extension.
    EXPECT_EQ(tables.fileTypes[0].offset, -128);
    EXPECT_EQ(tables.fileTypes[0].search, "TAG");
    EXPECT_EQ(tables.fileTypes[0].extension, "mp3");
    EXPECT_EQ(tables.fileTypes[1].offset, 7);
    EXPECT_EQ(tables.fileTypes[1].search, " a ");
    EXPECT_EQ(tables.fileTypes[1].extension, " b");
    EXPECT_EQ(tables.fileTypes[2].extension, "b,c");
    EXPECT_EQ(tables.fileTypes[3].offset, 2); // half to even
    EXPECT_EQ(tables.fileTypes[4].search, QByteArray("\xFF\xD8\x00", 3));
    EXPECT_EQ(tables.fileTypes[5].offset, 0);
    EXPECT_EQ(tables.fileTypes[5].search, "s");
    EXPECT_FALSE(memo.any());
}

// With fewer than two commas the whole line becomes the extension and the search stays empty.
// "1,PK" still gives offset 1 from its leading number, and "plain" gives 0. At least one of these
// lines records a failure.
TEST_F(ConfigFilesTest, FileTypeLineWithTooFewCommasStillGivesARecord)
{
    writeProgramFile("filetypes.txt", "1,PK\nplain\n");
    readFileTypes(folder(), tables, memo);
    ASSERT_EQ(tables.fileTypes.size(), 2u);
    EXPECT_EQ(tables.fileTypes[0].offset, 1);
    EXPECT_TRUE(tables.fileTypes[0].search.isEmpty());
    EXPECT_EQ(tables.fileTypes[0].extension, "1,PK");
    EXPECT_EQ(tables.fileTypes[1].offset, 0);
    EXPECT_EQ(tables.fileTypes[1].extension, "plain");
    EXPECT_TRUE(memo.any());
}

TEST_F(ConfigFilesTest, FileTypeFileOfCommentsOrEmptyGivesOneEmptyRecord)
{
    // Both an empty file and one of comments only give one empty record, unlike a missing file,
    // which is written from the built-in rows.
    for (const QByteArray& content : {QByteArray("# only\n// comments\n"), QByteArray()}) {
        writeProgramFile("filetypes.txt", content);
        readFileTypes(folder(), tables, memo);
        ASSERT_EQ(tables.fileTypes.size(), 1u);
        EXPECT_EQ(tables.fileTypes[0].offset, 0);
        EXPECT_TRUE(tables.fileTypes[0].search.isEmpty());
        EXPECT_TRUE(tables.fileTypes[0].extension.isEmpty());
        // The existing file is kept as it was.
        EXPECT_EQ(readText(folder() + "/filetypes.txt").toUtf8(), content);
    }
}

TEST_F(ConfigFilesTest, MissingFileTypeFileIsWrittenFromTheBuiltInRows)
{
    // A failure of an earlier step is still the one to tell after the write.
    memo.remember(platform::makeFailure(5));
    // The memo already holds failure 5 when the read starts.
    readFileTypes(folder(), tables, memo);
    ASSERT_TRUE(memo.any());
    EXPECT_EQ(memo.last->number(), 5);
    // The memo is reset so that the second read below is checked on its own.
    memo = FailureMemo{};
    // The table is filled from the built-in rows, 36 of them.
    ASSERT_EQ(tables.fileTypes.size(), 36u);
    const QStringList lines = readLines(folder() + "/filetypes.txt");
    ASSERT_EQ(lines.size(), 44);
    EXPECT_EQ(lines[0], "# Vexor Renamer filetype definitions");
    EXPECT_EQ(lines[2], "# Format: Offset,Search,Extension");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "1,PK,zip");
    EXPECT_EQ(lines[30], "9,CDXA,mpg");
    EXPECT_EQ(lines[42], "-128,TAG,mp3");
    EXPECT_EQ(lines[43], "-18,TRUEVISION-XFILE,tga");
    EXPECT_FALSE(readText(folder() + "/filetypes.txt").contains('\r'));

    // A fresh table read from the written file must match builtInFileTypes() row by row, raw
    // search bytes included, so the written form round-trips.
    ConfigTables again;
    readFileTypes(folder(), again, memo);
    ASSERT_EQ(again.fileTypes.size(), 36u);
    for (size_t i = 0; i < 36; ++i) {
        EXPECT_EQ(again.fileTypes[i].offset, builtInFileTypes()[i].offset) << i;
        EXPECT_EQ(again.fileTypes[i].search, builtInFileTypes()[i].search) << i;
        EXPECT_EQ(again.fileTypes[i].extension, builtInFileTypes()[i].extension) << i;
    }
    EXPECT_EQ(again.fileTypes[20].search, QByteArray("\x00\x00\x01\xBA", 4));
    EXPECT_FALSE(memo.any());
}

TEST_F(ConfigFilesTest, UnwritableFileTypeFileStillGivesTheRowsForThisRun)
{
    // A plain file is passed as the folder, so no file can be made beneath it.
    const QString notAFolder = writeFile("plainfile", "x");
    readFileTypes(notAFolder, tables, memo);
    // The rows still serve this run, and the failed write is recorded as failure 76.
    EXPECT_EQ(tables.fileTypes.size(), 36u);
    ASSERT_TRUE(memo.any());
    EXPECT_EQ(memo.last->number(), 76);
}

TEST_F(ConfigFilesTest, CodecFourccIsAlwaysTheFirstFourCharacters)
{
    // Only "#c" is a comment line here, so four records are read.
    writeProgramFile("codecs.txt", "DIV3\tDivX 3\r\nXVID2\tXvid\r\nMP4\tMPEG-4\r\nnotab\r\n#c\r\n");
    readCodecNames(folder(), tables, memo);
    ASSERT_EQ(tables.codecNames.size(), 4u);
    EXPECT_EQ(tables.codecNames[0].fourcc, "DIV3");
    EXPECT_EQ(tables.codecNames[0].name, "DivX 3");
    // Traced: "XVID2\tXvid" gives "XVID". "MP4\tMPEG-4" gives "MP4\t" with the name taken after
    // the tab. "notab" has no tab, so its whole line is the name.
    EXPECT_EQ(tables.codecNames[1].fourcc, "XVID");
    EXPECT_EQ(tables.codecNames[2].fourcc, "MP4\t");
    EXPECT_EQ(tables.codecNames[2].name, "MPEG-4");
    EXPECT_EQ(tables.codecNames[3].fourcc, "nota");
    EXPECT_EQ(tables.codecNames[3].name, "notab");
}

TEST_F(ConfigFilesTest, WaveFormatTags)
{
    writeProgramFile("waveformats.txt", "85\tMPEG Layer 3\n1\tPCM\n");
    readWaveFormatNames(folder(), tables, memo);
    ASSERT_EQ(tables.waveFormatNames.size(), 2u);
    EXPECT_EQ(tables.waveFormatNames[0].tag, 85);
    EXPECT_EQ(tables.waveFormatNames[0].name, "MPEG Layer 3");
    EXPECT_FALSE(memo.any());

    // 65534 lies outside qint16, and "no tab" has no tag field. Each gives tag 0 and a failure,
    // read with a fresh memo so the failure belongs to that line.
    for (const char* line : {"65534\tExtensible", "no tab"}) {
        FailureMemo m;
        writeProgramFile("waveformats.txt", line);
        readWaveFormatNames(folder(), tables, m);
        ASSERT_EQ(tables.waveFormatNames.size(), 1u);
        EXPECT_EQ(tables.waveFormatNames[0].tag, 0) << line;
        EXPECT_TRUE(m.any()) << line;
    }
    // After the loop the table holds the "no tab" record, whose whole line became the name.
    EXPECT_EQ(tables.waveFormatNames[0].name, "no tab");
}

TEST_F(ConfigFilesTest, BatchReplaceLinesAreCheckedField_by_field)
{
    struct Case {
        const char* line;
        bool accepted;
        bool failure;
    };
    // Fields are find/replace/caseSensitive/swapMode/start/count. Fewer than six fields or a
    // non-number records a failure. An empty find, a flag outside 0..1, a negative value, or a
    // start or count of 1000 drops the line without one. An empty replace, "1.0", 999 and a
    // seventh field are accepted.
    const Case cases[] = {
        {"a/b/0/0/0/0", true, false},         {"a/b/1/1/2/3", true, false},     {"a/b/1.0/0/0/0", true, false},
        {"a/b/0/0/0/0/seventh", true, false}, {"a//0/0/999/999", true, false},  {"/b/0/0/0/0", false, false},
        {"a/b/0/0/0", false, true},           {"a/b/2/0/0/0", false, false},    {"a/b/0/-1/0/0", false, false},
        {"a/b/0/0/1000/0", false, false},     {"a/b/0/0/0/1000", false, false}, {"a/b/x/0/0/0", false, true},
        {"#a/b/0/0/0/0", false, false},
    };
    for (const Case& c : cases) {
        FailureMemo m;
        // Each case writes the file anew with CRLF line ends, so the table holds at most that
        // case's line.
        writeProgramFile("replace.txt", QByteArray(c.line) + "\r\n");
        readBatchReplaceList(folder(), tables, m);
        EXPECT_EQ(tables.batchReplaceList.size(), c.accepted ? 1u : 0u) << c.line;
        EXPECT_EQ(m.any(), c.failure) << c.line;
    }
    writeProgramFile("replace.txt", "a/b/1/1/2/3\n");
    readBatchReplaceList(folder(), tables, memo);
    const BatchReplaceItem& item = tables.batchReplaceList.at(0);
    EXPECT_EQ(item.find, "a");
    EXPECT_EQ(item.replace, "b");
    EXPECT_EQ(item.caseSensitive, 1);
    EXPECT_EQ(item.swapMode, 1);
    EXPECT_EQ(item.start, 2);
    EXPECT_EQ(item.count, 3);
}

TEST_F(ConfigFilesTest, BatchCaption)
{
    EXPECT_EQ(batchReplaceCaption(0), "0 items in batch replace list...");
    EXPECT_EQ(batchReplaceCaption(1), "1 item in batch replace list...");
    EXPECT_EQ(batchReplaceCaption(3), "3 items in batch replace list...");
}

TEST_F(ConfigFilesTest, ListsAreWrittenAndReadBack)
{
    // Exception words are written as they stand: " USA " keeps its spaces and "" gives an empty
    // line.
    tables.exceptionWords = QStringList{" USA ", "", "McDonald"};
    // The "" find item is not written at all. "#hash" is written but reads back as a comment line.
    tables.batchReplaceList = {BatchReplaceItem{"a", "b", 1, 0, 3, 2}, BatchReplaceItem{"", "lost", 0, 0, 0, 0},
                               BatchReplaceItem{"#hash", "x", 0, 0, 0, 0}};
    Logs logs(folder());
    writeConfigLists(folder(), tables, logs);
    // The item is written "a/b/1/0/2/3": its fifth value, 3, comes back below as count, and its
    // sixth, 2, as start.
    EXPECT_EQ(readText(folder() + "/exceptions.txt"), " USA \n\nMcDonald\n");
    EXPECT_EQ(readText(folder() + "/replace.txt"), "a/b/1/0/2/3\n#hash/x/0/0/0/0\n");

    ConfigTables back;
    readExceptionWords(folder(), back, memo);
    readBatchReplaceList(folder(), back, memo);
    // On reading, " USA " is trimmed to "USA" and the empty line is dropped.
    EXPECT_EQ(back.exceptionWords, QStringList({"USA", "McDonald"}));
    ASSERT_EQ(back.batchReplaceList.size(), 1u);
    EXPECT_EQ(back.batchReplaceList[0].start, 2);
    EXPECT_EQ(back.batchReplaceList[0].count, 3);
    EXPECT_TRUE(errorLines().isEmpty());

    // The empty lists: one empty line, and an empty file.
    writeConfigLists(folder(), ConfigTables{}, logs);
    EXPECT_EQ(readText(folder() + "/exceptions.txt"), "\n");
    // Empty tables write one empty exceptions line but an empty replace file.
    EXPECT_EQ(readText(folder() + "/replace.txt"), "");
}

TEST_F(ConfigFilesTest, WriteFailureEndsTheWritingWithOneLine)
{
    const QString notAFolder = writeFile("plainfile", "x");
    Logs logs(folder());
    tables.exceptionWords = QStringList{"USA"};
    // The first failed file ends the writing, so only one error line is logged, with the text of
    // error 76.
    writeConfigLists(notAFolder, tables, logs);
    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(") Error 76 (Path not found) Error saving settings lists!"))
        << lines[0].toStdString();
}

TEST_F(ConfigFilesTest, LoadReadsEveryFileAndReportsTheirFailures)
{
    haveFileTypes();
    writeProgramFile("exceptions.txt", "USA\n");
    // "broken/0" has too few fields. Its failure is logged once as error 9 with "Error loading
    // settings!", while the good line still counts for the caption.
    writeProgramFile("replace.txt", "a/b/0/0/0/0\nbroken/0\n");
    const Settings s = load();
    EXPECT_EQ(tables.exceptionWords, QStringList({"USA"}));
    EXPECT_EQ(tables.fileTypes.size(), 1u);
    EXPECT_EQ(s.lblBatchReplace, "1 item in batch replace list...");
    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(") Error 9 (Subscript out of range) Error loading settings!"))
        << lines[0].toStdString();
}

TEST_F(ConfigFilesTest, PipesOfTheFilesNamesAreNeverOpened)
{
    // A FIFO stands in each list's place. Opening one for reading would wait for a writer, so the
    // readers must not open it.
    for (const char* name : {"exceptions.txt", "filetypes.txt", "replace.txt"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder() + "/" + name).constData(), 0600), 0);
    readExceptionWords(folder(), tables, memo);
    readFileTypes(folder(), tables, memo);
    // Not a list: the built-in rows serve, and each FIFO gets a line naming it.
    EXPECT_EQ(tables.fileTypes.size(), builtInFileTypes().size());
    // Two lines, one for each FIFO read here: the exceptions and file-type places.
    EXPECT_EQ(memo.ownLines.size(), 2);
    Logs logs(folder());
    // Unchanged lists are not written; a changed one is refused, the FIFO kept.
    writeConfigLists(folder(), tables, logs);
    EXPECT_TRUE(errorLines().isEmpty());
    tables.exceptionWords = QStringList{"USA"};
    writeConfigLists(folder(), tables, logs);
    ASSERT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(errorLines()[0].endsWith("Error saving settings lists!"));
    // lstat examines the entry itself, so a FIFO that was replaced by a regular file would be
    // seen.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder() + "/exceptions.txt").constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A write that fails part way leaves each list whole (the old file, or none)
// and says so in one line.
TEST_F(ConfigFilesTest, AFailedWriteLeavesEveryListWhole)
{
    QByteArray words;
    // The words come to 3090 bytes (10×6 + 90×7 + 300×8), far above the 1024-byte limit set below.
    for (int i = 0; i < 400; ++i)
        words += "Word" + QByteArray::number(i) + '\n';
    writeProgramFile("exceptions.txt", words);
    writeProgramFile("replace.txt", "a/b/0/0/0/0\n");
    readExceptionWords(folder(), tables, memo);
    readBatchReplaceList(folder(), tables, memo);
    tables.exceptionWords.prepend("McDonald");
    // The 5000-character find makes the replace list exceed the limit as well.
    tables.batchReplaceList.push_back(BatchReplaceItem{QString(5000, u'x'), "y", 0, 0, 0, 0});
    Logs logs(folder());
    {
        // While this object lives, file writes are held to 1024 bytes, so both list writes fail
        // part way.
        FileSizeLimit limit(1024);
        writeConfigLists(folder(), tables, logs);
    }
    EXPECT_EQ(readText(folder() + "/exceptions.txt"), words);
    EXPECT_EQ(readText(folder() + "/replace.txt"), "a/b/0/0/0/0\n");
    // The three files are the two lists and errors.txt. Hidden entries are counted too, so a
    // dot-named temporary file would show.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file is left";
    ASSERT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(errorLines()[0].endsWith("Error saving settings lists!")) << errorLines()[0].toStdString();

    // A missing file-type list that cannot be written whole is not written at
    // all: an empty one would switch detection off in every later run.
    QFile::remove(folder() + "/filetypes.txt");
    {
        // 100 bytes is less than the 44-line file the built-in rows would make.
        FileSizeLimit limit(100);
        readFileTypes(folder(), tables, memo);
    }
    EXPECT_EQ(tables.fileTypes.size(), builtInFileTypes().size());
    EXPECT_TRUE(memo.any());
    EXPECT_FALSE(QFileInfo::exists(folder() + "/filetypes.txt"));
}

// A list is written only when what it holds changed: a hand-kept file keeps its
// bytes (line ends, comments, 8-bit text) and a missing one stays missing.
TEST_F(ConfigFilesTest, ListsAreWrittenOnlyWhenTheirContentChanged)
{
    Logs logs(folder());
    // With no list files, the fresh tables count as unchanged, so the write makes no file.
    readExceptionWords(folder(), tables, memo);
    readBatchReplaceList(folder(), tables, memo);
    writeConfigLists(folder(), tables, logs);
    EXPECT_FALSE(QFileInfo::exists(folder() + "/exceptions.txt"));
    EXPECT_FALSE(QFileInfo::exists(folder() + "/replace.txt"));

    // "\xfc" is an 8-bit byte and no UTF-8, and the lines end in CRLF. The replace file also holds
    // a comment line, which a rewrite would lose.
    const QByteArray words = "M\xfcller\r\nUSA\r\n";
    const QByteArray items = "# mine\r\nold/new/0/0/0/0\r\n";
    writeProgramFile("exceptions.txt", words);
    writeProgramFile("replace.txt", items);
    readExceptionWords(folder(), tables, memo);
    readBatchReplaceList(folder(), tables, memo);
    writeConfigLists(folder(), tables, logs);
    EXPECT_EQ(readText(folder() + "/exceptions.txt"), words);
    EXPECT_EQ(readText(folder() + "/replace.txt"), items);

    // A changed list is written whole, in UTF-8; the other is left.
    tables.exceptionWords.append("McDonald");
    writeConfigLists(folder(), tables, logs);
    // Only the exceptions file is rewritten: its 8-bit byte now stands as UTF-8, with LF line ends
    // and the new word last.
    EXPECT_EQ(readText(folder() + "/exceptions.txt"), "M\xc3\xbcller\nUSA\nMcDonald\n");
    EXPECT_EQ(readText(folder() + "/replace.txt"), items);
    EXPECT_TRUE(errorLines().isEmpty());
}

// Each line is UTF-8 when it is valid UTF-8, else Windows-1252, so a file that
// mixes both (a list extended on a newer system) reads as meant.
TEST_F(ConfigFilesTest, EightBitLinesReadAsWindows1252)
{
    // The literal is split after "\x9f" because a hex escape continues over hex digits, and 'e' is
    // one.
    writeProgramFile("exceptions.txt", "M\xfcller\nStra\xc3\x9f"
                                       "e\n\x80uro \x93quoted\x94\n");
    writeProgramFile("replace.txt", "\xe9t\xe9/summer/0/0/0/0\n");
    writeProgramFile("codecs.txt", "DIV3\tDivX \xa9\n");
    readExceptionWords(folder(), tables, memo);
    readBatchReplaceList(folder(), tables, memo);
    readCodecNames(folder(), tables, memo);
    // Each line is decoded on its own: the first and third as Windows-1252, the second as UTF-8.
    EXPECT_EQ(tables.exceptionWords, QStringList({QStringLiteral("M\u00fcller"), QStringLiteral("Stra\u00dfe"),
                                                  QStringLiteral("\u20acuro \u201cquoted\u201d")}));
    ASSERT_EQ(tables.batchReplaceList.size(), 1u);
    EXPECT_EQ(tables.batchReplaceList[0].find, QStringLiteral("\u00e9t\u00e9"));
    ASSERT_EQ(tables.codecNames.size(), 1u);
    EXPECT_EQ(tables.codecNames[0].name, QStringLiteral("DivX \u00a9"));
    EXPECT_FALSE(memo.any());
}

namespace {

// 4 MiB, which is 4194304 bytes, the size named in the messages below.
constexpr qint64 listLimit = 4 * 1024 * 1024;

// A list file of `size` bytes (sparse past its first line), so that a size
// far beyond the limit costs no disk.
void writeSizedFile(const QString& path, const QByteArray& head, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(head), head.size());
    // Grows the file with zero bytes to the full size after the head.
    ASSERT_TRUE(f.resize(size));
}

// A fingerprint of a file: its size and first 16 bytes. An unopenable file keeps -1 and an empty
// head.
struct Kept {
    qint64 size = -1;
    QByteArray head;
    bool operator==(const Kept&) const = default;
};

Kept keptOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the first 16 bytes are read, so even a huge sparse file costs little to compare.
    return {f.size(), f.read(16)};
}

} // namespace

// A list beyond the size limit is not read at all: each file gets one line of
// its own, its table is what a missing file gives (without writing anything),
// and the save leaves the file as it is, also when the list in memory changed.
TEST_F(ConfigFilesTest, ListsLargerThanTheLimitAreNeitherReadNorWrittenOver)
{
    const char* const names[] = {"exceptions.txt", "filetypes.txt", "codecs.txt", "waveformats.txt", "replace.txt"};
    // Every list gets the same head and a size of one byte past the limit.
    for (const char* name : names)
        writeSizedFile(folder() + "/" + name, "DVD\n1,PK,zip\nDIV3\tx\n", listLimit + 1);
    std::map<QString, Kept> before;
    for (const char* name : names)
        before[name] = keptOf(folder() + "/" + name);

    readExceptionWords(folder(), tables, memo);
    readFileTypes(folder(), tables, memo);
    readCodecNames(folder(), tables, memo);
    readWaveFormatNames(folder(), tables, memo);
    readBatchReplaceList(folder(), tables, memo);
    EXPECT_EQ(tables.exceptionWords, QStringList({""}));
    EXPECT_EQ(tables.fileTypes.size(), builtInFileTypes().size());
    // Though the codec and wave-format files exist, the delivered tables fill the memory, and
    // nothing is written over the files.
    EXPECT_GT(tables.codecNames.size(), 10u); // the delivered table
    EXPECT_GT(tables.waveFormatNames.size(), 10u);
    EXPECT_TRUE(tables.batchReplaceList.empty());
    // Leaving an oversize file unread is no failure, only one own line per file, in the order of
    // the reads.
    EXPECT_FALSE(memo.any());
    ASSERT_EQ(memo.ownLines.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(memo.ownLines[i], "The configuration file " + folder() + "/" + names[i] +
                                        " was not read (it is larger than 4 MiB); it is left unchanged.");

    Logs logs(folder());
    // The tables equal what missing files give, so nothing is written and nothing is logged.
    writeConfigLists(folder(), tables, logs); // nothing to save
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join("\n").toStdString();
    tables.exceptionWords = QStringList{"McDonald"};
    writeConfigLists(folder(), tables, logs);
    ASSERT_EQ(errorLines().size(), 1);
    // The changed exceptions list meets the oversize file, and its save fails as error 75.
    EXPECT_TRUE(errorLines()[0].endsWith(") Error 75 (Path/File access error) Error saving settings lists!"))
        << errorLines()[0].toStdString();
    // The exceptions go back to the fresh list and the replace list changes, so the second failed
    // save comes from replace.txt.
    tables.exceptionWords = QStringList{""};
    tables.batchReplaceList = {BatchReplaceItem{"a", "b", 0, 0, 0, 0}};
    writeConfigLists(folder(), tables, logs);
    EXPECT_EQ(errorLines().size(), 2);
    for (const char* name : names)
        EXPECT_TRUE(keptOf(folder() + "/" + name) == before[name]) << name;
    // Six files: the five lists and errors.txt.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 6) << "no temporary file is left";
}

// The limit itself is still read, a file that reaches it with its last line too.
TEST_F(ConfigFilesTest, AListOfExactlyTheLimitIsRead)
{
    QByteArray words;
    const QByteArray word = "Word\n";
    words.reserve(listLimit);
    // Traced: 4194304 / 5 gives 838860 words, filling 4194300 bytes. Four 'x' bytes with no line
    // end then bring the file to exactly the limit.
    while (words.size() + word.size() <= listLimit)
        words += word;
    words += QByteArray(listLimit - words.size(), 'x');
    ASSERT_EQ(words.size(), listLimit);
    writeProgramFile("exceptions.txt", words);
    readExceptionWords(folder(), tables, memo);
    // The size is 838860 words plus the final "xxxx", 838861 in all.
    EXPECT_EQ(tables.exceptionWords.size(), listLimit / word.size() + 1);
    EXPECT_EQ(tables.exceptionWords.last(), QString(listLimit % word.size(), u'x'));
    EXPECT_TRUE(memo.ownLines.isEmpty());
}

// Whatever stands in a list's place instead of a file (a big file, a folder, a
// FIFO nobody writes to) gives one error line naming it when the settings are
// loaded, never a hang, and is still there, as it was, after the save at exit.
TEST_F(ConfigFilesTest, AnExceptionsListThatCannotBeReadIsNamedOnceAndKept)
{
    // Each place comes with a maker for the entry and the reason its message must give.
    struct Place {
        const char* what;
        std::function<void(const QString&)> make;
        const char* reason;
    };
    const Place places[] = {
        {"big file", [](const QString& p) { writeSizedFile(p, "DVD\n", qint64(1) << 30); }, "it is larger than 4 MiB"},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, "it is a folder"},
        {"fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "it is not a regular file"},
    };
    const QString path = folder() + "/exceptions.txt";
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        // Each round starts with an empty error log, so it counts only its own lines.
        QFile::remove(programFolder() + "/errors.txt");
        // Both the file removal and the folder removal are tried, since the last round may have
        // left either kind of entry.
        QFile::remove(path);
        QDir().rmdir(path);
        place.make(path);
        // The entry's state before the load, compared with its state after both saves.
        struct stat was {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &was), 0);
        // The file types are read from a file, so the only line expected is the one about the
        // exceptions place.
        haveFileTypes();
        store({{"exceptionsEnabled", "1"}});
        const Settings s = load();
        // The option stays on even though its list could not be read.
        EXPECT_EQ(s.chkExceptionsEnabled, 1);
        EXPECT_EQ(tables.exceptionWords, QStringList({""}));
        const QStringList lines = errorLines();
        ASSERT_EQ(lines.size(), 1) << "one line naming the file, no other: " << lines.join("\n").toStdString();
        EXPECT_TRUE(lines[0].endsWith(") The configuration file " + path + " was not read (" + place.reason +
                                      "); it is left unchanged."))
            << lines[0].toStdString();

        // The first save holds an unchanged list and logs nothing. The second holds an edited
        // list, which must be refused.
        save(s);
        tables.exceptionWords = QStringList{"DVD", "McDonald"}; // edited in the options window
        save(s);
        struct stat now {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &now), 0);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_size, was.st_size);
        // The two lines are the load's line and the failed save's line.
        ASSERT_EQ(errorLines().size(), 2) << "the save of the edited list fails";
        EXPECT_TRUE(errorLines()[1].endsWith("Error saving settings lists!"));
    }
}

// As root with the user's program folder (sudo -E), a list that the user made
// a link to root's file is not written over: the error line names the link,
// and root's file stays as it was.
TEST_F(ConfigFilesTest, ARootSaveWritesNoListThroughALinkTheUserPlanted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root runs on another user's folders";
    // The uid given to the folder and the link. The error text names it as the user.
    constexpr uid_t user = 65534;
    const QString users = root() + "/user";
    // The target file is readable by its owner only.
    const QString secret = writeFile("etc/secret", "root's\n");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(users));
    // The folder is owned by the other user, who may therefore change entries in it.
    ASSERT_EQ(::chown(QFile::encodeName(users).constData(), user, user), 0);
    const QString link = users + "/exceptions.txt";
    ASSERT_TRUE(QFile::link(secret, link));
    // lchown changes the link's owner itself. chown would follow the link and change the target
    // instead.
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), user, user), 0);
    Logs logs(folder());
    tables.exceptionWords = QStringList{"USA"};
    writeConfigLists(users, tables, logs);
    const QStringList lines = errorLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(") Error 70 (Permission denied: " + link +
                                  " is a symbolic link owned by user 65534 in a folder another user may change; a "
                                  "run as root does not follow it) Error saving settings lists!"))
        << lines[0].toStdString();
    // The target keeps its bytes, and the link is still a link.
    EXPECT_EQ(fileBytes(secret), "root's\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// A list whose program folder cannot be made (a folder above it may not be
// written) names the level that could not be made and why, on the load as on
// the save: never a missing file. Root may write anywhere: the lists are
// written as the user nobody there.
TEST_F(ConfigFilesTest, AListWhoseFolderCannotBeMadeNamesThatFolder)
{
    const QString locked = root() + "/locked";
    const QString logsFolder = root() + "/logs";
    for (const QString& made : {locked, logsFolder})
        ASSERT_TRUE(QDir().mkpath(made));
    ASSERT_EQ(::chmod(QFile::encodeName(root()).constData(), 0755), 0);
    // locked may not be written, so share cannot be made under it. Logs go to a folder that any
    // user may write.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(logsFolder).constData(), 0777), 0);
    // Gives locked back its write permission at scope end, so the temporary tree can be removed.
    const auto restore = qScopeGuard([&] { ::chmod(QFile::encodeName(locked).constData(), 0755); });
    const QString programs = locked + "/share/vexorren";
    // programs lies two levels below locked, and the first level that cannot be made is
    // locked/share, which the expected text names.
    const QString cause = "Error 70 (Permission denied: the folder " + locked + "/share could not be made) ";
    // Runs one reader on that folder with a fresh memo, and returns the text of its last failure
    // or an empty string.
    const auto loaded = [&](void (*read)(const QString&, ConfigTables&, FailureMemo&)) {
        FailureMemo m;
        read(programs, tables, m);
        return m.any() ? m.last->errorText() : QString();
    };
    const struct {
        const char* name;
        std::function<QString()> write; // the failure told
        QString said;
    } cases[] = {
        {"the codec table of the load", [&] { return loaded(readCodecNames); }, cause},
        {"the wave formats of the load", [&] { return loaded(readWaveFormatNames); }, cause},
        {"the file types of the load", [&] { return loaded(readFileTypes); }, cause},
        {"the lists of the save",
         [&] {
             Logs logs(logsFolder);
             tables.exceptionWords = QStringList{"USA"};
             writeConfigLists(programs, tables, logs);
             const QString line = readLines(logsFolder + "/errors.txt").value(0);
             // Drops the text up to and including the first ") ", so only the error part of the
             // logged line is compared.
             return line.mid(line.indexOf(") ") + 2);
         },
         cause + "Error saving settings lists!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString said;
        {
            // Under root the identity is switched only within this block, because root could make
            // the folder despite its mode. The block ends before the checks.
            std::optional<ActingUser> nobody;
            if (::geteuid() == 0) {
                nobody.emplace(65534, 65534);
                if (!nobody->ok())
                    GTEST_SKIP() << "root here cannot take another user's id";
            }
            said = c.write();
        }
        EXPECT_EQ(said, c.said);
        // No reader and no writer left a level behind.
        EXPECT_FALSE(QFileInfo::exists(locked + "/share"));
    }
}
