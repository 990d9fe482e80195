/*
 * IniLineFinder::next walks a byte buffer one settings line at a time. It skips blanks, line ends
 * and lines starting with ';', then records where the line starts and ends, its first unquoted '='
 * and the unquoted commas after it; quotes and backslash escapes hide separators. The free
 * functions turn a found line into text, either a key before '=' or a [section] name, both through
 * decodedIniKey.
 */
#include "platform/settingsfile/inilines.h"

namespace platform {

namespace {

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlankOrLineEnd(char c)
{
    return c == ' ' || c == '\t' || isLineEnd(c);
}

// The code of the `count` characters at `from` read as a hexadecimal number
// the way Qt reads one (blanks at their ends and a "+" are allowed), or -1.
int hexCode(const QString& text, qsizetype from, int count)
{
    if (from + count > text.size())
        return -1;
    bool ok = false;
    const ushort code = QStringView(text).sliced(from, count).toUShort(&ok, 16);
    return ok ? code : -1;
}

} // namespace

bool IniLineFinder::next(IniLine& line)
{
    const qsizetype size = data_.size();
    // Rules 1 and 2: what lies before the line.
    for (;;) {
        while (at_ < size && isBlankOrLineEnd(data_[at_]))
            ++at_;
        if (at_ == size)
            return false;
        if (data_[at_] != ';')
            break;
        while (at_ < size && !isLineEnd(data_[at_]))
            ++at_;
    }
    line = IniLine{};
    line.start = at_;
    // An unclosed quote runs the line on to the end of the data.
    bool quoted = false;
    for (; at_ < size; ++at_) {
        const char c = data_[at_];
        if (c == '\\') {
            // Rule 5: the escaped byte, and the other half of an escaped line end.
            if (at_ + 1 < size) {
                ++at_;
                const char escaped = data_[at_];
                if (isLineEnd(escaped) && at_ + 1 < size && isLineEnd(data_[at_ + 1]) && data_[at_ + 1] != escaped)
                    ++at_;
            }
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        // A ';' stays at at_, so the next call skips the rest of the line as a comment line.
        if (isLineEnd(c) || c == ';')
            break;
        // For a=1,2,3, equals is 1 and commas is 2; commas before the first '=' are not counted.
        if (c == '=' && line.equals < 0)
            line.equals = at_;
        else if (c == ',' && line.equals >= 0)
            ++line.commas;
    }
    line.end = at_;
    return true;
}

QString decodedIniKey(QByteArrayView text)
{
    const QString in = QString::fromUtf8(text);
    QString out;
    out.reserve(in.size());
    qsizetype i = 0;
    while (i < in.size()) {
        const QChar c = in.at(i);
        // Every backslash becomes '/', and nothing after it is escaped.
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (c == u'%') {
            // %41 and %U0041 both give A; a '%' without valid digits is kept as it is, and the
            // text after it is read on.
            const bool wide = i + 1 < in.size() && in.at(i + 1) == u'U';
            const int digits = wide ? 4 : 2;
            const qsizetype from = i + (wide ? 2 : 1);
            const int code = hexCode(in, from, digits);
            if (code >= 0) {
                out += QChar(char16_t(code));
                i = from + digits;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

QString iniLineKey(QByteArrayView data, const IniLine& line)
{
    // This needs a line with an '='; the key is trimmed of blanks before it is decoded.
    return decodedIniKey(data.sliced(line.start, line.equals - line.start).trimmed());
}

QString iniHeaderName(QByteArrayView data, const IniLine& line)
{
    QByteArrayView name = data.sliced(line.start + 1, line.end - line.start - 1);
    const qsizetype close = name.indexOf(']');
    if (close >= 0)
        name = name.first(close);
    name = name.trimmed();
    // "general" in any case gives an empty name, while "%general" keeps its case and is not
    // decoded, so [%General] gives General.
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return {};
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.sliced(1));
    return decodedIniKey(name);
}

} // namespace platform
