/*
 * Decides whether Rename! may run. judgeGate first counts the entries the Include boxes let
 * through and refuses a list that leaves nothing to rename, then checks the Only Rename Selected
 * case, then applies the selected mode's own rule in modeRuleRefusal. The verdict carries the
 * counts for the status bar, the enabled flag and, when the button is off, one English reason
 * naming the first rule that failed. Each function reads only its GateInputs, so the same inputs
 * always give the same verdict. partTagCounts and partsRuleFails check the Format mode's <%n> part
 * tags with one pass over each text.
 */
#include "mainwindow/gate.h"
#include "engine/enumerate.h"
#include "engine/textutil.h"

#include <algorithm>
#include <array>

// An MP3 pattern passes the gate if it holds any one of these tags, matched without regard to
// case.
const char* const kMp3Tags[27] = {
    "<ARTIST>",   "<TITLE>",    "<ALBUM>",      "<YEAR>",      "<COMMENT>",   "<GENRE>", "<TRACK>",
    "<TRACKN>",   "<LENGTH>",   "<LENGTHS>",    "<BITRATE>",   "<MPEG>",      "<LAYER>", "<STEREO>",
    "<SMODE>",    "<FREQ>",     "<FREQS>",      "<SIZEB>",     "<SIZE>",      "<NAME>",  "<EXT>",
    "<FULLNAME>", "<COMPOSER>", "<ORIGARTIST>", "<COPYRIGHT>", "<ENCODEDBY>", "<BPM>",
};

QString GateVerdict::countsText() const
{
    // Example: 3 files and 0 directories give "3 Files, 0 Directories".
    return QStringLiteral("%1 Files, %2 Directories").arg(files).arg(dirs);
}

// How often each part tag <%0> .. <%9> occurs in `text`, counted up to 2, in
// one pass: a Format text may be millions of characters long, and the gate
// runs at every change. The tags hold no letter, so case does not matter.
static std::array<int, 10> partTagCounts(const QString& text)
{
    std::array<int, 10> counts{};
    const QLatin1String opening("<%");
    // The loop stops once fewer than four characters follow a match, so at(at + 3) stays inside
    // the text. It steps on by 2, so an opening right after a broken one still counts: in "<%<%1>"
    // the match at 0 fails on '<' and the match at 2 counts <%1>.
    for (qsizetype at = text.indexOf(opening); at >= 0 && at + 3 < text.size(); at = text.indexOf(opening, at + 2)) {
        const char16_t digit = text.at(at + 2).unicode();
        if (digit >= u'0' && digit <= u'9' && text.at(at + 3) == u'>')
            counts[size_t(digit - u'0')] = std::min(counts[size_t(digit - u'0')] + 1, 2);
    }
    return counts;
}

static bool partsRuleFails(const QString& format, const QString& parts)
{
    const std::array<int, 10> inFormat = partTagCounts(format);
    const std::array<int, 10> inParts = partTagCounts(parts);
    bool inUse = false;
    // A tag from 1 to 9 is in use when both texts hold it. Example: format "<%1>-<%2>" with parts
    // "<%1><%1>" fails, because <%1> is in use and occurs twice in the parts. Parts "<%3><%3>"
    // passes, because no tag is shared, so duplicates are not checked.
    for (size_t k = 1; k <= 9; ++k)
        if (inFormat[k] > 0 && inParts[k] > 0)
            inUse = true;
    if (inUse)
        for (size_t k = 1; k <= 9; ++k)
            if (inParts[k] > 1)
                return true;
    // <%0> anywhere in the parts text fails, whether or not any tag is in use.
    return inParts[0] > 0;
}

