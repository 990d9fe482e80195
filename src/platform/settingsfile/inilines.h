#pragma once
#include <QByteArrayView>
#include <QString>

// Where the lines, sections and keys of an INI file are, as QSettings cuts the
// file when it reads it. QSettings reads and writes the values, but has no
// call that tells where a line is, and a settings file shared with other
// programs must keep their sections and every comment as they are: so the
// lines are found here, by these rules.
//
//  1. Blanks (space, tab) and line ends (CR, LF) before a line belong to no
//     line: a line starts at the first other byte.
//  2. A line that would start with ";" is a comment up to the next CR or LF,
//     and no line of the file.
//  3. Otherwise the line goes on up to the first CR, LF or ";" outside quotes,
//     or to the end of the file. A ";" there starts a comment (rule 2).
//  4. A '"' that no backslash takes opens quotes, or closes them; inside
//     quotes CR, LF, ";", "=" and "," are text of the line.
//  5. A backslash takes the byte after it into the line, whatever that byte
//     is: an escaped line end continues the line. Where the escaped byte is a
//     CR or LF and the next one is the other of the two, both go.
//  6. The first "=" outside quotes ends the key. The key is the text before
//     it without the blanks (any ASCII white space) at its ends; the value is
//     the text after it.
//  7. A line that starts with "[" is a section's header, whatever else it
//     holds. The name is the text after "[" up to the first "]" (or to the
//     line's end), without white space at its ends. "General" in any letter
//     case is the root section; "%General" (any case) names the section after
//     the "%"; any other name is read as a key is (rule 8).
//  8. In a key or a section's name, "\" stands for "/". A "%" followed by two
//     characters, or by "U" and four, that Qt reads as a hexadecimal number
//     (QString::toUShort: blanks at their ends and a "+" allowed) stands for
//     the character of that code; any other "%" is itself. The text is UTF-8.
//  9. A "," outside quotes in a value makes QSettings read the value as a
//     list: each one is one more item.
namespace platform {

struct IniLine {
    qsizetype start = 0;   // its first byte
    qsizetype end = 0;     // past its last byte
    qsizetype equals = -1; // the "=" that ends its key; -1 where there is none
    qsizetype commas = 0;  // in its value, outside quotes (rule 9)

    bool isHeader(QByteArrayView data) const { return data[start] == '['; }
    bool isKey(QByteArrayView data) const { return equals >= 0 && !isHeader(data); }
};

// The lines of `data` one after another, from `from` on.
class IniLineFinder {
public:
    explicit IniLineFinder(QByteArrayView data, qsizetype from = 0) : data_(data), at_(from) {}
    // The next line; false at the end of the data.
    bool next(IniLine& line);
    // Where the search goes on: past the last line found.
    qsizetype position() const { return at_; }

private:
    QByteArrayView data_;
    qsizetype at_;
};

// A key or section name read by rule 8.
QString decodedIniKey(QByteArrayView text);
// The key of a key line, read by rules 6 and 8.
QString iniLineKey(QByteArrayView data, const IniLine& line);
// The section a header line names, by rule 7, with "/" between its levels;
// empty for the root.
QString iniHeaderName(QByteArrayView data, const IniLine& line);

} // namespace platform
