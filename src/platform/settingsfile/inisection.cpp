#include "platform/settingsfile/inisection.h"
#include "platform/settingsfile/inilines.h"
#include "platform/system/eightbittext.h"
#include "platform/system/failure.h"

#include <QFile>
#include <QLocale>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool isWithin(const QString& name, const QString& section)
{
    return name == section || (name.startsWith(section) && name.at(section.size()) == u'/');
}

qsizetype byteOrderMark(const QByteArray& file)
{
    // QSettings skips a UTF-8 byte order mark; it stays where it is.
    return file.startsWith("\xef\xbb\xbf") ? 3 : 0;
}

bool endsLine(QByteArrayView data)
{
    return data.isEmpty() || data.back() == '\n' || data.back() == '\r';
}

// The line end the file uses, for the lines we add: a file kept with CR LF
// stays so.
QByteArray lineEndOf(QByteArrayView data)
{
    const qsizetype lf = data.indexOf('\n');
    return lf > 0 && data[lf - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

// One line of the section.
struct SectionLine {
    qsizetype start = 0, end = 0; // in the file
    // Its bytes as UTF-8: a line that is not valid UTF-8 is taken as
    // Windows-1252, whose bytes over 0x7F become bytes over 0x7F again, so
    // the line keeps its quotes, escapes and "=".
    QByteArray text;
    bool utf8 = true;      // the file's bytes were UTF-8 already
    qsizetype equals = -1; // in `text`; -1 for a line that is no key
};

// One place where the section, or one of its subsections, appears: from its
// header's line to the next header; its lines begin with the header's.
struct Place {
    qsizetype start = 0, end = 0;
    QString name;
    std::vector<SectionLine> lines;
};

// Where the section is in a file, and the headers an added section must heed.
struct Layout {
    std::vector<Place> places;
    qsizetype firstHeader = -1;     // of any section
    qsizetype lastOtherHeader = -1; // of a section that is not ours
};

Layout layoutOf(QByteArrayView data, const QString& section)
{
    Layout layout;
    IniLineFinder finder(data);
    IniLine line;
    while (finder.next(line)) {
        if (!line.isHeader(data))
            continue;
        if (layout.firstHeader < 0)
            layout.firstHeader = line.start;
        if (!layout.places.empty() && layout.places.back().end < 0)
            layout.places.back().end = line.start;
        // A name is never longer than its bytes: most headers of other
        // sections need not be read at all.
        const bool mayBeOurs = line.end - line.start - 1 >= section.size();
        const QString name = mayBeOurs ? iniHeaderName(data, line) : QString();
        if (mayBeOurs && isWithin(name, section))
            layout.places.push_back({line.start, -1, name, {}});
        else
            layout.lastOtherHeader = line.start;
    }
    if (!layout.places.empty() && layout.places.back().end < 0)
        layout.places.back().end = data.size();
    return layout;
}

SectionLine sectionLine(QByteArrayView data, const IniLine& line)
{
    SectionLine own{line.start, line.end, data.sliced(line.start, line.end - line.start).toByteArray(), true, -1};
    if (QByteArrayView(own.text).isValidUtf8()) {
        own.equals = line.equals < 0 ? -1 : line.equals - line.start;
    } else {
        own.utf8 = false;
        own.text = decodeEightBitText(own.text).toUtf8();
        IniLine again;
        IniLineFinder(own.text).next(again);
        own.equals = again.equals;
    }
    return own;
}

// The key of a line of the section, from its text as UTF-8.
QString sectionLineKey(const SectionLine& line)
{
    return decodedIniKey(QByteArrayView(line.text).first(line.equals).trimmed());
}

// Reads the lines of each place; false, with some read, when there are more
// than maxIniSectionLines.
bool readLines(QByteArrayView data, std::vector<Place>& places)
{
    qsizetype count = 0;
    for (Place& place : places) {
        IniLineFinder finder(data, place.start);
        IniLine line;
        while (finder.next(line) && line.start < place.end) {
            count += 1 + line.commas;
            if (count > maxIniSectionLines)
                return false;
            place.lines.push_back(sectionLine(data, line));
        }
    }
    return true;
}

// The places' bytes, each line as UTF-8: what QSettings is given to read.
// Nothing is added after the last line, which may run on to the end.
QByteArray ownLines(QByteArrayView data, const std::vector<Place>& places)
{
    QByteArray own;
    for (const Place& place : places) {
        qsizetype copied = place.start;
        for (const SectionLine& line : place.lines) {
            own += data.sliced(copied, line.start - copied);
            own += line.text;
            copied = line.end;
        }
        own += data.sliced(copied, place.end - copied);
    }
    return own;
}

// The section's keys as `s` reads them.
QMap<QString, QString> valuesOf(QSettings& s, const QString& section)
{
    const QString prefix = section + u'/';
    QMap<QString, QString> values;
    for (const QString& key : s.allKeys()) {
        if (!key.startsWith(prefix))
            continue;
        const QVariant v = s.value(key);
        if (!v.isValid())
            continue;
        // A hand-edited value with a comma reads back as a list: join it again.
        values.insert(key.mid(prefix.size()), v.typeId() == QMetaType::QStringList
                                                  ? v.toStringList().join(QStringLiteral(", "))
                                                  : v.toString());
    }
    return values;
}

// Writes all of `bytes` to `fd`; 0 or the errno.
int writeBytes(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
}

// Writes a new file of our own; 0 or the errno.
int writeNewFile(const QString& path, QByteArrayView bytes)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    if (const int err = writeBytes(fd, bytes)) {
        ::close(fd);
        return err;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

std::optional<QByteArray> readBack(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// What QSettings writes for some keys.
struct WrittenLines {
    QByteArray sectionText; // the section alone, as QSettings writes a file of it
    // For each group asked, its keys' lines (without line end), by key.
    std::vector<QMap<QString, QByteArray>> groups;
};

// QSettings writes `whole` as the section and each of `groups` as a section of
// its own, into the scratch folder; their lines are taken from there. A key's
// line is the same whichever section holds it.
WrittenLines writtenByQSettings(const QString& section, const QMap<QString, QString>& whole,
                                const std::vector<QMap<QString, QString>>& groups, const QStringList& scratch)
{
    if (whole.isEmpty() && groups.empty())
        return {};
    ScratchFolder::removeLeftovers(scratch);
    int error = ENOENT;
    for (const QString& candidate : scratch) {
        ScratchFolder folder({candidate});
        if (!folder.isValid()) {
            error = folder.error();
            continue;
        }
        const auto write = [&](const QString& name, const auto& fill) -> std::optional<QByteArray> {
            const QString path = folder.filePath(name);
            std::optional<QSettings> s(std::in_place, path, QSettings::IniFormat);
            fill(*s);
            {
                // QSettings writes (and may write again as it goes) the file
                // and its temporary and lock files: for us alone.
                const OwnerOnlyFiles ownerOnly;
                s->sync();
                const bool written = s->status() == QSettings::NoError;
                s.reset();
                if (!written)
                    return std::nullopt;
            }
            return readBack(path);
        };
        WrittenLines out;
        if (!whole.isEmpty()) {
            const auto text = write(QStringLiteral("section.ini"), [&](QSettings& s) {
                for (auto it = whole.cbegin(); it != whole.cend(); ++it)
                    s.setValue(section + u'/' + it.key(), it.value());
            });
            if (!text) {
                error = EIO;
                continue;
            }
            out.sectionText = *text;
        }
        if (!groups.empty()) {
            const auto text = write(QStringLiteral("lines.ini"), [&](QSettings& s) {
                for (size_t g = 0; g < groups.size(); ++g)
                    for (auto it = groups[g].cbegin(); it != groups[g].cend(); ++it)
                        s.setValue(QStringLiteral("g%1/").arg(g) + it.key(), it.value());
            });
            if (!text) {
                error = EIO;
                continue;
            }
            out.groups.resize(groups.size());
            IniLineFinder finder(*text);
            IniLine line;
            qsizetype group = -1;
            while (finder.next(line)) {
                if (line.isHeader(*text)) {
                    bool ok = false;
                    group = iniHeaderName(*text, line).mid(1).toLongLong(&ok);
                    if (!ok || group < 0 || size_t(group) >= groups.size())
                        group = -1;
                } else if (line.isKey(*text) && group >= 0) {
                    out.groups[size_t(group)].insert(iniLineKey(*text, line),
                                                     text->sliced(line.start, line.end - line.start));
                }
            }
        }
        return out;
    }
    throw noCopyFailure(error, scratch);
}

// Past the physical line that `pos` is on, with its line end: what follows a
// logical line there is blanks or a comment.
qsizetype pastLineEnd(QByteArrayView data, qsizetype pos)
{
    while (pos < data.size() && data[pos] != '\n' && data[pos] != '\r')
        ++pos;
    if (pos < data.size() && data[pos] == '\r')
        ++pos;
    if (pos < data.size() && data[pos] == '\n')
        ++pos;
    return pos;
}

// Where the physical line of a line starts: a line has only blanks before it
// on its own physical line, which go with it.
qsizetype physicalLineStart(QByteArrayView data, qsizetype pos)
{
    while (pos > 0 && (data[pos - 1] == ' ' || data[pos - 1] == '\t'))
        --pos;
    return pos;
}

// Where a place that goes ends: the comment lines after its last line (which
// ends at `lastEnd`) stay, as they may speak of what follows; its blank lines
// go.
qsizetype removedUpTo(QByteArrayView data, qsizetype lastEnd, qsizetype placeEnd)
{
    qsizetype pos = pastLineEnd(data, lastEnd);
    qsizetype lineStart = pos;
    for (; pos < placeEnd; ++pos) {
        const char ch = data[pos];
        if (ch == ';')
            return lineStart;
        if (ch == '\n' || ch == '\r')
            lineStart = pos + 1;
    }
    return placeEnd;
}

struct Edit {
    qsizetype at = 0, removed = 0;
    QByteArray inserted;
};

QByteArray applied(QByteArrayView data, std::vector<Edit> edits)
{
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    QByteArray out;
    qsizetype copied = 0;
    for (const Edit& e : edits) {
        out += data.sliced(copied, e.at - copied);
        out += e.inserted;
        copied = e.at + e.removed;
    }
    out += data.sliced(copied);
    return out;
}

QByteArray withLineEnd(QByteArray text, const QByteArray& lineEnd)
{
    if (lineEnd != "\n")
        text.replace('\n', lineEnd);
    return text;
}

// A new section at the end of `file` (after the byte order mark at `bom`); it
// must start a line of its own.
QByteArray withNewSection(const QByteArray& file, qsizetype bom, const QString& section, const QByteArray& sectionText,
                          const QByteArray& lineEnd)
{
    const QByteArrayView data = QByteArrayView(file).sliced(bom);
    const QByteArray separator = data.isEmpty() ? QByteArray() : endsLine(data) ? lineEnd : lineEnd + lineEnd;
    QByteArray appended = file + separator + sectionText;
    const qsizetype at = data.size() + separator.size();
    for (const Place& p : layoutOf(QByteArrayView(appended).sliced(bom), section).places)
        if (p.start == at && p.name == section)
            return appended;
    // The last line runs on to the end: before the first section, the lines
    // above it stay in the root section, and with no section at all, a
    // "[General]" line gives the lines that follow back to it.
    const qsizetype first = layoutOf(data, section).firstHeader;
    const qsizetype before = first < 0 ? 0 : first;
    const QByteArray after = first < 0 ? QByteArray("[General]") + lineEnd : lineEnd;
    return file.left(bom + before) + sectionText + after + data.sliced(before).toByteArray();
}

// The section written anew from `values` where it first appears, its other
// places gone with all their lines.
QByteArray rewrittenWhole(const QByteArray& file, const QString& section, const QMap<QString, QString>& values,
                          const QStringList& scratch)
{
    const qsizetype bom = byteOrderMark(file);
    const QByteArrayView data = QByteArrayView(file).sliced(bom);
    const QByteArray lineEnd = lineEndOf(data);
    const QByteArray sectionText = withLineEnd(writtenByQSettings(section, values, {}, scratch).sectionText, lineEnd);
    const Layout layout = layoutOf(data, section);
    QByteArray out = file.left(bom);
    qsizetype copied = 0;
    bool placed = false;
    for (const Place& place : layout.places) {
        out += data.sliced(copied, place.start - copied);
        if (!placed && !sectionText.isEmpty()) {
            out += sectionText;
            if (layout.lastOtherHeader > place.start)
                out += lineEnd;
        }
        placed = true;
        copied = place.end;
    }
    out += data.sliced(copied);
    if (placed || sectionText.isEmpty())
        return out;
    return withNewSection(out, bom, section, sectionText, lineEnd);
}

// The section edited line by line: see withIniSection. `now` is what
// QSettings reads of it in `file`.
QByteArray editedInPlace(const QByteArray& file, const QString& section, const QMap<QString, QString>& values,
                         const QMap<QString, QString>& now, const QStringList& scratch)
{
    const qsizetype bom = byteOrderMark(file);
    const QByteArrayView data = QByteArrayView(file).sliced(bom);
    const QByteArray lineEnd = lineEndOf(data);
    Layout layout = layoutOf(data, section);
    if (!readLines(data, layout.places))
        throw iniSectionTooLong();
    const std::vector<Place>& places = layout.places;

    // The lines of each key; QSettings takes the last.
    struct KeyLines {
        std::vector<std::pair<size_t, size_t>> at; // place, line
        bool utf8 = true;
    };
    QMap<QString, KeyLines> lines;
    for (size_t p = 0; p < places.size(); ++p)
        for (size_t l = 1; l < places[p].lines.size(); ++l) {
            const SectionLine& line = places[p].lines[l];
            if (line.equals < 0)
                continue;
            const QString key = sectionLineKey(line);
            KeyLines& k = lines[(places[p].name + u'/' + key).mid(section.size() + 1)];
            k.at.emplace_back(p, l);
            k.utf8 = k.utf8 && line.utf8;
        }

    // The keys whose lines QSettings writes anew, in a group for each header
    // they stand under.
    QMap<QString, size_t> groupOf;
    std::vector<QMap<QString, QString>> groups;
    const auto ask = [&](const QString& header, const QString& key, const QString& value) {
        const auto found = groupOf.constFind(header);
        const size_t g = found != groupOf.cend() ? *found : groups.size();
        if (g == groups.size()) {
            groupOf.insert(header, g);
            groups.emplace_back();
        }
        groups[g].insert(key, value);
        return g;
    };

    QMap<QString, QString> added;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!lines.contains(it.key()))
            added.insert(it.key(), it.value());
    // The file's last line, where it has no line end and would run on over a
    // line added after it (an open quote, a trailing backslash), is written
    // anew when keys are added, so that they follow it and its comments stay.
    const auto runsOnOverAdded = [&](const SectionLine& line) {
        if (added.isEmpty() || line.end != data.size())
            return false;
        const QByteArray probe = data.sliced(line.start, line.end - line.start).toByteArray() + "\nz=1\n";
        IniLine first;
        IniLineFinder(probe).next(first);
        return first.end > line.end - line.start;
    };

    enum class Fate { Kept, Dropped, Rewritten };
    std::vector<std::vector<Fate>> fates;
    for (const Place& place : places)
        fates.emplace_back(place.lines.size(), Fate::Kept);
    struct Rewrite {
        size_t place, line, group;
        QString key;
    };
    std::vector<Rewrite> rewrites;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const auto wanted = values.constFind(it.key());
        const auto read = now.constFind(it.key());
        const auto [lastPlace, lastLine] = it.value().at.back();
        const bool stays = wanted != values.cend() && read != now.cend() && *wanted == *read && it.value().utf8 &&
                           !runsOnOverAdded(places[lastPlace].lines[lastLine]);
        if (stays)
            continue;
        for (const auto& [p, l] : it.value().at)
            fates[p][l] = Fate::Dropped;
        if (wanted == values.cend())
            continue;
        const auto [p, l] = it.value().at.back();
        fates[p][l] = Fate::Rewritten;
        // Relative to the header the line stands under.
        const QString relative = (section + u'/' + it.key()).mid(places[p].name.size() + 1);
        rewrites.push_back({p, l, ask(places[p].name, relative, *wanted), relative});
    }

    const auto target = std::find_if(places.begin(), places.end(), [&](const Place& p) { return p.name == section; });
    const bool newSection = target == places.end() && !added.isEmpty();
    size_t addedGroup = 0;
    if (!newSection)
        for (auto it = added.cbegin(); it != added.cend(); ++it)
            addedGroup = ask(section, it.key(), it.value());
    const WrittenLines written =
        writtenByQSettings(section, newSection ? added : QMap<QString, QString>(), groups, scratch);

    std::vector<Edit> edits;
    for (const Rewrite& r : rewrites) {
        const SectionLine& line = places[r.place].lines[r.line];
        edits.push_back({line.start, line.end - line.start, written.groups[r.group].value(r.key)});
    }
    for (size_t p = 0; p < places.size(); ++p) {
        const Place& place = places[p];
        const bool isTarget = target != places.end() && size_t(target - places.begin()) == p && !added.isEmpty();
        size_t lastKept = 0; // the header
        bool keys = false;
        for (size_t l = 1; l < place.lines.size(); ++l)
            if (fates[p][l] != Fate::Dropped) {
                lastKept = l;
                keys = keys || place.lines[l].equals >= 0;
            }
        if (!keys && !isTarget) {
            edits.push_back({place.start, removedUpTo(data, place.lines.back().end, place.end) - place.start, {}});
            continue;
        }
        for (size_t l = 1; l < place.lines.size(); ++l)
            if (fates[p][l] == Fate::Dropped) {
                const SectionLine& line = place.lines[l];
                const qsizetype from = physicalLineStart(data, line.start);
                edits.push_back({from, pastLineEnd(data, line.end) - from, {}});
            }
        if (isTarget) {
            // After the last line kept, and after a comment on its line.
            const SectionLine& anchor = place.lines[lastKept];
            qsizetype at = anchor.end;
            while (at < data.size() && data[at] != '\n' && data[at] != '\r')
                ++at;
            QByteArray text;
            for (auto it = added.cbegin(); it != added.cend(); ++it)
                text += lineEnd + written.groups[addedGroup].value(it.key());
            edits.push_back({at, 0, text});
        }
    }
    QByteArray out = file.left(bom) + applied(data, std::move(edits));
    if (newSection)
        out = withNewSection(out, bom, section, withLineEnd(written.sectionText, lineEnd), lineEnd);
    return out;
}

// A line of one of the keys that a clearing may keep.
struct KeyLine {
    size_t place = 0;
    qsizetype start = 0, end = 0;
    bool utf8 = true;
};

// The lines of the keys of `keep` in the places that are the section itself,
// by key, in file order; `lastEnds` gets where each place's last line ends.
// Only a line whose key is long enough to be one of them is read closer.
QMap<QString, std::vector<KeyLine>> keyLinesOf(QByteArrayView data, const std::vector<Place>& places,
                                               const QString& section, const QStringList& keep,
                                               std::vector<qsizetype>& lastEnds)
{
    // A key's name has no more characters than its bytes in the file.
    qsizetype shortest = std::numeric_limits<qsizetype>::max();
    for (const QString& key : keep)
        shortest = std::min(shortest, key.size());
    QMap<QString, std::vector<KeyLine>> found;
    lastEnds.assign(places.size(), 0);
    for (size_t p = 0; p < places.size(); ++p) {
        const Place& place = places[p];
        const bool itself = place.name == section;
        IniLineFinder finder(data, place.start);
        IniLine line;
        while (finder.next(line) && line.start < place.end) {
            lastEnds[p] = line.end;
            if (!itself || line.start == place.start || line.equals < 0 || line.equals - line.start < shortest)
                continue;
            const SectionLine own = sectionLine(data, line);
            if (own.equals < 0)
                continue;
            const QString key = sectionLineKey(own);
            if (keep.contains(key))
                found[key].push_back({p, line.start, line.end, own.utf8});
        }
    }
    return found;
}

// The values of those keys as QSettings reads them: from the last line of
// each, which is the one it takes, under the header of a place of the section.
QMap<QString, QString> keyValues(QByteArrayView data, const std::vector<Place>& places, const QString& section,
                                 const QMap<QString, std::vector<KeyLine>>& keyLines, const QStringList& scratch)
{
    if (keyLines.isEmpty())
        return {};
    std::vector<KeyLine> last;
    for (const std::vector<KeyLine>& lines : keyLines)
        last.push_back(lines.back());
    std::sort(last.begin(), last.end(), [](const KeyLine& a, const KeyLine& b) { return a.start < b.start; });
    // Each line ends as it does in the file: a line that ends in an escaped
    // CR ends so only where no LF follows it, and the last line of the file
    // may run on to its end (an open quote).
    QByteArray own;
    const auto add = [&](qsizetype start, qsizetype end) {
        own += data.sliced(start, end - start);
        if (end < data.size())
            own += data[end] == ';' ? QByteArrayView(";\n") : data.sliced(end, 1);
    };
    IniLine header;
    IniLineFinder(data, places[last.front().place].start).next(header);
    add(header.start, header.end);
    for (const KeyLine& line : last)
        add(line.start, line.end);
    int error = 0;
    std::optional<QMap<QString, QString>> values = readIniSection(own, section, scratch, error);
    if (!values && error == EOVERFLOW)
        throw iniSectionTooLong();
    if (!values)
        throw noCopyFailure(error, scratch);
    values->removeIf([&](const auto& it) { return !keyLines.contains(it.key()); });
    return *values;
}

} // namespace

Failure iniSectionTooLong()
{
    return Failure(failures::PathFileAccessError,
                   failureDescription(failures::PathFileAccessError) +
                       QStringLiteral(": the settings section would pass %1 lines")
                           .arg(QLocale(QLocale::English).toString(qlonglong(maxIniSectionLines))));
}

Failure noCopyFailure(int error, const QStringList& scratch)
{
    const Failure failure = failureFromErrno(error);
    const QString why = ScratchFolder::whyNoneFits(scratch);
    if (why.isEmpty())
        return failure;
    return Failure(failure.number(), failure.description() +
                                         QStringLiteral(": no private folder for a copy of the settings (") + why +
                                         u')');
}

namespace {

// The section's own lines as QSettings is given them (see ownLines); empty
// where the file has no such section, nullopt (EOVERFLOW) for one past
// maxIniSectionLines.
std::optional<QByteArray> sectionLinesOf(const QByteArray& file, const QString& section, int& error)
{
    const QByteArrayView data = QByteArrayView(file).sliced(byteOrderMark(file));
    Layout layout = layoutOf(data, section);
    if (layout.places.empty())
        return QByteArray();
    if (!readLines(data, layout.places)) {
        error = EOVERFLOW;
        return std::nullopt;
    }
    return ownLines(data, layout.places);
}

// A file that lives in memory alone, holding `bytes`: `path` names it as
// the system names its descriptor (/proc/self/fd/N). No folder holds it, so
// nothing can take its place, and no other user's program may open it (the
// same user's may, and root's). Each
// gets a modification time no other one of this process had: QSettings keeps
// the files it read by their names, which come back with the descriptor's
// number, and reads one again only where its size or time changed. The
// descriptor, else -1 with errno (ENOENT where that name does not lead to it,
// as without /proc).
int memoryFile(QByteArrayView bytes, QString& path)
{
    static std::atomic<qint64> stamps{0};
    const int fd = ::memfd_create("settings", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    int err = writeBytes(fd, bytes);
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(++stamps), 0}};
    struct stat held {
    }, named{};
    if (err == 0 && (::futimens(fd, times) != 0 || ::fstat(fd, &held) != 0 ||
                     ::stat(QFile::encodeName(path).constData(), &named) != 0))
        err = errno;
    if (err == 0 && (held.st_dev != named.st_dev || held.st_ino != named.st_ino))
        err = ENOENT;
    if (err == 0)
        return fd;
    ::close(fd);
    errno = err;
    return -1;
}

} // namespace

