/*
 * Turns a Format text into a new name for one entry. formatFilename walks the text and copies
 * plain characters; at each "<" it asks tagAt whether one of the table's tags starts there, in any
 * case. A matched tag goes to an Evaluator, which looks it up in the media, folder and date tables
 * before its switch and fills the caller's FormatRecords through the readers as tags ask for them.
 * Values from names and file content pass through outside or content. The name stops growing at
 * NameBuildBound, a missing required value gives back the old name, and a thrown failure is logged
 * and gives the empty text.
 */
#include "engine/format.h"
#include "engine/forbidden.h"
#include "engine/htmltitle.h"
#include "engine/logs.h"
#include "engine/random.h"
#include "engine/renameoptions.h"
#include "engine/sizetext.h"
#include "engine/textutil.h"
#include "mediainfo/duration.h"
#include "platform/system/datetext.h"
#include "platform/system/entrycontent.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Part1..Part9 must stay consecutive and in this order: evaluate picks a part by its distance from
// Part1.
enum class Tag {
    Name,
    Ext,
    FullName,
    Size,
    SizeB,
    Date,
    Time,
    CDate,
    CTime,
    ADate,
    ATime,
    Parent,
    DirFiles,
    DirDirs,
    DirSizeB,
    DirSize,
    SDirFiles,
    SDirDirs,
    SDirSizeB,
    SDirSize,
    Width,
    Height,
    Depth,
    DepthB,
    Length,
    LengthS,
    Bitrate,
    Fps,
    Codec,
    SMode,
    Freq,
    FreqS,
    Bits,
    SndFormat,
    SndBitrate,
    Sound,
    HtmlTitle,
    Rnd,
    RndDigit,
    FLetter,
    FLetterN1,
    FLetterN2,
    Part1,
    Part2,
    Part3,
    Part4,
    Part5,
    Part6,
    Part7,
    Part8,
    Part9,
};

struct TagDef {
    QLatin1String text;
    Tag tag;
};

// In the order they are tested; every tag ends with ">", so at most one matches.
const std::array<TagDef, 51> Tags{{
    {QLatin1String("<NAME>"), Tag::Name},
    {QLatin1String("<EXT>"), Tag::Ext},
    {QLatin1String("<FULLNAME>"), Tag::FullName},
    {QLatin1String("<SIZE>"), Tag::Size},
    {QLatin1String("<SIZEB>"), Tag::SizeB},
    {QLatin1String("<DATE>"), Tag::Date},
    {QLatin1String("<TIME>"), Tag::Time},
    {QLatin1String("<CDATE>"), Tag::CDate},
    {QLatin1String("<CTIME>"), Tag::CTime},
    {QLatin1String("<ADATE>"), Tag::ADate},
    {QLatin1String("<ATIME>"), Tag::ATime},
    {QLatin1String("<PARENT>"), Tag::Parent},
    {QLatin1String("<DIRFILES>"), Tag::DirFiles},
    {QLatin1String("<DIRDIRS>"), Tag::DirDirs},
    {QLatin1String("<DIRSIZEB>"), Tag::DirSizeB},
    {QLatin1String("<DIRSIZE>"), Tag::DirSize},
    {QLatin1String("<SDIRFILES>"), Tag::SDirFiles},
    {QLatin1String("<SDIRDIRS>"), Tag::SDirDirs},
    {QLatin1String("<SDIRSIZEB>"), Tag::SDirSizeB},
    {QLatin1String("<SDIRSIZE>"), Tag::SDirSize},
    {QLatin1String("<WIDTH>"), Tag::Width},
    {QLatin1String("<HEIGHT>"), Tag::Height},
    {QLatin1String("<DEPTH>"), Tag::Depth},
    {QLatin1String("<DEPTHB>"), Tag::DepthB},
    {QLatin1String("<LENGTH>"), Tag::Length},
    {QLatin1String("<LENGTHS>"), Tag::LengthS},
    {QLatin1String("<BITRATE>"), Tag::Bitrate},
    {QLatin1String("<FPS>"), Tag::Fps},
    {QLatin1String("<CODEC>"), Tag::Codec},
    {QLatin1String("<SMODE>"), Tag::SMode},
    {QLatin1String("<FREQ>"), Tag::Freq},
    {QLatin1String("<FREQS>"), Tag::FreqS},
    {QLatin1String("<BITS>"), Tag::Bits},
    {QLatin1String("<SNDFORMAT>"), Tag::SndFormat},
    {QLatin1String("<SNDBITRATE>"), Tag::SndBitrate},
    {QLatin1String("<SOUND>"), Tag::Sound},
    {QLatin1String("<HTMLTITLE>"), Tag::HtmlTitle},
    {QLatin1String("<RND>"), Tag::Rnd},
    {QLatin1String("<RND#>"), Tag::RndDigit},
    {QLatin1String("<FLETTER>"), Tag::FLetter},
    {QLatin1String("<FLETTERN1>"), Tag::FLetterN1},
    {QLatin1String("<FLETTERN2>"), Tag::FLetterN2},
    {QLatin1String("<%1>"), Tag::Part1},
    {QLatin1String("<%2>"), Tag::Part2},
    {QLatin1String("<%3>"), Tag::Part3},
    {QLatin1String("<%4>"), Tag::Part4},
    {QLatin1String("<%5>"), Tag::Part5},
    {QLatin1String("<%6>"), Tag::Part6},
    {QLatin1String("<%7>"), Tag::Part7},
    {QLatin1String("<%8>"), Tag::Part8},
    {QLatin1String("<%9>"), Tag::Part9},
}};

