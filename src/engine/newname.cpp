/*
 * Computes one entry's raw new name for each rename mode. computeNewName calls modeName, which
 * sets `step` to the mode's stage before any transform can throw. It then runs the mode's helpers:
 * split and join, replace, case, add-crop, enumerate, normalize or trim, or a file-reading
 * service. Format and Mp3 read the entry through the services' EntryContents, or through one made
 * per call when the caller gave none. The result is cut at the build bound. The Mp3 filter and the
 * detected-extension rule are also used on their own.
 */
#include "engine/newname.h"
#include "engine/addcrop.h"
#include "engine/convertcase.h"
#include "engine/findreplace.h"
#include "engine/forbidden.h"
#include "engine/normalize.h"
#include "engine/processpart.h"
#include "engine/spaces.h"
#include "engine/textutil.h"
#include "platform/system/entrycontent.h"

QString nameWithDetectedExtension(const QString& name, const QString& ext, bool keepExt)
{
    // endsWith is case-sensitive here, so "x.DLL" is not caught, while "notdll" without a dot is.
    if (name.endsWith(QLatin1String("dll")) || ext.isEmpty())
        return {};
    // Keeping the old extension appends the detected one: "song.dat" with "mp3" gives
    // "song.dat.mp3", and "song.mp3" gives "" because it already ends so.
    if (keepExt) {
        if (name.endsWith(ext))
            return {};
        return name + QLatin1Char('.') + ext;
    }
    // Otherwise only the text after the last dot is replaced: "a.b.txt" with "png" gives
    // "a.b.png".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        return name.left(dot) + QLatin1Char('.') + ext;
    return name + QLatin1Char('.') + ext;
}

bool mp3FilterPasses(const QString& name, const RenameOptions& options)
{
    // Any value other than 1 counts as unticked.
    if (options.mp3OnlyMp3Files != 1)
        return true;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name with no dot is compared whole, so a file named "MP3" passes.
    const QString ext = dot >= 0 ? name.mid(dot + 1) : name;
    return ext.toLower() == QLatin1String("mp3");
}

namespace {

QString modeName(const NameRequest& r, const RenameOptions& o, const NameServices& s, int& step)
{
    // Made only where the caller gave none.
    std::optional<platform::EntryContents> byPath;
    // The by-path EntryContents is built only when a mode that reads a file asks for it, at most
    // once per call, and lives until modeName returns.
    const auto contents = [&]() -> platform::EntryContents& {
        if (s.contents)
            return *s.contents;
        return byPath ? *byPath : byPath.emplace();
    };
    switch (r.mode) {
    case RenameMode::Replace: {
        // Every case sets its stage first, so a Failure thrown inside its transform is reported
        // with this mode's number.
        step = 8;
        const ProcessPart split = splitProcessPart(r.name, o);
        QString part;
        if (o.replaceBatch)
            part = replaceBatch(split.part, s.tables->batchReplaceList, o, *s.logs);
        else
            part = replaceSingle(split.part, o, *s.logs);
        return joinProcessPart(part, split);
    }
    case RenameMode::Case:
        step = 9;
        return convertCase(r.name, o, s.tables->exceptionWords, *s.random);
    case RenameMode::AddCrop: {
        step = 10;
        const ProcessPart split = splitProcessPart(r.name, o);
        return joinProcessPart(addCropChars(split.part, o), split);
    }
    case RenameMode::Mp3:
        step = 11;
        // The filter runs before the service. A missing service and a nullopt answer both give "",
        // which means no rename.
        if (!mp3FilterPasses(r.name, o) || !s.mp3Name)
            return {};
        return s.mp3Name(r.dir, r.name, contents()).value_or(QString());
    case RenameMode::Enum: {
        step = 12;
        // With normalizeMode, digit runs in the part are padded to normalizeWidth. leadingInt16
        // throws Overflow when that box does not fit 16 bits.
        if (!o.normalizeMode)
            return enumerateName(r.name, r.enumCounter, o, r.enumContext);
        const ProcessPart split = splitProcessPart(r.name, o);
        return joinProcessPart(normalizeNumbers(split.part, leadingInt16(o.normalizeWidth), s.logs), split);
    }
    case RenameMode::Format:
        step = 13;
        if (o.detectMode) {
            // The "dll" test comes before detection, so such a file is never read.
            if (r.name.endsWith(QLatin1String("dll")) || !s.detectExtension)
                return {};
            // Control characters are stripped from the detected extension before it is joined to
            // the name.
            return nameWithDetectedExtension(r.name, withoutControlChars(s.detectExtension(r.dir, r.name, contents())),
                                             o.detectKeepExt == 1);
        }
        return s.formatName ? s.formatName(r.dir, r.name, contents()) : QString();
    case RenameMode::Space:
        step = 14;
        return trimSpaces(r.name, o);
    case RenameMode::Attrib:
        break;
    }
    // Attrib leaves the switch and reports stage 7 with no name.
    step = 7;
    return {};
}

} // namespace

QString computeNewName(const NameRequest& request, const RenameOptions& options, const NameServices& services,
                       int& step)
{
    // The rules stop building at the bound; what a mode adds after its rule
    // (the extension put back) is cut there too.
    QString name = modeName(request, options, services, step);
    // The cut also covers what a mode appends after its rule, such as an extension put back by
    // joinProcessPart.
    stopGrowing(name);
    return name;
}