std::optional<QMap<QString, QString>> readIniSectionInMemory(const QByteArray& file, const QString& section, int& error)
{
    const std::optional<QByteArray> own = sectionLinesOf(file, section, error);
    if (!own)
        return std::nullopt;
    if (own->isEmpty())
        return QMap<QString, QString>();
    QString path;
    const int fd = memoryFile(*own, path);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    std::optional<QMap<QString, QString>> values;
    {
        QSettings s(path, QSettings::IniFormat);
        if (s.status() == QSettings::AccessError)
            error = EACCES;
        else
            values = valuesOf(s, section);
    }
    ::close(fd);
    return values;
}

std::optional<QMap<QString, QString>> readIniSection(const QByteArray& file, const QString& section,
                                                     const QStringList& scratch, int& error)
{
    const std::optional<QByteArray> lines = sectionLinesOf(file, section, error);
    if (!lines)
        return std::nullopt;
    if (lines->isEmpty())
        return QMap<QString, QString>();
    const QByteArray& own = *lines;
    ScratchFolder::removeLeftovers(scratch);
    error = ENOENT;
    for (const QString& candidate : scratch) {
        ScratchFolder folder({candidate});
        if (!folder.isValid()) {
            error = folder.error();
            continue;
        }
        const QString path = folder.filePath(QStringLiteral("section.ini"));
        if (const int err = writeNewFile(path, own); err != 0) {
            error = err;
            continue;
        }
        QSettings s(path, QSettings::IniFormat);
        if (s.status() == QSettings::AccessError) {
            error = EACCES;
            continue;
        }
        return valuesOf(s, section);
    }
    return std::nullopt;
}

