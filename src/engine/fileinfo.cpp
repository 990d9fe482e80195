/*
 * Gathers what the Format tags show about one listed entry. getFileInfo looks the entry up through
 * the context's folder contents or by its path, splits its name, copies its size and time stamps,
 * and cuts the name into parts only when the Format text uses a marker that the parts pattern also
 * holds. partsPattern rewrites a user pattern into the form that cutNamePartsBy walks, so a run
 * can build it once and reuse it. The FileInfo record works as a one-entry cache keyed by name. A
 * failed fill clears that key, and failures other than a missing entry are logged together with
 * the record and the options.
 */
#include "engine/fileinfo.h"
#include "engine/forbidden.h"
#include "engine/formatcontext.h"
#include "engine/logs.h"
#include "engine/renameoptions.h"
#include "platform/system/datetext.h"
#include "platform/system/entrycontent.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"

namespace {

const QString Separator = QStringLiteral(" | ");

bool usesAnyMarker(const QString& format, const QString& pattern)
{
    for (int k = 1; k <= 9; ++k) {
        // QString::arg replaces the "%1" after the first "%", so k = 3 gives the marker "<%3>".
        const QString marker = QStringLiteral("<%%1>").arg(k);
        if (format.contains(marker) && pattern.contains(marker))
            return true;
    }
    return false;
}

// The cached FormatContext::partsInUse avoids scanning texts of any length for each name, and
// formatPartsInUse runs only when the context holds none.
bool wantsParts(const RenameOptions& options, const FormatContext& context)
{
    return context.renameMode == RenameMode::Format && !options.detectMode &&
           (context.partsInUse ? *context.partsInUse : formatPartsInUse(options));
}

// processName 1 with processExt 1 cuts the full name, processName 1 alone cuts the base name, and
// any other processName cuts the extension.
const QString& partsSource(const FileInfo& info, const RenameOptions& options)
{
    if (options.processName == 1)
        return options.processExt == 1 ? info.fullName : info.baseName;
    return info.ext;
}

QString stampText(const timespec& stamp)
{
    return platform::dateTimeText(platform::toDateTime(stamp));
}

// Takes the record as far as it was filled, so the line shows reset values for fields the failed
// call never reached.
QString failureLine(const platform::Failure& failure, const QString& name, const QString& dir, const FileInfo& info,
                    const RenameOptions& options, const FormatContext& context)
{
    QString line = failure.errorText() + QStringLiteral("getFileInfo: ") + dir + QLatin1Char('/') + name + Separator +
                   QStringLiteral(" INFO=") + info.fullName + Separator + info.baseName + Separator + info.ext +
                   Separator + QString::number(info.size) + Separator + stampText(info.modified) + Separator +
                   stampText(info.created) + Separator + stampText(info.accessed) + Separator + info.parent +
                   Separator + QStringLiteral(" PARTS: ") + cutForLog(options.formatText) + Separator +
                   cutForLog(options.formatParts);
    for (const QString& part : info.parts)
        line += Separator + part;
    return line + Separator + QStringLiteral(" TAB=") + modeCaption(context.renameMode);
}

// The record is emptied and its stamps set to the current time before any lookup, so a failed fill
// never shows another entry's data.
void resetRecord(FileInfo& info, const QString& name)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    info = FileInfo{};
    info.key = name;
    info.modified = info.created = info.accessed = now;
}

} // namespace

bool formatPartsInUse(const RenameOptions& options)
{
    return !options.formatParts.isEmpty() && usesAnyMarker(options.formatText, options.formatParts);
}

NameSplit splitFileInfoName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {name, QString()};
    if (dot == 0)
        return {QString(), name};
    return {name.left(dot), name.mid(dot + 1)};
}