// Why the mode's rule refuses the run, empty when it passes.
static QString modeRuleRefusal(const GateInputs& in)
{
    const RenameOptions& o = in.options;
    auto refused = [](const char* why) { return QString::fromLatin1(why); };
    switch (in.mode) {
    case RenameMode::Replace:
        // Batch mode ignores the Find text and needs only a non-empty list.
        if (o.replaceBatch)
            return in.batchCount > 0 ? QString() : refused("the batch replace list is empty");
        if (o.findText.isEmpty())
            return refused("the Find text is empty");
        // With Case Sensitive on, any difference between Find and Replace passes. Otherwise both
        // are upper-cased first, so "abc" and "ABC" count as the same text.
        if (o.caseSensitive != 0)
            return o.findText != o.replaceText ? QString() : refused("Find and Replace are the same text");
        // The one-to-one mapping the rename uses: "ß" and "SS" are different texts.
        return upperText(o.findText) != upperText(o.replaceText)
                   ? QString()
                   : refused("Find and Replace are the same text (Case Sensitive is off)");
    case RenameMode::Case:
        // Passes when any one of name case, extension case or exceptions is nonzero.
        return !(o.nameCase == 0 && o.extCase == 0 && o.useExceptions == 0)
                   ? QString()
                   : refused("Convert Case changes nothing (No Change twice, Use Exceptions off)");
    case RenameMode::Attrib:
        if (o.dateMode)
            return o.setCreated != 0 || o.setAccessed != 0 || o.setModified != 0
                       ? QString()
                       : refused("none of Created, Accessed and Modified is ticked");
        // Refuses only when all four attributes hold 2, the value the refusal text calls
        // unchanged.
        return !(o.attrReadOnly == 2 && o.attrHidden == 2 && o.attrSystem == 2 && o.attrArchive == 2)
                   ? QString()
                   : refused("all four attributes are left unchanged");
    case RenameMode::AddCrop:
        if (!o.cropMode) {
            if (o.addText.isEmpty())
                return refused("the Add text is empty");
            if (o.addPos.isEmpty())
                return refused("the Add position is empty");
            // A position of 0 passes; only a negative value refuses.
            return boxInteger(o.addPos) >= 0 ? QString() : refused("the Add position is below 0");
        }
        if (o.cropCount.isEmpty())
            return refused("Crop count is empty");
        // Only a crop count equal to 0 is refused by this check.
        if (boxInteger(o.cropCount) == 0)
            return refused("Crop count is 0");
        if (o.cropPos.isEmpty())
            return refused("the Crop position is empty");
        return boxInteger(o.cropPos) >= 0 ? QString() : refused("the Crop position is below 0");
    case RenameMode::Mp3:
        if (o.mp3Format.isEmpty())
            return refused("the MP3 pattern is empty");
        return std::any_of(std::begin(kMp3Tags), std::end(kMp3Tags),
                           [&](const char* t) { return o.mp3Format.contains(QLatin1String(t), Qt::CaseInsensitive); })
                   ? QString()
                   : refused("the MP3 pattern holds no MP3 tag");
    case RenameMode::Format:
        // Detect mode passes without looking at the Format text or the parts.
        if (o.detectMode)
            return {};
        if (o.formatText.isEmpty())
            return refused("the Format text is empty");
        return partsRuleFails(o.formatText, o.formatParts)
                   ? refused("the parts pattern holds <%0> or a part tag in use twice")
                   : QString();
    case RenameMode::Enum: {
        // The widths are read as the rename reads them, so a width the rename
        // could not take refuses the run instead of failing every name.
        qint16 width = 0;
        // In Normalize mode only the width is checked; the Enum format, start, step and padding
        // are not read.
        if (o.normalizeMode) {
            if (o.normalizeWidth.isEmpty())
                return refused("the Normalize width is empty");
            // boxInt16 fills width and reports whether the text fits 16 bits. Going by the refusal
            // text, "40000" refuses and "-5" passes.
            return boxInt16(o.normalizeWidth, width) ? QString()
                                                     : refused("the Normalize width lies outside -32768 to 32767");
        }
        if (!o.enumFormat.contains(QLatin1String("<ENUM>"), Qt::CaseInsensitive))
            return refused("the Enum format holds no <ENUM>");
        if (o.enumStart.isEmpty() || o.enumStep.isEmpty())
            return refused("the Enum start or step is empty");
        if (!isEnumNumber(o.enumStart))
            return refused("the Enum start is not a whole number within 64 bits");
        if (!isEnumNumber(o.enumStep))
            return refused("the Enum step is not a whole number within 64 bits");
        // The whole padding text must be a number (digits with an optional
        // sign and decimal point, no exponent); pasted text that is not one
        // refuses the run.
        LeadingInteger zeros;
        // The padding must be a whole number other than 0. The 16-bit range is checked only when
        // enumAutoDigits is not 1.
        if (!wholeNumber(o.enumDigits, zeros) || boxInteger(o.enumDigits) == 0)
            return refused("the zero padding is 0 or not a number");
        if (o.enumAutoDigits != 1 && !boxInt16(o.enumDigits, width))
            return refused("the zero padding lies outside -32768 to 32767");
        return {};
    }
    case RenameMode::Space:
        return o.trimLeading != 0 || o.trimTrailing != 0 || o.shrinkSpaces != 0
                   ? QString()
                   : refused("none of the Space options is ticked");
    }
    // Reached only by a mode value outside the cases above.
    return refused("unknown rename mode");
}