// Media tags that append their field as it is.
struct MediaField {
    Tag tag;
    QString MediaInfo::*field;
};
// Each row gives the MediaInfo string a tag shows; evaluate tries this table first, and a field
// that is empty once cleaned counts as missing.
const std::array<MediaField, 12> PlainMediaTags{{
    {Tag::Width, &MediaInfo::width},
    {Tag::Height, &MediaInfo::height},
    {Tag::DepthB, &MediaInfo::colorDepth},
    {Tag::Bitrate, &MediaInfo::bitrate},
    {Tag::Fps, &MediaInfo::frameRate},
    {Tag::Codec, &MediaInfo::codec},
    {Tag::SMode, &MediaInfo::soundMode},
    {Tag::Freq, &MediaInfo::soundFrequency},
    {Tag::Bits, &MediaInfo::soundBits},
    {Tag::SndFormat, &MediaInfo::soundFormat},
    {Tag::SndBitrate, &MediaInfo::soundBitrate},
    {Tag::Sound, &MediaInfo::soundPresence},
}};

struct DirField {
    Tag tag;
    qint64 DirInfo::*field;
    bool asSizeText;
};
// "<DIRSIZE>" and "<DIRSIZEB>" read the same byte count, once as size text and once as a plain
// number; the S rows read the tree fields instead of the top ones.
const std::array<DirField, 8> DirTags{{
    {Tag::DirFiles, &DirInfo::topFiles, false},
    {Tag::DirDirs, &DirInfo::topDirs, false},
    {Tag::DirSizeB, &DirInfo::topBytes, false},
    {Tag::DirSize, &DirInfo::topBytes, true},
    {Tag::SDirFiles, &DirInfo::treeFiles, false},
    {Tag::SDirDirs, &DirInfo::treeDirs, false},
    {Tag::SDirSizeB, &DirInfo::treeBytes, false},
    {Tag::SDirSize, &DirInfo::treeBytes, true},
}};

struct DateField {
    Tag tag;
    timespec FileInfo::*field;
    bool time;
};
// Each stamp has a date row and a time row over the same field, which lets dateValue reuse one
// conversion for both.
const std::array<DateField, 6> DateTags{{
    {Tag::Date, &FileInfo::modified, false},
    {Tag::Time, &FileInfo::modified, true},
    {Tag::CDate, &FileInfo::created, false},
    {Tag::CTime, &FileInfo::created, true},
    {Tag::ADate, &FileInfo::accessed, false},
    {Tag::ATime, &FileInfo::accessed, true},
}};

