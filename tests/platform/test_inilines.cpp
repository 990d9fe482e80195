// The lines, sections and keys our finder sees are those QSettings reads:
// each case is checked against QSettings reading the same file.
#include "generated_ini.h"
#include "platform/settingsfile/inilines.h"
#include "test_support.h"

#include <QSet>
#include <QSettings>

#include <random>

namespace {

class IniLinesTest : public TempEnv {
protected:
    // Every key QSettings reads from the file.
    QSet<QString> keysByQSettings(const QByteArray& file)
    {
        const QString path = root() + QStringLiteral("/look%1.ini").arg(++looks_);
        writeFileBytes(path, file);
        QSettings s(path, QSettings::IniFormat);
        const QStringList keys = s.allKeys();
        return QSet<QString>(keys.cbegin(), keys.cend());
    }

private:
    int looks_ = 0;
};

// Every key our finder sees in the file, under the header it stands under.
QSet<QString> keysFound(const QByteArray& file)
{
    const QByteArrayView data = QByteArrayView(file).sliced(file.startsWith("\xef\xbb\xbf") ? 3 : 0);
    QSet<QString> keys;
    QString section;
    bool root = true; // QSettings gives a section named "" keys that start with "/"
    platform::IniLineFinder finder(data);
    platform::IniLine line;
    while (finder.next(line)) {
        if (line.isHeader(data)) {
            section = platform::iniHeaderName(data, line);
            root = section.isEmpty() &&
                   data.sliced(line.start, line.end - line.start).toByteArray().toLower().contains("general");
        } else if (line.isKey(data)) {
            const QString key = platform::iniLineKey(data, line);
            keys.insert(root ? key : section + u'/' + key);
        }
    }
    return keys;
}

} // namespace

TEST_F(IniLinesTest, KeysAndSectionNamesReadAsQSettingsReadsThem)
{
    const char* const keys[] = {
        "plain",  "sp ace", "a\\b",     "%41",      "%4",    "%zz",     "%",     "%U00e9", "%U00E9x",
        "%U00e",  "%u0041", "%+1",      "% 1",      "%0x",   "%U+041",  "%-1",   "%%41",   "caf\xc3\xa9",
        "%C3%A9", "x%3Dy",  "\\\\lead", " blanks ", "\tt\t", "%20edge", "a%2Fb", "%5C",    "k\"q\"",
    };
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        const QByteArray file = QByteArray("[S]\n") + key + "=1\n";
        EXPECT_EQ(keysFound(file), keysByQSettings(file));
    }
    const char* const headers[] = {"[S]",      "[ S ]",  "[General]", "[gEnErAl]", "[%General]", "[%gENERAL]",
                                   "[%41]",    "[a\\b]", "[S",        "[S]x]",     "[%U00e9]",   "[S] ;c",
                                   "[\"S;\"]", "[S]=x",  "[]",        "[ ]",       "[%2520]",    "[a%2Fb]"};
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        const QByteArray file = QByteArray(header) + "\nk=1\n";
        EXPECT_EQ(keysFound(file), keysByQSettings(file));
    }
}

// Files made at random from what changes where a line ends or a key starts:
// our finder sees the keys QSettings reads, in the sections it reads them in.
TEST_F(IniLinesTest, GeneratedFilesAreCutAsQSettingsCutsThem)
{
    const char* const headers[] = {"[S]", "[T]", "  [S\\sub]", "[General]", "[S", "[\"S\n\"]"};
    const char* const keys[] = {"k", "j", "sub\\k", "%41", " k ", "", "\"q=\"", "a\\\nb", ";c"};
    const char* const fragments[] = {"x",      " ",    "\t", "\"", "\\",          "\\n",     ",",
                                     ";",      "=",    "\n", "\r", "\r\n",        "\\\n",    "\\\r\n",
                                     "\\\n\r", "\\\r", "[",  "]",  "\"\n[T]\n\"", "\xc3\xa9"};
    std::mt19937 random(7);
    // After a byte order mark QSettings keeps the blanks before a first key
    // of the root section; no section of ours starts there.
    GeneratedIni generated{random, 7, 6};
    for (int n = 0; n < 1000; ++n) {
        const QByteArray file = generated.file(headers, keys, fragments);
        QStringList found = keysFound(file).values(), read = keysByQSettings(file).values();
        found.sort();
        read.sort();
        ASSERT_EQ(found, read) << file.toStdString();
    }
}
