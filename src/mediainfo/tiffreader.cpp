/*
 * Reads TIFF structure from one file held in file_. Opening reads the byte order at offset 0 and
 * the first directory offset at 4, then walks the directory chain once and caches its offsets in
 * chain_ and their number in ifdCount_; the lookups and directory reads rely on those values.
 * Every byte goes through readExact, which fails with 62 on a short read. Integers are decoded by
 * number or readTiffValue, which read any byte order except "II" as big-endian.
 */
#include "mediainfo/tiffreader.h"
#include "platform/system/failure.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Failures 62 and 54 get their own messages here; any other number takes the message
// platform::makeFailure gives it.
constexpr int noFileOpen = 54;
constexpr int inputPastEnd = 62;
// An entry is tag (2 bytes), type (2), count (4) and a 4-byte value field that holds either the
// value itself or its file offset.
constexpr qint64 entrySize = 12;

[[noreturn]] void fail(int number)
{
    if (number == inputPastEnd)
        throw platform::Failure(number, QStringLiteral("Input past end of file"));
    if (number == noFileOpen)
        throw platform::Failure(number, QStringLiteral("No file open"));
    throw platform::makeFailure(number);
}

// Every 00 byte is dropped, not only a trailing one, so text after an embedded 00 is joined to
// what went before it.
QString latin1WithoutNul(const QByteArray& bytes)
{
    QByteArray kept = bytes;
    kept.removeIf([](char c) { return c == 0; });
    return QString::fromLatin1(kept);
}

} // namespace

void TiffReader::initTiff()
{
    // Back to the empty state; a file left open by an earlier branch is released too.
    file_.close();
    byteOrder_.clear();
    firstIfd_ = -1;
    ifdCount_ = -1;
    entries_.clear();
    chain_.clear();
    readPos_ = 0;
}

// path_, entries_ and readPos_ survive a close; with ifdCount_ at -1, getTiffIfdOffset then
// answers -1 for every k.
void TiffReader::closeTiff()
{
    file_.close();
    byteOrder_.clear();
    firstIfd_ = -1;
    ifdCount_ = -1;
    chain_.clear();
}

void TiffReader::releaseTiff()
{
    if (file_.isOpen())
        closeTiff();
}

void TiffReader::requireOpen() const
{
    if (!file_.isOpen())
        fail(noFileOpen);
}

bool TiffReader::openTiff(const QString& path)
{
    // An empty path gives false without any failure.
    if (path.isEmpty())
        return false;
    if (file_.isOpen())
        closeTiff();
    // Hidden and system files are read like any other; only a missing file
    // (or one that is not a regular file) is "not found".
    if (!isRegularFile(path))
        fail(platform::failures::FileNotFound);
    const MediaFile file(path);
    return openTiff(file, path);
}

bool TiffReader::openTiff(const MediaFile& file, const QString& path)
{
    if (file_.isOpen())
        closeTiff();
    try {
        if (!file_.openCopyOf(file))
            return false;
        path_ = path;
        // byteOrder_ must be set first, because the number reads after it decode by it: with "II"
        // the bytes 08 00 00 00 at offset 4 give 8, with "MM" they give 134217728.
        byteOrder_ = readTiffValue(2, 0, Text);
        firstIfd_ = readTiffValue(4, 4, Number).toLongLong();
        ifdCount_ = countTiffIfds();
        return true;
    } catch (const platform::Failure&) {
        return false;
    }
}

TiffHeader TiffReader::getTiffHeaderInfo()
{
    requireOpen();
    TiffHeader h;
    h.byteOrder = byteOrder_;
    h.magic = readTiffValue(2, 2, Number).toLongLong();
    h.firstIfd = firstIfd_;
    h.entriesIfd0 = getTiffIfdEntryCount(0);
    h.ifdCount = countTiffIfds();
    return h;
}

QByteArray TiffReader::readExact(qint64 pos, qint64 n)
{
    if (pos < 0)
        pos = readPos_;
    if (n < 0)
        fail(platform::failures::InvalidCall);
    // readAt never allocates beyond the end of the file, whatever n claims.
    QByteArray bytes = file_.readAt(pos, n);
    // A short read fails before readPos_ moves, so a failed read leaves the position where it was.
    if (bytes.size() < n)
        fail(inputPastEnd);
    readPos_ = pos + n;
    return bytes;
}