// Linear search for the row of `tag`; null when the table has none, so evaluate moves on to its
// next table.
template <typename Table> auto findRow(const Table& table, Tag tag) -> const typename Table::value_type*
{
    for (const auto& row : table)
        if (row.tag == tag)
            return &row;
    return nullptr;
}

// The tag at `at`, compared in upper case.
std::optional<TagDef> tagAt(const QString& text, qsizetype at)
{
    for (const TagDef& def : Tags) {
        const qsizetype n = def.text.size();
        // A tag longer than what is left of the text cannot match, so a "<NAME" at the very end
        // stays plain text.
        if (at + n > text.size())
            continue;
        qsizetype k = 1; // text[at] is the "<" that brought us here
        // The text's character is upper-cased and the tag's is already upper case, so "<name>" and
        // "<Name>" both match "<NAME>".
        while (k < n && text.at(at + k).toUpper() == QLatin1Char(def.text.at(k)))
            ++k;
        if (k == n)
            return def;
    }
    return std::nullopt;
}

// Text taken from a file or an existing name: it must never form the
// sub-directory tag, alone or with the typed text around it, so its angle
// brackets become the square brackets the forbidden-character map makes of them.
QString outside(const QString& value)
{
    // A lone bracket, such as a name ending in "<", would otherwise join a typed "\>" into the
    // tag; with every bracket squared, "a<b>" becomes "a[b]".
    QString s = neutralizeTags(value);
    s.replace(QLatin1Char('<'), QLatin1Char('[')).replace(QLatin1Char('>'), QLatin1Char(']'));
    return s;
}

// A value read from a file's content: no control character, never a tag.
QString content(const QString& value)
{
    return outside(withoutControlChars(value));
}

qint32 wholeSeconds(const QString& field)
{
    // Halves round to even: a leading number of 12.5 gives 12 and 13.5 gives 14. A value outside
    // qint32 throws Overflow, which formatFilename logs and answers with the empty name.
    const double rounded = platform::roundHalfEven(leadingNumber(field));
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        throw platform::makeFailure(platform::failures::Overflow);
    return static_cast<qint32>(rounded);
}

struct Value {
    QString text;
    bool missing = false; // counts under the all-tags-required rule
};

class Evaluator {
public:
    Evaluator(const QString& name, const QString& dir, const RenameOptions& options, FormatContext& context,
              FormatRecords& records)
        : name_(name), givenDir_(dir), dir_(dir), options_(options), context_(context), records_(records)
    {
        // Only one trailing "/" is dropped: dir "/music/" with name "a.mp3" gives "/music/a.mp3",
        // and dir "/" gives "/a.mp3".
        QString base = dir;
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        fullPath_ = base + QLatin1Char('/') + name;
    }

    const QString& fullPath() const { return fullPath_; }

    Value evaluate(Tag tag)
    {
        if (const auto* row = findRow(PlainMediaTags, tag))
            return required(content(media().*(row->field)));
        if (const auto* row = findRow(DirTags, tag))
            return dirValue(*row);
        if (const auto* row = findRow(DateTags, tag))
            return dateValue(*row);
        // Parts are indexed from 1: "<%3>" reads parts[1 + 2], that is parts[3].
        if (tag >= Tag::Part1 && tag <= Tag::Part9)
            return required(outside(file().parts[1 + int(tag) - int(Tag::Part1)]));
        switch (tag) {
        case Tag::Name:
            return required(outside(file().baseName));
        case Tag::Ext:
            return required(outside(file().ext));
        // The full name, sizes, random characters and first letters are never marked missing, so
        // they never trigger the all-tags-required return, even when empty.
        case Tag::FullName:
            return {outside(file().fullName)};
        case Tag::Size:
            return {sizeText(double(file().size))};
        case Tag::SizeB:
            return {QString::number(file().size)};
        case Tag::Parent:
            return required(outside(file().parent));
        case Tag::Depth:
            return depthValue();
        case Tag::Length:
        case Tag::LengthS:
            return lengthValue(tag == Tag::Length);
        case Tag::FreqS:
            return freqValue();
        case Tag::HtmlTitle:
            // The title is read without following a link (Links::Refused), while the media fields
            // are read with links followed.
            return required(content(getHtmlTitle(fullPath_, context_.htmlTitleReadSize,
                                                 [this] { return open(platform::Links::Refused); })));
        case Tag::Rnd:
            // The letter is 'A' plus the generator's draw, so a draw of 3 gives "D"; "<RND#>" does
            // the same from '0'.
            return {QString(QChar(u'A' + context_.random.below(26)))};
        case Tag::RndDigit:
            return {QString(QChar(u'0' + context_.random.below(10)))};
        case Tag::FLetter:
            return {outside(getFirstLetter(name_, 0))};
        case Tag::FLetterN1:
            return {outside(getFirstLetter(name_, 1))};
        case Tag::FLetterN2:
            return {outside(getFirstLetter(name_, 2))};
        default:
            return {};
        }
    }

private:
    // Missing means only that the final text is empty, so a media field made entirely of control
    // characters counts as missing too.
    static Value required(const QString& text) { return {text, text.isEmpty()}; }

