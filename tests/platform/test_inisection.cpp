// The settings section is read and written by QSettings on private copies of
// its lines, which our line finder cuts from the file: each case here is
// checked against QSettings itself reading and writing whole files.
#include "generated_ini.h"
#include "platform/settingsfile/inisection.h"
#include "platform/system/failure.h"
#include "test_support.h"

#include <QDir>
#include <QSettings>

#include <cerrno>
#include <random>

using platform::iniSectionText;
using platform::withIniSection;

namespace {

const QString ours = QStringLiteral("Vexor Renamer");

class IniSectionTest : public TempEnv {
protected:
    // QSettings keeps every file it read for the process and goes by size and
    // time to see a change, so each look uses a file of its own.
    QString freshPath() { return root() + QStringLiteral("/look%1.ini").arg(++looks_); }

    // Every key of the file as QSettings reads it, with its text (a list's
    // items joined by "|").
    QMap<QString, QString> readByQSettings(const QByteArray& file)
    {
        const QString path = freshPath();
        writeFileBytes(path, file);
        QSettings s(path, QSettings::IniFormat);
        QMap<QString, QString> all;
        for (const QString& key : s.allKeys()) {
            const QVariant v = s.value(key);
            all.insert(key, v.typeId() == QMetaType::QStringList ? "|" + v.toStringList().join('|') : v.toString());
        }
        return all;
    }

    // Our section as QSettings reads it from the file, each value as text (a
    // list's items joined by ", ", as a hand-edited value with commas is).
    QMap<QString, QString> sectionByQSettings(const QByteArray& file)
    {
        const QString path = freshPath();
        writeFileBytes(path, file);
        QSettings s(path, QSettings::IniFormat);
        QMap<QString, QString> values;
        for (const QString& key : s.allKeys()) {
            if (!key.startsWith(ours + "/"))
                continue;
            const QVariant v = s.value(key);
            if (!v.isValid())
                continue;
            values.insert(key.mid(ours.size() + 1),
                          v.typeId() == QMetaType::QStringList ? v.toStringList().join(", ") : v.toString());
        }
        return values;
    }

    // The file QSettings writes for these keys of our section.
    QByteArray writtenByQSettings(const QMap<QString, QString>& values)
    {
        const QString path = freshPath();
        {
            QSettings s(path, QSettings::IniFormat);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                s.setValue(ours + "/" + it.key(), it.value());
        }
        return fileBytes(path);
    }

private:
    int looks_ = 0;
};

QString withNul(const char* before, const char* after)
{
    return QString::fromLatin1(before) + QChar(0) + QString::fromLatin1(after);
}

} // namespace

TEST_F(IniSectionTest, ValuesAndKeysAreWrittenAsQSettingsWritesThemAndReadBack)
{
    const QString values[] = {
        "plain",
        "",
        "a, b",
        "x;y",
        "k=v",
        "  leading",
        "trailing ",
        "quote\"inside",
        "back\\slash",
        "ends in a backslash\\",
        "@at",
        "@@two",
        "@ByteArray(x)",
        "@Variant(x)",
        "@String(x)",
        withNul("nul", "1"),
        withNul("", "ab"),
        "tab\tnew line\ncarriage return\r",
        "\x01"
        "a\x02"
        "F\x1f"
        "g",
        "\a\b\f\v",
        QString::fromUtf8("Grüße"),
        QString::fromUtf8("日本語 \xF0\x9F\x98\x80"),
        QString(QChar(0x7F)) + QChar(0x85) + QChar(0xA0) + QChar(0xFFFD),
        "#not a comment",
        ";a comment",
        "[not a section]",
        "%20",
        "/home/me/My Music/",
        "<NAME> (<SIZE>).<EXT>",
        "\"",
    };
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        const QMap<QString, QString> one{{"key", v}};
        EXPECT_EQ(iniSectionText(ours, one), writtenByQSettings(one));
        const QMap<QString, QString> readBack{{ours + "/key", v}};
        EXPECT_EQ(readByQSettings(iniSectionText(ours, one)), readBack);
    }

    // Keys QSettings escapes, and a key of a subsection; keys come in order.
    const QMap<QString, QString> keys{{"sp ace", "1"},
                                      {"per%cent", "2"},
                                      {QString::fromUtf8("ä"), "3"},
                                      {QString::fromUtf8("€uro"), "4"},
                                      {"sub/key", "5"},
                                      {"Main_Top", "6"},
                                      {"a.b-c_d", "7"}};
    EXPECT_EQ(iniSectionText(ours, keys), writtenByQSettings(keys));
    QMap<QString, QString> expected;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        expected.insert(ours + "/" + it.key(), it.value());
    EXPECT_EQ(readByQSettings(iniSectionText(ours, keys)), expected);
    EXPECT_TRUE(iniSectionText(ours, {}).isEmpty());
}