QMap<QString, QString> iniSectionValues(const QByteArray& file, const QString& section, const QStringList& scratch)
{
    int error = 0;
    std::optional<QMap<QString, QString>> values = readIniSection(file, section, scratch, error);
    if (!values && error == EOVERFLOW)
        throw iniSectionTooLong();
    if (!values)
        throw noCopyFailure(error, scratch);
    return *values;
}

QByteArray iniSectionText(const QString& section, const QMap<QString, QString>& values, const QStringList& scratch)
{
    if (values.isEmpty())
        return {};
    return writtenByQSettings(section, values, {}, scratch).sectionText;
}

QByteArray withIniSection(const QByteArray& file, const QString& section, const QMap<QString, QString>& values,
                          const QStringList& scratch, const QMap<QString, QString>* read)
{
    const QMap<QString, QString> now = read ? *read : iniSectionValues(file, section, scratch);
    const QByteArray edited = editedInPlace(file, section, values, now, scratch);
    if (iniSectionValues(edited, section, scratch) == values)
        return edited;
    // Lines that QSettings cuts otherwise than they look (a kept last line
    // that runs on over what follows it): the section is written anew.
    return rewrittenWhole(file, section, values, scratch);
}

QByteArray withIniSectionCleared(const QByteArray& file, const QString& section, const QStringList& keep,
                                 const IniKeepRule& keeps, const QStringList& scratch, QMap<QString, QString>* kept)
{
    const qsizetype bom = byteOrderMark(file);
    const QByteArrayView data = QByteArrayView(file).sliced(bom);
    const Layout layout = layoutOf(data, section);
    const std::vector<Place>& places = layout.places;
    std::vector<qsizetype> lastEnds;
    const QMap<QString, std::vector<KeyLine>> keyLines = keyLinesOf(data, places, section, keep, lastEnds);
    QMap<QString, QString> values = keyValues(data, places, section, keyLines, scratch);
    if (keeps)
        values.removeIf([&](const auto& it) { return !keeps(it.key(), it.value()); });
    if (kept)
        *kept = values;
    if (places.empty())
        return file;

    // A key that stays keeps its lines as they are, unless one is not UTF-8:
    // then its last line is the one QSettings writes, and the others go.
    QMap<QString, QString> anew;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const std::vector<KeyLine>& lines = keyLines[it.key()];
        if (std::any_of(lines.begin(), lines.end(), [](const KeyLine& l) { return !l.utf8; }))
            anew.insert(it.key(), it.value());
    }
    const QMap<QString, QByteArray> written =
        anew.isEmpty() ? QMap<QString, QByteArray>() : writtenByQSettings(section, {}, {anew}, scratch).groups.at(0);
    std::vector<qsizetype> stays;             // starts of the lines kept as they are
    std::map<qsizetype, QByteArray> replaced; // by start
    std::vector<bool> placeStays(places.size(), false);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const std::vector<KeyLine>& lines = keyLines[it.key()];
        if (anew.contains(it.key())) {
            replaced.emplace(lines.back().start, written.value(it.key()));
            placeStays[lines.back().place] = true;
            continue;
        }
        for (const KeyLine& line : lines) {
            stays.push_back(line.start);
            placeStays[line.place] = true;
        }
    }
    std::sort(stays.begin(), stays.end());

    // Every edit lies after the one before: the output is built as it goes.
    QByteArray out = file.left(bom);
    out.reserve(file.size());
    qsizetype copied = 0;
    const auto cut = [&](qsizetype from, qsizetype to, QByteArrayView with) {
        Q_ASSERT(copied <= from && from <= to);
        out += data.sliced(copied, from - copied);
        out += with;
        copied = to;
    };
    for (size_t p = 0; p < places.size(); ++p) {
        const Place& place = places[p];
        if (!placeStays[p]) {
            cut(place.start, removedUpTo(data, lastEnds[p], place.end), {});
            continue;
        }
        IniLineFinder finder(data, place.start);
        IniLine line;
        finder.next(line); // the header
        while (finder.next(line) && line.start < place.end) {
            if (line.equals < 0 || std::binary_search(stays.begin(), stays.end(), line.start))
                continue;
            if (const auto r = replaced.find(line.start); r != replaced.end()) {
                cut(line.start, line.end, r->second);
                continue;
            }
            cut(physicalLineStart(data, line.start), pastLineEnd(data, line.end), {});
        }
    }
    out += data.sliced(copied);

    // Lines that QSettings cuts otherwise than they look (a kept line that
    // runs on over what followed it): the section is written anew.
    int error = 0;
    const std::optional<QMap<QString, QString>> back = readIniSection(out, section, scratch, error);
    if (!back && error != EOVERFLOW)
        throw noCopyFailure(error, scratch);
    if (back && *back == values)
        return out;
    return rewrittenWhole(file, section, values, scratch);
}

} // namespace platform