    const FileInfo& file()
    {
        // Every call hands the same record to getFileInfo and refreshes fileFound_, which
        // dateValue checks after calling it.
        fileFound_ = getFileInfo(name_, dir_, records_.file, options_, context_);
        return records_.file;
    }

    const MediaInfo& media()
    {
        getMediaProperties(fullPath_, records_.media, context_.media,
                           [this] { return open(platform::Links::Followed); });
        return records_.media;
    }

    // The entry opened to read its content: relative to the folder the
    // context holds, else to its folder looked up by its path.
    platform::ContentFile open(platform::Links links) { return contents().open(givenDir_, name_, links); }

    platform::EntryContents& contents()
    {
        // A run's own contents object is used when the context has one; otherwise one lookup by
        // path is made on first use and kept for the rest of this name's tags.
        if (context_.contents)
            return *context_.contents;
        if (!byPath_)
            byPath_.emplace();
        return *byPath_;
    }

    // A folder's counts are read in the same folder as its content would be.
    Value dirValue(const DirField& row)
    {
        // A folder whose counts cannot be read gives an empty, missing value; its read errors
        // reach the error log only when the context has logs.
        if (!getDirInfoAt(contents().folder(givenDir_), fullPath_, records_.dir,
                          context_.logs ? context_.logs->errorSink() : ErrorSink(), context_.yield))
            return {QString(), true};
        const qint64 n = records_.dir.*(row.field);
        return {row.asSizeText ? sizeText(double(n)) : QString::number(n)};
    }

    Value dateValue(const DateField& row)
    {
        const FileInfo& info = file();
        // An entry that getFileInfo did not find gives empty text that is not missing, so date
        // tags never trigger the all-tags-required return.
        if (!fileFound_)
            return {};
        // "<DATE> <TIME>" converts the stamp to local time once.
        if (convertedField_ != row.field) {
            // convertedField_ starts null, so the first date tag always converts, and a tag of
            // another stamp converts again.
            converted_ = platform::toDateTime(info.*(row.field));
            convertedField_ = row.field;
        }
        return {row.time ? platform::timeText(converted_.time()) : platform::dateText(converted_.date())};
    }

    Value depthValue()
    {
        const QString& field = media().colorDepth;
        if (field.isEmpty())
            return {QString(), true};
        // A depth that is no number is a failure of the whole name.
        return {colorCountText(numberFromText(field))};
    }

    Value lengthValue(bool spelled)
    {
        const QString& field = media().lengthSeconds;
        if (field.isEmpty())
            return {QString(), true};
        const qint32 seconds = wholeSeconds(field);
        // "<LENGTH>" passes spelled = true and gets formatDurationText; "<LENGTHS>" gets the clock
        // form.
        return {spelled ? formatDurationText(seconds) : formatDurationClock(seconds)};
    }