// width is 2 or 4 here. For the bytes 2A 00, "II" takes the last byte as most significant and
// gives 42; any other order gives 10752.
quint32 TiffReader::number(const QByteArray& bytes, qint64 offset, int width) const
{
    quint32 v = 0;
    for (int i = 0; i < width; ++i) {
        const int at = littleEndian() ? width - 1 - i : i;
        v = v << 8 | static_cast<quint8>(bytes[offset + at]);
    }
    return v;
}

QString TiffReader::readTiffValue(qint64 n, qint64 pos, int kind)
{
    requireOpen();
    const QByteArray bytes = readExact(pos, n);
    switch (kind) {
    case Text:
        return latin1WithoutNul(bytes);
    case HexText:
    case Number: {
        // n = 0 reads nothing; Number then gives -1 and HexText an empty string.
        if (kind == Number && n == 0)
            return QStringLiteral("-1");
        QByteArray ordered = bytes;
        if (littleEndian())
            std::reverse(ordered.begin(), ordered.end());
        // Hex text has no length limit; only Number is bounded to 8 bytes. For "II" and the bytes
        // 01 02, HexText gives 0201 and Number gives 513.
        if (kind == HexText)
            return QString::fromLatin1(ordered.toHex().toUpper());
        if (n > 8)
            fail(platform::failures::Overflow);
        quint64 v = 0;
        for (char c : ordered)
            v = v << 8 | static_cast<quint8>(c);
        // Read as unsigned: the values are sizes, counts and offsets.
        return QString::number(v);
    }
    default:
        return {};
    }
}

std::vector<qint64> TiffReader::walkChain()
{
    // The first offset is not checked here: one beyond the file fails with 62 at the first read.
    std::vector<qint64> chain{firstIfd_};
    qint64 o = firstIfd_;
    for (;;) {
        const qint64 n = number(readExact(o, 2), 0, 2);
        // The next-offset field follows the n entries, so a directory at 8 with 3 entries has it
        // at 8 + 2 + 36 = 46; a value of 0 ends the chain.
        const qint64 next = number(readExact(o + 2 + entrySize * n, 4), 0, 4);
        // A hostile chain may loop or point anywhere: stop at a repeated
        // offset, an offset past the end and at maxIfds directories.
        if (next <= 0 || next + 2 > file_.size() || qint64(chain.size()) >= maxIfds ||
            std::find(chain.begin(), chain.end(), next) != chain.end())
            break;
        chain.push_back(next);
        o = next;
    }
    return chain;
}

qint64 TiffReader::countTiffIfds()
{
    if (!file_.isOpen())
        return 0;
    chain_ = walkChain();
    return qint64(chain_.size());
}

qint64 TiffReader::getTiffIfdOffset(qint64 k)
{
    // Directory 0 is always firstIfd_, and so is every k while no chain has been counted.
    if (k == 0 || ifdCount_ == -1)
        return firstIfd_;
    if (k < 0 || k >= ifdCount_ || k >= qint64(chain_.size()))
        return -1;
    return chain_[size_t(k)];
}

qint64 TiffReader::getTiffIfdEntryCount(qint64 k)
{
    requireOpen();
    const qint64 o = getTiffIfdOffset(k);
    if (o < 0)
        fail(inputPastEnd);
    return number(readExact(o, 2), 0, 2);
}

QString TiffReader::renderList(quint32 offset, quint32 count, int width, bool rational, quint32 limit)
{
    // A RATIONAL value is two numbers, numerator then denominator, rendered as n/d.
    const qint64 valueBytes = rational ? 2 * width : width;
    const qint64 total = qint64(count) * valueBytes;
    // The whole claimed list must lie inside the file even when only part of it is shown: 1000
    // LONGs at offset 100 need 4100 bytes of file, though a limit of 3 reads only 12.
    if (qint64(offset) + total > file_.size())
        fail(inputPastEnd);
    // Only the values asked for are read. The lists of one directory never
    // hold more bytes than the file: entries that all point at the same big
    // list would otherwise cost the file size once per entry. Past that budget
    // a list is left without text.
    const qint64 shown = std::min<qint64>(count, limit);
    const qint64 bytesShown = shown * valueBytes;
    if (bytesShown > listBudget_)
        return {};
    listBudget_ -= bytesShown;
    const QByteArray bytes = readExact(offset, bytesShown);
    QString text;
    for (qint64 j = 0; j < shown; ++j) {
        if (j > 0)
            text += QLatin1Char(',');
        const qint64 at = j * valueBytes;
        text += QString::number(number(bytes, at, width));
        if (rational)
            text += QLatin1Char('/') + QString::number(number(bytes, at + width, width));
    }
    return text;
}