// Hand-edited and odd files: after the section is replaced, added or removed,
// QSettings reads every other key exactly as before and our section exactly as
// written, and where our section was not in the file, the file's bytes are all
// still there, in order, around the new lines.
TEST_F(IniSectionTest, TheSectionIsFoundWhereQSettingsFindsIt)
{
    const struct {
        const char* name;
        QByteArray file;
    } files[] = {
        {"empty", ""},
        {"root keys only", "a=1\nb=2\n"},
        {"ours between others, with comments",
         "; kept by hand\n[Other]\nk=1\n\n[Vexor%20Renamer]\n; mine\nk=old\nj=2\n\n[Third]\nx=\"a, b\"\n"},
        {"CR LF line ends", "[Other]\r\nk=1\r\n[Vexor%20Renamer]\r\nk=old\r\n[Third]\r\nz=3\r\n"},
        {"a byte order mark", "\xef\xbb\xbf[Vexor%20Renamer]\nk=old\n[Other]\nk=1\n"},
        {"a byte order mark before root keys", "\xef\xbb\xbf"
                                               "a=1\n"},
        {"no end to the last line", "[Other]\nk=1"},
        {"a quote over lines holds a header", "[Other]\na=\"x\n[Vexor%20Renamer]\nk=old\n\"\nb=2\n"},
        {"a quote open to the end", "[Other]\na=\"open\n"},
        {"a quote open to the end and no section", "a=\"open\n"},
        {"a backslash at the end", "[Other]\na=b\\"},
        {"a backslash and a line end at the end", "[Other]\na=b\\\n"},
        {"a continued line holds a header", "[Other]\na=x\\\n[Vexor%20Renamer]\nk=old\n"},
        {"ours twice", "[Vexor%20Renamer]\nk=1\n[Other]\nb=2\n[Vexor%20Renamer]\nj=3\n"},
        {"ours last, twice", "[Other]\nb=2\n[Vexor%20Renamer]\nk=1\n[Vexor%20Renamer]\nj=3\n"},
        {"a subsection of ours", "[Vexor%20Renamer\\sub]\nx=1\n[Other]\nb=2\n"},
        {"a section whose name only starts like ours", "[Vexor%20Renamers]\nx=1\n"},
        {"indented header with a comment", "[Other]\nb=2\n   [Vexor%20Renamer]  ;note\nk=old\n"},
        {"the general sections", "[General]\nr=1\n[%General]\ng=2\n[Vexor%20Renamer]\nk=old\n"},
        {"a header in a comment", "[Other]\n; [Vexor%20Renamer]\nb=2\n"},
        {"a header after a semicolon", "[Other]\nb=2;[Vexor%20Renamer]\nc=3\n"},
        {"Latin-1 bytes", "[Other]\nname=Gr\xfc\xdf"
                          "e\n[Vexor%20Renamer]\nk=old\n"},
        {"headers without their bracket", "[Other\nb=2\n[Vexor%20Renamer\nk=old\n"},
        {"an empty level after ours", "[Vexor%20Renamer/]\nk=old\n[Other]\nb=2\n"},
        {"another case is another section", "[vexor%20renamer]\nk=1\n"},
        {"an equals sign in the header", "[Other]\nb=2\n[Vexor%20Renamer]=x\nk=old\n"},
    };
    const QMap<QString, QString> mine{{"k", "new, value"}, {"txtPath", "/home/me/"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        QMap<QString, QString> others = readByQSettings(f.file);
        const bool hadOurs =
            std::any_of(others.keyBegin(), others.keyEnd(), [](const QString& k) { return k.startsWith(ours + "/"); });
        others.removeIf([](const auto& it) { return it.key().startsWith(ours + "/"); });

        const QByteArray written = withIniSection(f.file, ours, mine);
        QMap<QString, QString> expected = others;
        for (auto it = mine.cbegin(); it != mine.cend(); ++it)
            expected.insert(ours + "/" + it.key(), it.value());
        EXPECT_EQ(readByQSettings(written), expected) << written.toStdString();

        const QByteArray removed = withIniSection(f.file, ours, {});
        EXPECT_EQ(readByQSettings(removed), others) << removed.toStdString();

        if (!hadOurs) {
            EXPECT_EQ(removed, f.file);
            // The file's bytes, with the new lines at one place among them.
            qsizetype same = 0;
            while (same < f.file.size() && written[same] == f.file[same])
                ++same;
            EXPECT_TRUE(written.endsWith(f.file.mid(same))) << written.toStdString();
        }
    }
}

// A section kept by hand: its comments and blank lines, also those between
// its last key and the next header, stay where they are, byte for byte, and
// only the line of a changed key is new; in a CR LF file the lines added end
// as the others do.
TEST_F(IniSectionTest, CommentsAndBlankLinesInTheSectionStay)
{
    const struct {
        const char* name;
        QByteArray file;
        QMap<QString, QString> values;
        QByteArray expected;
    } cases[] = {
        {"a value changes",
         "[Vexor%20Renamer]\n; my paths\ntxtPath=/a\n\n; size\nMain_Top=1\n\n; the next program\n[Other]\nk=1\n",
         {{"txtPath", "/b"}, {"Main_Top", "1"}},
         "[Vexor%20Renamer]\n; my paths\ntxtPath=/b\n\n; size\nMain_Top=1\n\n; the next program\n[Other]\nk=1\n"},
        {"CR LF, a key added and one removed",
         "[Vexor%20Renamer]\r\na=1\r\n; about b\r\nb=2\r\n\r\n; after ours\r\n[Other]\r\nk=1\r\n",
         {{"b", "2"}, {"c", "x;y"}},
         "[Vexor%20Renamer]\r\n; about b\r\nb=2\r\nc=\"x;y\"\r\n\r\n; after ours\r\n[Other]\r\nk=1\r\n"},
        {"a comment on the line of a changed key",
         "[Vexor%20Renamer]\nk=1 ; one\nj=2\n",
         {{"k", "3"}, {"j", "2"}},
         "[Vexor%20Renamer]\nk=3; one\nj=2\n"},
        {"the section last, without a line end",
         "[Other]\nk=1\n[Vexor%20Renamer]\nk=1\n; end",
         {{"k", "1"}, {"new", "2"}},
         "[Other]\nk=1\n[Vexor%20Renamer]\nk=1\nnew=2\n; end"},
        {"a key twice: its last line counts",
         "[Vexor%20Renamer]\nk=1\n; between\nk=2\n",
         {{"k", "3"}},
         "[Vexor%20Renamer]\n; between\nk=3\n"},
        {"the section removed: the comments after it stay",
         "[Other]\nk=1\n\n[Vexor%20Renamer]\n; mine\na=1\n\n; about Third\n[Third]\nz=1\n",
         {},
         "[Other]\nk=1\n\n; about Third\n[Third]\nz=1\n"},
        {"an indented key removed: its whole line goes",
         "[Vexor%20Renamer]\n  a=1\n  ; about b\n\tc=3 ; gone too\nb=2\n",
         {{"b", "2"}},
         "[Vexor%20Renamer]\n  ; about b\nb=2\n"},
        {"an open quote on the last line, without a line end, stays",
         "[Vexor%20Renamer]\nk=1\ntxtReplace1=\"abc",
         {{"k", "2"}, {"txtReplace1", "abc"}},
         "[Vexor%20Renamer]\nk=2\ntxtReplace1=\"abc"},
        {"an open quote on the last line, keys added after it: it is written anew, the comments stay",
         "[Vexor%20Renamer]\n  ; keep\nk=1\n\t; after k\ntxtReplace1=\"abc",
         {{"k", "1"}, {"txtReplace1", "abc"}, {"new", "2"}},
         "[Vexor%20Renamer]\n  ; keep\nk=1\n\t; after k\ntxtReplace1=abc\nnew=2"},
        {"a trailing backslash on the last line, a key added after it",
         "[Vexor%20Renamer]\n; keep\nk=a\\",
         {{"k", "a"}, {"new", "2"}},
         "[Vexor%20Renamer]\n; keep\nk=a\nnew=2"},
        {"a subsection's key changes in its own place",
         "[Vexor%20Renamer]\na=1\n; sub\n[Vexor%20Renamer\\sub]\nx=1\n; after\n",
         {{"a", "1"}, {"sub/x", "2"}},
         "[Vexor%20Renamer]\na=1\n; sub\n[Vexor%20Renamer\\sub]\nx=2\n; after\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray written = withIniSection(c.file, ours, c.values);
        EXPECT_EQ(written, c.expected) << written.toStdString();
        QMap<QString, QString> others = readByQSettings(c.file);
        others.removeIf([](const auto& it) { return it.key().startsWith(ours + "/"); });
        for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
            others.insert(ours + "/" + it.key(), it.value());
        EXPECT_EQ(readByQSettings(written), others);
    }
}

// A hand-edited line in an 8-bit encoding reads as Windows-1252, where
// QSettings alone would drop or replace its letters; escapes keep their
// meaning, other sections are not read, and the next write of the section
// gives the line in UTF-8. Lines in UTF-8 stay as they are.
TEST_F(IniSectionTest, EightBitLinesOfTheSectionReadAsWindows1252)
{
    const QByteArray file = "[Other]\nname=Gr\xfc\xdf"
                            "e\n"
                            "[Vexor%20Renamer]\n"
                            "txtReplace=caf\xe9\n"
                            "txtFind=\\x20ac \x80 %41\n"
                            "k\xe9y=\x93quoted\x94\n"
                            "p%41th=\xe9\n"
                            "txtAdd=d\xc3\xa9j\xc3\xa0\n";
    const QMap<QString, QString> read = platform::iniSectionValues(file, ours);
    const QMap<QString, QString> expected{{"txtReplace", QString::fromUtf8("café")},
                                          {"txtFind", QString::fromUtf8("€ € %41")},
                                          {QString::fromUtf8("kéy"), QString::fromUtf8("“quoted”")},
                                          {"pAth", QString::fromUtf8("é")},
                                          {"txtAdd", QString::fromUtf8("déjà")}};
    EXPECT_EQ(read, expected);

    QMap<QString, QString> changed = read;
    changed.insert("txtAdd", "x");
    const QByteArray written = withIniSection(file, ours, changed);
    EXPECT_EQ(written, "[Other]\nname=Gr\xfc\xdf"
                       "e\n"
                       "[Vexor%20Renamer]\n"
                       "txtReplace=caf\xc3\xa9\n"
                       "txtFind=\xe2\x82\xac \xe2\x82\xac %41\n"
                       "k%E9y=\xe2\x80\x9cquoted\xe2\x80\x9d\n"
                       "pAth=\xc3\xa9\n"
                       "txtAdd=x\n");
    EXPECT_EQ(platform::iniSectionValues(written, ours), changed);
    EXPECT_EQ(readByQSettings(written).value(ours + "/txtReplace"), QString::fromUtf8("café"));
}

// Files edited by hand, in every form QSettings reads: our reader finds the
// same keys and values in our section as QSettings does.
TEST_F(IniSectionTest, HandEditedSectionsReadAsQSettingsReadsThem)
{
    const struct {
        const char* name;
        QByteArray file;
    } files[] = {
        {"blanks around keys and values", "[Vexor%20Renamer]\n  k  =  v a l  \n\tj\t=\t\"  q  \"  \n"},
        {"lists", "[Vexor%20Renamer]\na=x, y ,z\nb=\"x, y\", z\nc=,\nd=\"\",\"\"\ne=@x, y\nf=@@x, y\n"},
        {"escapes", "[Vexor%20Renamer]\na=\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\\nb=\\x41\\x4a2g\\101\\1012\\q\\x\n"
                    "c=\\x\nd=\\\ne=x\\x0041y\\x10000z\nf=x \\x\ng=x \\x20\n"},
        {"blanks kept by escapes", "[Vexor%20Renamer]\na=x\\t \nb=\\x20 \nc=x \\ \n"},
        {"quotes", "[Vexor%20Renamer]\na=\"x\"y\"z\"\nb=x\"y\nc=\"open\nd=1\ne=\"\"\n"},
        {"lines run on", "[Vexor%20Renamer]\na=one\\\ntwo\nb=one\\\r\ntwo\nc=one\\\n\rtwo\nd=\"x\ny\"\n"},
        {"comments", "[Vexor%20Renamer]\n; whole line\n  ;indented\na=x ; after\nb=\"x ; in\"\nc=x;y\n# hash=1\n"},
        {"typed forms",
         "[Vexor%20Renamer]\na=@ByteArray(caf\xc3\xa9)\nb=@String(x, y)\nc=@Invalid()\nd=@Rect(1 2 3 4)\n"
         "e=@Size(5 6)\nf=@Point(7 8)\ng=@Rect(1 2)\nh=@Size(5 6\ni=@@x\nj=@\nk=@Unknown(1)\n"
         "l=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0\\x5)\nm=@Variant(junk)\nn=@DateTime(\\0)\n"},
        {"odd keys", "[Vexor%20Renamer]\n=empty\na\\\\b=1\n\\\\c=2\nd\\\\=3\n%41%U00e9%zz%4=4\n%=5\nsp ace=6\n"
                     "a=x=y\n"},
        {"percent signs that are no code", "[Vexor%20Renamer]\na%+1=1\nb% 1=2\nc%0x=3\nd%U+041=4\ne%u0041=5\n"
                                           "f%U00e=6\ng%-1=7\nh%U 041=8\n"},
        {"keys twice, over places and subsections",
         "[Vexor%20Renamer]\nk=1\nsub\\\\x=1\n[Vexor%20Renamer\\\\sub]\nx=2\n[Vexor%20Renamer]\nk=2\nk=3\n"},
        {"the section named in other ways", "[Vexor Renamer]\na=1\n[ Vexor%20Renamer ]\nb=2\n[Vexor%20Renamer\nc=3\n"},
        {"an empty level", "[Vexor%20Renamer]\nk=1\n[Vexor%20Renamer/]\nk=2\nj=3\n"},
        {"CR LF and CR alone", "[Vexor%20Renamer]\r\na=1\r\nb=\"x, y\"\r\n\r\nc=3\rd=4"},
        {"lines without a key", "[Vexor%20Renamer]\njunk\na=1\n[\n"},
        {"an open quote on the last line, without a line end", "[Vexor%20Renamer]\ntxtReplace1=\"abc"},
        {"an open quote on the last line, before our section",
         "[Vexor%20Renamer]\nk=1\n[Other]\nq=\"abc\n[Vexor%20Renamer]\nj=2"},
        {"UTF-8", "[Vexor%20Renamer]\n\xc3\xa4=\xe6\x97\xa5\xe6\x9c\xac, \xf0\x9f\x98\x80\n"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(platform::iniSectionValues(f.file, ours), sectionByQSettings(f.file));
    }
}

// Files made at random from the fragments that change how a line reads: our
// reader and QSettings agree on every one.
TEST_F(IniSectionTest, GeneratedFilesReadAsQSettingsReadsThem)
{
    const char* const headers[] = {"[Vexor%20Renamer]", "[Vexor%20Renamer\\sub]", "[Vexor Renamer]", "[Other]",
                                   "[General]"};
    const char* const keys[] = {"k", "j", "sub\\k", "%41", " k ", "", "%U00e9"};
    const char* const fragments[] = {
        "x",      " ",          "\t",   "\"",   "\\",       "\\n",      "\\x41",          "\\x4",
        "\\1",    ",",          ";",    "=",    "@",        "@String(", "@ByteArray(",    ")",
        "@@",     "\n",         "\r\n", "\\\n", "\xc3\xa9", "[",        "@Rect(1 2 3 4)", "#",
        "\\\r\n", "@Invalid()", "%41",  "\\q"};
    std::mt19937 random(51);
    GeneratedIni generated{random};
    for (int n = 0; n < 1500; ++n) {
        const QByteArray file = generated.file(headers, keys, fragments);
        ASSERT_EQ(platform::iniSectionValues(file, ours), sectionByQSettings(file)) << file.toStdString();
    }
}

// QSettings works on private copies in a scratch folder: nothing of them stays
// there, a folder that cannot hold one is passed over, and where none can,
// the read and the write say so instead of giving an empty section.
TEST_F(IniSectionTest, CopiesLastOnlyWhileQSettingsWorksOnThem)
{
    const QString scratch = root() + "/scratch";
    ASSERT_TRUE(QDir().mkpath(scratch));
    const QStringList folders{root() + "/missing", writeFile("a-file"), scratch};
    const QByteArray file = "[Other]\nk=1\n[Vexor%20Renamer]\na=1\n";
    const QMap<QString, QString> read = platform::iniSectionValues(file, ours, folders);
    EXPECT_EQ(read, (QMap<QString, QString>{{"a", "1"}}));
    EXPECT_EQ(withIniSection(file, ours, {{"a", "2"}, {"b", "x, y"}}, folders, &read),
              "[Other]\nk=1\n[Vexor%20Renamer]\na=2\nb=\"x, y\"\n");
    EXPECT_EQ(iniSectionText(ours, {{"a", "1"}}, folders), "[Vexor%20Renamer]\na=1\n");
    EXPECT_TRUE(QDir(scratch).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    const QStringList none{root() + "/missing"};
    int error = 0;
    EXPECT_FALSE(platform::readIniSection(file, ours, none, error).has_value());
    EXPECT_EQ(error, ENOENT);
    EXPECT_THROW(withIniSection(file, ours, {{"a", "2"}}, none), platform::Failure);
    EXPECT_THROW(iniSectionText(ours, {{"a", "1"}}, none), platform::Failure);
    // A file without the section, and a removal, need no copy at all.
    EXPECT_EQ(platform::readIniSection("[Other]\nk=1\n", ours, none, error), (QMap<QString, QString>()));
    EXPECT_EQ(withIniSection(file, ours, {}, none, &read), "[Other]\nk=1\n");
}

// Where no folder can hold a copy, QSettings reads the section's lines from a
// file in memory: the values are those a copy gives (an 8-bit line as
// Windows-1252 too), each read gives the file it was handed, also one of the
// same size right after another, and a section past the bound is refused.
TEST_F(IniSectionTest, WithNoFolderForACopyTheSectionIsReadFromMemory)
{
    const QByteArray files[] = {
        "[Other]\nk=1\n[Vexor%20Renamer]\na=1\nb=\"x, y\"\n",
        "; mine\n[Vexor%20Renamer]\ntxtReplace=caf\xe9\n[Vexor%20Renamer\\sub]\nx=2\n",
        "[Other]\nk=1\n",
    };
    for (const QByteArray& file : files) {
        SCOPED_TRACE(file.toStdString());
        int error = 0;
        const std::optional<QMap<QString, QString>> read = platform::readIniSectionInMemory(file, ours, error);
        ASSERT_TRUE(read.has_value()) << error;
        EXPECT_EQ(*read, platform::iniSectionValues(file, ours));
    }
    for (int n = 0; n < 40; ++n) {
        int error = 0;
        const QByteArray digit = QByteArray::number(n % 10);
        EXPECT_EQ(platform::readIniSectionInMemory("[Vexor%20Renamer]\nk=" + digit + "\n", ours, error),
                  (QMap<QString, QString>{{"k", QString::fromLatin1(digit)}}));
    }
    int error = 0;
    const QByteArray tooLong = "[Vexor%20Renamer]\n" + QByteArray("k=1\n").repeated(platform::maxIniSectionLines + 1);
    EXPECT_FALSE(platform::readIniSectionInMemory(tooLong, ours, error).has_value());
    EXPECT_EQ(error, EOVERFLOW);
}

// A section of more lines than the program ever writes is not read, however
// its lines are made: many keys, many headers, or a value that QSettings
// would cut into as many list items. Commas in quotes are text, and a section
// just within the bound reads whole.
TEST_F(IniSectionTest, ASectionFarLargerThanAnyWrittenIsNotRead)
{
    const auto repeated = [](const QByteArray& piece, qsizetype count) {
        QByteArray out;
        out.reserve(piece.size() * count);
        for (qsizetype i = 0; i < count; ++i)
            out += piece;
        return out;
    };
    QByteArray withinBound = "[Vexor%20Renamer]\n";
    for (qsizetype i = 1; i < platform::maxIniSectionLines; ++i)
        withinBound += "k" + QByteArray::number(i) + "=1\n";
    const struct {
        const char* name;
        QByteArray file;
        bool read;
    } cases[] = {
        {"just within the bound", withinBound, true},
        {"one key more", withinBound + "last=1\n", false},
        {"headers", repeated("[Vexor%20Renamer]\n", platform::maxIniSectionLines + 1), false},
        {"a list of many items", "[Vexor%20Renamer]\nk=" + repeated(",", platform::maxIniSectionLines) + "\n", false},
        {"commas in quotes", "[Vexor%20Renamer]\nk=\"" + repeated(",", 100000) + "\"\n", true},
        {"other sections do not count", repeated("[Other]\nk=1,2\n", 100000) + "[Vexor%20Renamer]\nk=1\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        const std::optional<QMap<QString, QString>> values = platform::readIniSection(c.file, ours, {root()}, error);
        EXPECT_EQ(values.has_value(), c.read);
        if (!c.read) {
            EXPECT_EQ(error, EOVERFLOW);
        }
    }
    int error = 0;
    EXPECT_EQ(platform::readIniSection(withinBound, ours, {root()}, error)->size(), platform::maxIniSectionLines - 1);
}

// Files made at random, each written with some of its keys changed, removed
// and added: QSettings reads back exactly the values given for our section
// and every other section's values as they were.
TEST_F(IniSectionTest, GeneratedFilesWrittenReadBackAsGiven)
{
    const char* const headers[] = {"[Vexor%20Renamer]", "[Vexor%20Renamer\\sub]", "[Other]", "[General]",
                                   "  [Vexor%20Renamer] ;c"};
    const char* const keys[] = {"k", "j", "sub\\k", " k ", "%41", "txtFind"};
    const char* const fragments[] = {"x",  " ",  "\t",   "\"",   "\\",   ",",        ";",         "=",
                                     "\n", "\r", "\r\n", "\\\n", "\\\r", "\xc3\xa9", "\xe9",      "[",
                                     "]",  "@",  "#",    "%41",  "\\q",  "\\x41",    "@String(x)"};
    std::mt19937 random(93);
    GeneratedIni generated{random, 0, 6};
    for (int n = 0; n < 600; ++n) {
        const QByteArray file = generated.file(headers, keys, fragments);
        QMap<QString, QString> others = readByQSettings(file);
        others.removeIf([](const auto& it) { return it.key().startsWith(ours + "/"); });
        QMap<QString, QString> values = platform::iniSectionValues(file, ours);
        const QStringList read = values.keys();
        if (!read.isEmpty() && random() % 2 == 0)
            values.insert(read.at(qsizetype(random() % read.size())), "changed \"x\", y;z");
        if (!read.isEmpty() && random() % 3 == 0)
            values.remove(read.at(qsizetype(random() % read.size())));
        if (random() % 2 == 0)
            values.insert("added", "a=b");
        const QByteArray written = withIniSection(file, ours, values);
        // Our section as the store reads it (a list joined again), the others
        // as QSettings reads them.
        ASSERT_EQ(sectionByQSettings(written), values) << file.toStdString() << "\n----\n" << written.toStdString();
        QMap<QString, QString> othersNow = readByQSettings(written);
        othersNow.removeIf([](const auto& it) { return it.key().startsWith(ours + "/"); });
        ASSERT_EQ(othersNow, others) << file.toStdString() << "\n----\n" << written.toStdString();
    }
}

namespace {

const QString dirsKey = QStringLiteral("totNumberOfDirsRenamedNew");
const QString filesKey = QStringLiteral("totNumberOfFilesRenamedNew");

// Keeps a key unless its value is "-1".
bool notMinusOne(const QString&, const QString& value)
{
    return value != "-1";
}

} // namespace

// Clearing the section on its bytes gives the very file that writing the
// kept keys' values through the whole-section path gives, on hand-made files
// (comments, subsections, the section in several places, CR LF, the keys
// present, absent, twice, dropped by the rule, not UTF-8) and on generated
// ones; the values it keeps are those QSettings reads.
TEST_F(IniSectionTest, ClearingGivesTheFileThatWritingTheKeptValuesGives)
{
    const QStringList keep{dirsKey, filesKey};
    const struct {
        const char* name;
        QByteArray file;
    } files[] = {
        {"no file", ""},
        {"no section", "; mine\n[Other]\nk=1\n"},
        {"both statistics among others, comments around",
         "; head\n[Other]\nk=1\n\n[Vexor%20Renamer]\n; mine\nMain_Width=11000\ntotNumberOfDirsRenamedNew=12\n"
         "  ; files\ntotNumberOfFilesRenamedNew=345 ; trailing\ntxtPath=/home/me\n\n; about Third\n[Third]\nz=1\n"},
        {"no statistics", "[Other]\nk=1\n[Vexor%20Renamer]\na=1\n; after\n\n[Third]\nz=1\n"},
        {"only one statistic, last in the file without a line end",
         "[Other]\nk=1\n[Vexor%20Renamer]\na=1\ntotNumberOfFilesRenamedNew=7"},
        {"CR LF", "[Other]\r\nk=1\r\n[Vexor%20Renamer]\r\na=1\r\ntotNumberOfDirsRenamedNew=3\r\nb=2\r\n\r\n"
                  "; c\r\n[Third]\r\nz=1\r\n"},
        {"a statistic of -1 goes, the other stays",
         "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=-1\ntotNumberOfFilesRenamedNew=5\nx=1\n"},
        {"both -1", "[Other]\nk=1\n[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=-1\ntotNumberOfFilesRenamedNew=-1\n"},
        {"the section in several places, a statistic in each",
         "[Vexor%20Renamer]\na=1\ntotNumberOfDirsRenamedNew=1\n; one\n[Other]\nk=1\n[Vexor%20Renamer]\nb=2\n"
         "; two\n[Vexor%20Renamer]\ntotNumberOfFilesRenamedNew=9\nc=3\n"},
        {"a statistic twice, the last one counts",
         "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=1\nx=1\n[Other]\nk=1\n[Vexor%20Renamer]\n"
         "totNumberOfDirsRenamedNew=2\n"},
        {"a statistic twice, the last one -1",
         "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=4\nx=1\ntotNumberOfDirsRenamedNew=-1\n[Other]\nk=1\n"},
        {"subsections go whole",
         "[Vexor%20Renamer\\sub]\ntotNumberOfDirsRenamedNew=1\n; s\n[Vexor%20Renamer]\nsub\\x=1\n"
         "totNumberOfFilesRenamedNew=2\n[Vexor%20Renamer\\a\\b]\nq=1\n"},
        {"a statistic not in UTF-8, and a text that is no number",
         "[Other]\nn=Gr\xfc\xdf"
         "e\n[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=caf\xe9\ntotNumberOfFilesRenamedNew=lots, \"of\"\nz=1\n"},
        {"escaped names and blanks", "[Vexor Renamer]\n  tot%4EumberOfDirsRenamedNew  = 8 \nq=1\n[ Vexor%20Renamer ]\n"
                                     "\ttotNumberOfFilesRenamedNew=\"9\"\n"},
        {"lines without a key stay with a statistic",
         "[Vexor%20Renamer]\njunk\ntotNumberOfDirsRenamedNew=1\nmore junk\na=1\n"},
        {"lines without a key go with a place that keeps none", "[Vexor%20Renamer]\njunk\na=1\n[Other]\nk=1\n"},
        {"a byte order mark", "\xef\xbb\xbf[Vexor%20Renamer]\na=1\ntotNumberOfDirsRenamedNew=2\n[Other]\nk=1\n"},
        {"an open quote on the last line", "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=1\na=\"open"},
        {"a kept line runs on over a removed one", "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=\"1\na=2\"\nb=3\n"},
        {"a header swallowed by a quote", "[Other]\na=\"x\n[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=1\n\"\nb=2\n"},
    };
    const auto check = [&](const QByteArray& file, const QStringList& keys, const platform::IniKeepRule& rule) {
        QMap<QString, QString> expected = platform::iniSectionValues(file, ours);
        expected.removeIf([&](const auto& it) { return !keys.contains(it.key()) || !rule(it.key(), it.value()); });
        QMap<QString, QString> kept;
        const QByteArray cleared = platform::withIniSectionCleared(file, ours, keys, rule, {root()}, &kept);
        ASSERT_EQ(kept, expected) << file.toStdString();
        ASSERT_EQ(cleared, withIniSection(file, ours, expected, {root()})) << file.toStdString();
        EXPECT_EQ(platform::iniSectionValues(cleared, ours), expected) << file.toStdString();
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        check(f.file, keep, notMinusOne);
        check(f.file, {}, notMinusOne);
    }

    const char* const headers[] = {"[Vexor%20Renamer]", "[Vexor%20Renamer\\sub]", "[Other]", "[General]",
                                   "  [Vexor%20Renamer] ;c"};
    const char* const keys[] = {"k", "j", "sub\\k", " k ", "%41", "txtFind", "k"};
    const char* const fragments[] = {"x",  " ",  "\t",   "\"",   "\\",   ",",        ";",         "=",
                                     "\n", "\r", "\r\n", "\\\n", "\\\r", "\xc3\xa9", "\xe9",      "[",
                                     "]",  "@",  "#",    "%41",  "\\q",  "\\x41",    "@String(x)"};
    std::mt19937 random(17);
    GeneratedIni generated{random, 5, 6};
    for (int n = 0; n < 600; ++n) {
        const QByteArray file = generated.file(headers, keys, fragments);
        // Some values kept, some refused by the rule.
        check(file, {"k", "A", "txtFind"}, [](const QString&, const QString& value) { return value.size() % 3 != 1; });
    }
}

// A section far past the lines a read takes is cleared all the same: the
// statistics stay as they were, every other byte of the file too, however
// the lines are made (keys, headers, a key repeated). A kept key that alone
// would pass the bound, as a list of as many items, is refused and says why.
TEST_F(IniSectionTest, ASectionOfAnyLineCountIsCleared)
{
    const auto repeated = [](const QByteArray& piece, qsizetype count) {
        QByteArray out;
        out.reserve(piece.size() * count);
        for (qsizetype i = 0; i < count; ++i)
            out += piece;
        return out;
    };
    QByteArray keys, moreKeys;
    for (int i = 0; i < 35000; ++i) {
        keys += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
        moreKeys += "m" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    }
    const QByteArray head = "; shared\n[Other]\nname=Gr\xfc\xdf"
                            "e\n\n";
    const QByteArray tail = "; about Third\n[Third]\nz=\"a, b\"\n";
    const struct {
        const char* name;
        QByteArray file;
        QByteArray expected;
        QMap<QString, QString> kept;
    } cases[] = {
        {"many keys, the statistics among them",
         head + "[Vexor%20Renamer]\n" + keys + "totNumberOfDirsRenamedNew=12\n" + moreKeys +
             "totNumberOfFilesRenamedNew=345\n\n" + tail,
         head + "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=12\ntotNumberOfFilesRenamedNew=345\n\n" + tail,
         {{dirsKey, "12"}, {filesKey, "345"}}},
        {"many keys, no statistics", head + "[Vexor%20Renamer]\n" + keys + moreKeys + "\n" + tail, head + tail, {}},
        {"many places",
         head + repeated("[Vexor%20Renamer]\na=1\n", 70000) + "totNumberOfDirsRenamedNew=3\n" + tail,
         head + "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=3\n" + tail,
         {{dirsKey, "3"}}},
        {"a statistic repeated",
         head + "[Vexor%20Renamer]\n" + repeated("totNumberOfDirsRenamedNew=1\n", 70000) +
             "totNumberOfDirsRenamedNew=-1\n" + tail,
         head + tail,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        ASSERT_FALSE(platform::readIniSection(c.file, ours, {root()}, error).has_value());
        QMap<QString, QString> kept;
        EXPECT_EQ(platform::withIniSectionCleared(c.file, ours, {dirsKey, filesKey}, notMinusOne, {root()}, &kept),
                  c.expected);
        EXPECT_EQ(kept, c.kept);
    }
    const QByteArray list = "[Vexor%20Renamer]\ntotNumberOfDirsRenamedNew=" + repeated("1,", 70000) + "\n";
    try {
        platform::withIniSectionCleared(list, ours, {dirsKey}, notMinusOne, {root()});
        ADD_FAILURE() << "a kept list past the bound was read";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.errorText(), "Error 75 (Path/File access error: the settings section would pass 65,536 "
                                       "lines) ");
    }
    // Cleared without that key, it goes with the rest.
    EXPECT_EQ(platform::withIniSectionCleared(list, ours, {filesKey}, notMinusOne, {root()}), "");
}