    Value freqValue()
    {
        const QString& field = media().soundFrequency;
        if (field.isEmpty())
            return {QString(), true};
        // The leading number is divided by 1000 and truncated toward zero: 44100 gives "44", 48000
        // gives "48".
        return {QString::number(std::trunc(leadingNumber(field) / 1000.0), 'f', 0)};
    }

    // These two refer to the caller's strings, so the Evaluator must not outlive the
    // formatFilename call that built it.
    const QString& name_;
    const QString& givenDir_; // as the caller names the folder, for its open descriptor
    QString dir_;             // working copy: getFileInfo drops its trailing "/"
    const RenameOptions& options_;
    FormatContext& context_;
    FormatRecords& records_;
    QString fullPath_;
    bool fileFound_ = false;
    // The stamp field whose local time converted_ holds; null until the first date tag.
    timespec FileInfo::*convertedField_ = nullptr;
    QDateTime converted_;
    std::optional<platform::EntryContents> byPath_;
};

void logFailure(const platform::Failure& failure, const QString& fullPath, const RenameOptions& options,
                const FormatContext& context)
{
    // Nothing is recorded without logs; the format and parts texts are shortened by cutForLog.
    if (context.logs)
        context.logs->logError(failure.errorText() + QStringLiteral("formatFilename: FILE=") + fullPath +
                               QStringLiteral(" FORMAT=") + cutForLog(options.formatText) + QStringLiteral(" PARTS=") +
                               cutForLog(options.formatParts));
}

} // namespace

QString colorCountText(double bits)
{
    // The count is 2 to the power of the bits: 8 bits give "256", 15 give "32k", 16 "64k", 24
    // "16M" and 32 "16M+".
    const double colours = std::pow(2.0, bits);
    if (colours == 32768.0)
        return QStringLiteral("32k");
    if (colours == 65536.0)
        return QStringLiteral("64k");
    if (colours == 16777216.0)
        return QStringLiteral("16M");
    if (colours > 16777216.0)
        return QStringLiteral("16M+");
    return platform::numberText(colours);
}

QString formatFilename(const QString& name, const QString& dir, const RenameOptions& options, FormatContext& context)
{
    // Records for this one name only, dropped when it returns.
    FormatRecords records;
    return formatFilename(name, dir, options, context, records);
}

QString formatFilename(const QString& name, const QString& dir, const RenameOptions& options, FormatContext& context,
                       FormatRecords& records)
{
    const QString& format = options.formatText;
    // An empty format gives the empty name before any reader runs.
    if (format.isEmpty())
        return QString();
    Evaluator evaluator(name, dir, options, context, records);
    QString result;
    // The format text may be of any length: building stops at the bound.
    result.reserve(boundedReserve(format.size() + name.size() + 16));
    try {
        for (qsizetype i = 0; i < format.size(); ++i) {
            const QChar c = format.at(i);
            // A "<" that starts no known tag is copied like any other character.
            const auto def = c == QLatin1Char('<') ? tagAt(format, i) : std::nullopt;
            if (!def) {
                result += c;
                // Plain characters alone can push the name past the limit; it is then returned cut
                // to NameBuildBound units, so it stays too long.
                if (stopGrowing(result))
                    return result;
                continue;
            }
            const Value value = evaluator.evaluate(def->tag);
            // With all tags required, one missing value discards what was built and returns the
            // entry's own name.
            if (value.missing && options.allTagsRequired == 1)
                return name;
            if (appendBounded(result, value.text))
                return result;
            // Skips the rest of the tag, and the loop's ++i steps past its ">": "<EXT>" found at 3
            // sets i to 7, so the next character read is at 8.
            i += def->text.size() - 1;
        }
        return result;
    } catch (const platform::Failure& failure) {
        logFailure(failure, evaluator.fullPath(), options, context);
    } catch (const std::exception&) {
        // Any other standard exception is logged as an invalid call and also ends with the empty
        // name.
        logFailure(platform::makeFailure(platform::failures::InvalidCall), evaluator.fullPath(), options, context);
    }
    // A half-built name would rename the entry to a truncated name: keep it.
    return QString();
}
