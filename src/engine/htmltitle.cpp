/*
 * Serves two Format tags: getFirstLetter picks the first letter or digit of a name, and
 * getHtmlTitle reads the start of an HTML-like file and takes the text of its first title element.
 * The title path decides by the path's last three characters whether to open at all. It takes the
 * open file from a callback, reads no more than readSize bytes or the file's size, and throws a
 * platform failure when the open or the read fails.
 */
#include "engine/htmltitle.h"
#include "platform/system/eightbittext.h"
#include "platform/system/failure.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <unistd.h>

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0xC0 && u <= 0xFF);
}

// The file kinds searched for a title, by the last three characters of the path.
constexpr std::array<const char*, 7> TitleKinds{"tml", "htm", "txt", "php", "cgi", "asp", "xml"};

bool isTitleKind(const QString& path)
{
    // The test is on the last three characters, in any case and without a dot: "page.HTML" and
    // "a.shtml" match through "tml", and so does a name like "notetxt".
    const QString tail = path.right(3).toLower();
    return std::any_of(TitleKinds.begin(), TitleKinds.end(), [&](const char* k) { return tail == QLatin1String(k); });
}

// Reads at most `limit` bytes from the start of the open file; a file shorter
// than that is searched in the bytes it has.
QByteArray readStart(int fd, qint64 limit)
{
    QByteArray bytes;
    // The buffer is sized to the limit, then cut to what was read, so a shorter file gives only
    // its bytes; an interrupted read is retried, any other error throws.
    bytes.resize(limit);
    qint64 got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw platform::failureFromErrno(errno);
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace

QString getFirstLetter(const QString& text, int mode)
{
    if (mode < 0 || mode > 2)
        return QString();
    // Characters are tested in order, so "42abc" gives "A" in mode 0, "4" in mode 1 and "0-9" in
    // mode 2.
    for (const QChar c : text) {
        if (isLetter(c))
            return QString(c.toUpper());
        if (mode != 0 && isDigit(c))
            return mode == 2 ? QStringLiteral("0-9") : QString(c);
    }
    return QString();
}

QString getHtmlTitle(const QString& path, qint32 readSize)
{
    return getHtmlTitle(path, readSize, [&] { return platform::openContent(path, platform::Links::Refused); });
}

QString getHtmlTitle(const QString& path, qint32 readSize, const std::function<platform::ContentFile()>& open)
{
    // A read size of zero or less returns before the callback is asked to open anything.
    if (!isTitleKind(path) || readSize <= 0)
        return QString();
    // Only regular files are opened for content.
    const platform::ContentFile file = open();
    if (file.error() != 0)
        throw platform::failureFromErrno(file.error());
    // A file that was neither opened nor given an error yields empty text.
    if (!file.isOpen())
        return QString();
    const QByteArray head = readStart(file.fd(), std::min<qint64>(readSize, file.size()));
    const QByteArray lower = head.toLower();
    // Only the first "<title>" and the first "</title>" count; lower-casing keeps each byte's
    // place, so offsets found in `lower` cut `head`.
    const qsizetype start = lower.indexOf("<title>");
    const qsizetype end = lower.indexOf("</title>");
    // A closing tag before the opening one, or an empty title, gives empty text:
    // "<title>Hi</title>" has start 0 and end 9, so the title is the 2 bytes at 7.
    if (start < 0 || end < 0 || start + 7 >= end)
        return QString();
    QString title = platform::decodeEightBitText(head.mid(start + 7, end - start - 7));
    title.replace(QLatin1Char('\t'), QLatin1Char(' '));
    title.remove(QLatin1Char('\n'));
    title.remove(QLatin1Char('\r'));
    return title;
}