QString partsPattern(const QString& patternText)
{
    QString pattern = patternText;
    pattern.replace(QLatin1Char('<'), QLatin1Char('[')).replace(QLatin1Char('>'), QLatin1Char(']'));
    // Only "[%1]" to "[%9]" are turned back, so a written "<%0>" stays "[%0]" and is no marker.
    for (int k = 1; k <= 9; ++k)
        pattern.replace(QStringLiteral("[%%1]").arg(k), QStringLiteral("<%%1>").arg(k));
    // A pattern whose last ">" was no marker now ends in "]". For example "<%1>.txt" becomes
    // "<%1>.txt<%0>", and parts[0] takes what follows ".txt".
    if (!pattern.endsWith(QLatin1Char('>')))
        pattern += QStringLiteral("<%0>");

    // Every "<%" opens a marker of four characters now. A marker followed by
    // another assigns nothing, and once the literals add up to more than a
    // name holds, the one that does so can never be found: the rest of the
    // pattern is never read. Without both, a pattern of any length would cost
    // each name its whole length.
    const QStringView all(pattern);
    QString out;
    out.reserve(qMin(pattern.size(), 2 * NameBuildBound));
    qsizetype literals = 0;
    for (qsizetype at = 0; at < all.size();) {
        const qsizetype marker = all.indexOf(u"<%", at);
        if (marker < 0)
            break;
        const QStringView literal = all.sliced(at, marker - at);
        if (!literal.isEmpty()) {
            // The literals may add up to at most NameBuildBound. The literal that crosses this is
            // cut to make the total NameBuildBound + 1, and "<%0>" closes the pattern, so nothing
            // past it is ever searched.
            const qsizetype room = NameBuildBound + 1 - literals;
            if (literal.size() >= room) {
                out.append(literal.first(room));
                out.append(QLatin1String("<%0>"));
                return out;
            }
            literals += literal.size();
            out.append(literal);
        } else if (at > 0) {
            // The marker just written is directly followed by this one and would take an empty
            // text, so its four characters are dropped. A pattern that opens with a marker has
            // nothing to drop, which is why at must be above 0.
            out.chop(4);
        }
        out.append(all.sliced(marker, 4));
        at = marker + 4;
    }
    return out;
}

std::array<QString, 10> cutNameParts(const QString& source, const QString& patternText)
{
    return cutNamePartsBy(source, partsPattern(patternText));
}

std::array<QString, 10> cutNamePartsBy(const QString& source, const QString& pattern)
{
    std::array<QString, 10> parts;
    // 0-based positions; the pattern always ends with a marker, so every "<%"
    // in it opens one.
    const qsizetype last = pattern.size() - 1;
    qsizetype from = 0, at = 0, matched = 0, matchedLength = 0;
    int part = 0;
    for (;;) {
        qsizetype next = pattern.indexOf(QLatin1String("<%"), at);
        if (next < 0)
            next = last;
        const QString literal = pattern.mid(at, next - at);
        // The text before the first marker is anchored: unless the source starts with it, every
        // part stays empty.
        if (at == 0 && literal != source.left(next))
            return parts;
        if (!literal.isEmpty()) {
            // Each later literal is found at its first occurrence after the previous match. A
            // literal that is absent returns the parts cut so far.
            const qsizetype found = source.indexOf(literal, from);
            if (found < 0)
                return parts;
            matched = found;
            matchedLength = literal.size();
            parts[part] = source.mid(from, found - from);
            from = found + matchedLength;
        } else if (next == last) {
            parts[part] = source.mid(matched + matchedLength);
            return parts;
        }
        // After the final marker, at lands on last, so the next search finds no "<%" and the empty
        // literal ends the cut.
        at = std::min(next + 4, last);
        if (next != last)
            part = pattern.at(next + 2).digitValue();
    }
}

bool getFileInfo(const QString& name, QString& dir, FileInfo& info, const RenameOptions& options,
                 const FormatContext& context)
{
    // A repeated non-empty name returns the cached record and leaves dir as it is, trailing "/"
    // included.
    if (!name.isEmpty() && name == info.key)
        return true;
    resetRecord(info, name);
    // The folder as the caller names it, for the one the context holds.
    const QString folder = dir;
    if (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    const QString path = dir + QLatin1Char('/') + name;
    try {
        // An empty result means the entry is missing, which gives false without a log line.
        const auto entry = context.contents ? context.contents->entryInfo(folder, name) : platform::entryInfo(path);
        if (!entry) {
            info.key.clear();
            return false;
        }
        info.fullName = name;
        const NameSplit split = splitFileInfoName(name);
        info.baseName = split.baseName;
        info.ext = split.ext;
        // A directory's own length says nothing about its content.
        info.size = entry->isDir ? 0 : entry->size;
        info.modified = entry->modified;
        info.created = entry->hasBirthTime ? entry->born : entry->modified;
        info.accessed = entry->accessed;
        const qsizetype slash = dir.lastIndexOf(QLatin1Char('/'));
        // "/home/u/" chopped to "/home/u" gives "u", and "/" chopped to "" gives an empty parent.
        info.parent = slash < 0 ? QString() : dir.mid(slash + 1);
        if (wantsParts(options, context))
            info.parts =
                cutNamePartsBy(partsSource(info, options),
                               context.partsPattern ? *context.partsPattern : partsPattern(options.formatParts));
        return true;
    } catch (const platform::Failure& failure) {
        if (context.logs)
            context.logs->logError(failureLine(failure, name, dir, info, options, context));
    } catch (const std::exception&) {
        if (context.logs)
            context.logs->logError(
                failureLine(platform::makeFailure(platform::failures::Overflow), name, dir, info, options, context));
    }
    // With the key cleared, the next call for this name fills the record again instead of
    // returning a partial one.
    info.key.clear();
    return false;
}