// Why the list leaves nothing to rename in the Directory mode.
static QString unusableListRefusal(const GateInputs& in)
{
    // This is checked first: with no entries of either kind, the reason names the empty list
    // whatever the boxes say.
    if (in.fileEntries == 0 && in.dirEntries == 0)
        return QStringLiteral("there is nothing to rename: the list is empty");
    // Files are wanted, but only folders were found: their files are below,
    // where "Subdirectories" would have looked.
    if (in.fileMode == 0 && in.filesEnabled && in.chkFiles == 1 && in.fileEntries == 0 && in.chkSub == 0) {
        QString why = QStringLiteral("the folder's top level holds no files to rename and \"Subdirectories\" is off");
        // The sentence about the startup option is added only when that option is on.
        if (in.subUncheckedAtStartup)
            why += QStringLiteral(": the option 'Uncheck \"Subdirectories\" at startup.' (options window) unticks "
                                  "it at every start, runs from the command line too");
        return why;
    }
    // Reached only in the Directory mode, because Free Select finds the list unusable only when
    // both counts are 0.
    return QStringLiteral("\"Files\" and \"Directories\" leave nothing to rename in this mode");
}

GateVerdict judgeGate(const GateInputs& in)
{
    GateVerdict v;
    bool usable;
    // In the Directory mode, any box value other than 0 counts its kind in the totals. Usability
    // also needs the box enabled and holding exactly 1. In Free Select every entry counts.
    if (in.fileMode == 0) {
        v.files = in.chkFiles != 0 ? in.fileEntries : 0;
        v.dirs = in.chkDirs != 0 ? in.dirEntries : 0;
        usable = (in.filesEnabled && in.chkFiles == 1 && in.fileEntries > 0) ||
                 (in.dirsEnabled && in.chkDirs == 1 && in.dirEntries > 0);
    } else {
        v.files = in.fileEntries;
        v.dirs = in.dirEntries;
        usable = in.fileEntries > 0 || in.dirEntries > 0;
    }
    // An unusable list returns with the counts filled and enabled left false.
    if (!usable) {
        v.refusal = unusableListRefusal(in);
        return v;
    }
    // Outside the Attributes tab, or in an unattended run, Only Rename Selected (-1) with no
    // selected row refuses. An attended Attributes run skips this check.
    if ((in.mode != RenameMode::Attrib || in.unattended) && in.onlySelectedActive == -1 && in.selectedCount == 0) {
        v.refusal = QStringLiteral("Only Rename Selected and no row is selected");
        return v;
    }
    // Rename! is enabled only when the mode's rule gives no reason, so enabled is always paired
    // with an empty refusal.
    v.refusal = modeRuleRefusal(in);
    v.enabled = v.refusal.isEmpty();
    return v;
}