QString TiffReader::renderBytes(quint32 offset, quint32 count, quint32 limit)
{
    if (qint64(offset) + count > file_.size())
        fail(inputPastEnd);
    const qint64 shown = std::min(count, limit);
    if (shown > listBudget_)
        return {};
    listBudget_ -= shown;
    return latin1WithoutNul(readExact(offset, shown));
}

QString TiffReader::renderValue(const TiffEntry& e, const QByteArray& field, quint32 limit)
{
    switch (e.type) {
    case 1:
    case 2:
        // Up to four bytes sit in the entry's own field and are taken from there, at most limit of
        // them.
        return e.count <= 4 ? latin1WithoutNul(field.left(qsizetype(std::min<quint32>(limit, 4))))
                            : renderBytes(e.valueOffset, e.count, limit);
    case 3:
        if (e.count <= 1)
            return QString::number(number(field, 0, 2));
        // Two SHORT values fit in the value field, where the format keeps them.
        if (e.count == 2) {
            const QString first = QString::number(number(field, 0, 2));
            return limit < 2 ? first : first + QLatin1Char(',') + QString::number(number(field, 2, 2));
        }
        return renderList(e.valueOffset, e.count, 2, false, limit);
    case 4:
        return e.count <= 1 ? QString::number(number(field, 0, 4))
                            : renderList(e.valueOffset, e.count, 4, false, limit);
    case 5:
        // Eight bytes never fit the field, so a RATIONAL always comes from the offset; a count of
        // 0 still reads one value.
        return renderList(e.valueOffset, std::max<quint32>(e.count, 1), 4, true, limit);
    default:
        return {};
    }
}

void TiffReader::readTiffIfd(qint64 k)
{
    readIfd(k, {}, true);
}

void TiffReader::readTiffIfd(qint64 k, std::span<const TiffTagWanted> wanted)
{
    readIfd(k, wanted, false);
}

void TiffReader::readIfd(qint64 k, std::span<const TiffTagWanted> wanted, bool everyTag)
{
    requireOpen();
    // A k outside the counted chain returns without failing and keeps the old entries.
    if (k < 0 || k >= ifdCount_)
        return;
    const qint64 o = getTiffIfdOffset(k);
    const qint64 n = getTiffIfdEntryCount(k);
    // The whole table is read at once; a table that runs past the end fails here, before anything
    // is replaced.
    const QByteArray table = readExact(o + 2, entrySize * n);
    listBudget_ = file_.size();
    std::vector<TiffEntry> list;
    list.reserve(size_t(n));
    for (qint64 i = 0; i < n; ++i) {
        const qint64 b = entrySize * i;
        TiffEntry e;
        e.entryPos = o + entrySize * i;
        e.entryCount = qint32(n);
        e.tag = qint32(number(table, b, 2));
        e.type = qint32(number(table, b + 2, 2));
        e.count = number(table, b + 4, 4);
        e.valueOffset = number(table, b + 8, 4);
        const QByteArray field = table.mid(b + 8, 4);
        std::optional<quint32> limit;
        if (everyTag)
            limit = std::numeric_limits<quint32>::max();
        // When a tag is wanted more than once, the last matching entry sets its limit; tags not
        // wanted keep an empty valueText.
        for (const TiffTagWanted& w : wanted)
            if (w.tag == e.tag)
                limit = w.values;
        if (limit)
            e.valueText = renderValue(e, field, *limit);
        // These are the values that fit their entry's field: for them valueOffset held data rather
        // than an offset, so it is set to 0 after rendering.
        const bool inField = (e.type == 1 || e.type == 2) ? e.count <= 4
                             : e.type == 3                ? e.count <= 2
                             : e.type == 4                ? e.count <= 1
                                                          : false;
        if (inField)
            e.valueOffset = 0;
        list.push_back(std::move(e));
    }
    // entries_ changes only here, so any failure above leaves the previous directory's entries in
    // place.
    entries_ = std::move(list);
}
