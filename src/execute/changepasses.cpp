// The passes that number entries or change attributes and dates.
#include "execute/filetimes.h"
#include "execute/passes.h"
#include "execute/renameentry.h"
#include "platform/system/datetext.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"

#include <QFile>

namespace {

// Splits at the last slash and keeps that slash on the folder part, so "/a/b.txt" gives {"/a/",
// "b.txt"}; a path without a slash gives lastIndexOf -1, an empty folder and the whole path as the
// name.
std::pair<QString, QString> splitPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return {path.left(slash + 1), path.mid(slash + 1)};
}

// Writes the running total into the files or the folders counter of the report; the passes call it
// with 0 first so both labels start from zero.
void setCountLabel(ExecuteHost& h, bool isDir, qint32 n)
{
    if (isDir)
        report(h).setCount(RunCount::Dirs, QString::number(n) + QStringLiteral(" Directories Changed."));
    else
        report(h).setCount(RunCount::Files, QString::number(n) + QStringLiteral(" Files Changed."));
}

// The "RHSA" text of an attribute value, without brackets.
QString letters(int a)
{
    // attributeText gives the letters inside brackets; mid(1, 4) drops the opening bracket and
    // keeps the four letter places.
    const QString t = platform::attributeText(a);
    return t.mid(1, 4);
}

// The open folder `dir` for a change of one of its entries: the very folder
// the entry was listed in (or its change made in), else failure.
int folderFor(ExecuteHost& h, const QString& dir, const std::optional<platform::FileId>& id)
{
    // expect records which folder identity the entry belongs to, so descriptor hands back an open
    // folder only when it is still that one.
    platform::BaseDirectory& base = h.run().baseDir;
    base.expect(dir, id);
    return base.descriptor(dir);
}

// Changes one entry's attributes; false when Cancel ended the pass.
bool changeAttributes(ExecuteHost& h, const RenameOptions& o, const QString& path, bool isDir,
                      const ListedEntries& listed, qsizetype place)
{
    // Handles one listed entry: a warning for an undecodable name, otherwise read, compare and
    // write the attributes, then count, log and record an undo item when they changed.
    RunState& r = h.run();
    const auto [dir, name] = splitPath(path);
    // Non-null when the entry's name on disk is not valid UTF-8; the listed text then cannot be
    // used to reach it.
    const QByteArray* native = undecodableAt(listed, isDir, place);
    const bool selected = isPathSelected(h, path, native != nullptr);
    const QString failedHead = isDir ? QStringLiteral("WARNING! Dir attribute change failed: ")
                                     : QStringLiteral("WARNING! File attribute change failed: ");
    if (selected && native) {
        // Its listed path leads to another file, or none: nothing is read or changed.
        warnUndecodable(h, failedHead + QLatin1Char('<'), dir, name, *native);
    } else if (selected) {
        // Declared outside the try so the failure line shows whatever was read before the throw;
        // both stay empty when the folder or the read fails first.
        QString oldText, newText;
        try {
            const int folder = folderFor(h, dir, expectedFolder(h, listed, isDir, place, dir));
            const QByteArray entry = QFile::encodeName(name);
            const int current = platform::attributesOfEntry(folder, entry);
            // Masked to the changeable bits, so bits outside them never make old and new differ.
            const int oldValue = current & platform::attr::Changeable;
            const int newValue = wantedAttributes(current, o.attrReadOnly, o.attrHidden, o.attrSystem, o.attrArchive);
            oldText = letters(oldValue);
            newText = letters(newValue);
            // Equal values give no line, no count and no undo record.
            if (newValue != oldValue) {
                const platform::StoredDosAttrib stored = platform::setAttributesAt(folder, entry, newValue);
                reportEntryLine(h,
                                isDir ? QStringLiteral("Directory Attribute Changed: ")
                                      : QStringLiteral("File Attribute Changed: "),
                                dir,
                                name + QStringLiteral(" [") + oldText + QStringLiteral("] -> [") + newText +
                                    QStringLiteral("]"),
                                showsFullPath(h));
                // The count is 1-based, so the undo slot is done - 1: the first change goes to
                // slot 0 and slots fill in the order of changes.
                const qint32 done = isDir ? ++r.dirsDone : ++r.filesDone;
                setCountLabel(h, isDir, done);
                if (isDir) {
                    // `stored` is what setAttributesAt returns for this write and goes into the
                    // undo item, so undo can put the earlier state back.
                    UndoDirItem item{name, QString(), dir, qint16(oldValue), newText, oldText, stored};
                    item.dirId = r.baseDir.heldId();
                    h.undo().putDir(done - 1, std::move(item));
                } else {
                    UndoFileItem item{name, QString(), dir, qint16(oldValue), newText, oldText, {}, {}, {}};
                    item.dosAttribOld = stored;
                    item.dirId = r.baseDir.heldId();
                    h.undo().putFile(done - 1, std::move(item));
                }
            }
        } catch (const platform::Failure&) {
            // A folder swapped since listing gets its own warning instead of the plain failure
            // line with the attribute texts.
            if (r.baseDir.replaced(dir)) {
                warnReplacedFolder(h, failedHead + QLatin1Char('<'), dir, name);
            } else {
                reportEntryLine(h, failedHead, dir,
                                name + QStringLiteral(" [") + oldText + QStringLiteral("] -> [") + newText +
                                    QStringLiteral("]"),
                                showsFullPath(h));
                countWarning(h);
            }
        }
    }
    // Cancel is checked after the entry is handled; progress is not stepped for the entry that
    // ends the pass.
    if (r.cancelRequested == -1)
        return false;
    stepExecuteProgress(h);
    return true;
}

// The report texts of one stamp, indexed 0 created, 1 accessed, 2 modified, as in executeDates'
// loops.
struct DateLine {
    const char* done;
    const char* failed;
    const char* notKept; // written, but the file system holds another time
    const char* key;     // the stamp in the error line
};
// Created has an empty notKept text.
constexpr DateLine kDateLines[3] = {
    {"File Created Date Changed: ", "WARNING! Change File Created Date Failed: ", "", "CREATED"},
    {"File Accessed Date Changed: ", "WARNING! Change File Accessed Date Failed: ",
     "WARNING! File Accessed Date Not Kept: ", "ACCESSED"},
    {"File Modified Date Changed: ", "WARNING! Change File Modified Date Failed: ",
     "WARNING! File Modified Date Not Kept: ", "MODIFIED"},
};

QString dateTimeShown(const QDateTime& when)
{
    // The date and time texts of a stamp joined by one space, as the report lines show them.
    return platform::dateText(when.date()) + QLatin1Char(' ') + platform::timeText(when.time());
}

// A stamp the file system did not keep as asked: the line tells what the file
// holds now, and the error log gets the same with the time asked for.
void reportNotKept(ExecuteHost& h, int stamp, const QString& dir, const QString& lineStart, const QString& path,
                   const SetDatesResult& result)
{
    // Stamp 1 reads the accessed time and any other stamp the modified one; with no read-back the
    // line says so instead of a time.
    const QDateTime& now = stamp == 1 ? result.after.accessed : result.after.modified;
    const QString held = result.readBack ? dateTimeShown(now) : QString();
    reportEntryLine(h, QLatin1String(kDateLines[stamp].notKept), dir,
                    lineStart + (result.readBack ? QStringLiteral(" the file has [") + held + QLatin1Char(']')
                                                 : QStringLiteral(" the file's times could not be read back")),
                    showsFullPath(h));
    // The failure code depends on the read-back: Overflow when the times were read back,
    // PathFileAccessError otherwise; only the first case adds KEPT= with the time the file holds.
    const platform::Failure failure =
        platform::makeFailure(result.readBack ? platform::failures::Overflow : platform::failures::PathFileAccessError);
    h.logs->logError(failure.errorText() + QStringLiteral("executeDates: FILE=") + path + QLatin1Char(' ') +
                     QLatin1String(kDateLines[stamp].key) + QLatin1Char('=') +
                     dateTimeShown(result.asked[size_t(stamp)]) +
                     (result.readBack ? QStringLiteral(" KEPT=") + held : QString()));
}

} // namespace

// Changes attributes of every selected file, then of every selected folder, and leaves the undo
// store marked as an attribute change.
void executeAttributes(ExecuteHost& h)
{
    UndoStore& u = h.undo();
    RunState& r = h.run();
    u.undoIsChange = -1;
    u.undoIsDates = 0;
    // Both counters start at 0 before any entry is touched.
    setCountLabel(h, false, 0);
    setCountLabel(h, true, 0);
    const RenameOptions o = h.readOptions();
    const qint16 fm = h.mode();
    // Copies of the current mode's lists, so the pass walks the entries as they were when it
    // started.
    const QStringList files = h.files->lstFiles[fm];
    const QStringList dirs = h.files->lstDirs[fm];
    const ListedEntries listed = listedEntriesOf(h);
    bool going = true;
    // `going` turns false on Cancel and stops this loop and the folder loop after it.
    for (qsizetype i = 0; going && i < files.size(); ++i)
        going = changeAttributes(h, o, files[i], false, listed, i);
    // Folders are walked from the last listed to the first.
    for (qsizetype i = dirs.size() - 1; going && i >= 0; --i)
        going = changeAttributes(h, o, dirs[i], true, listed, i);
    // The totals tell undo how many slots of each kind were filled.
    u.undoFileCount = r.filesDone;
    u.undoDirCount = r.dirsDone;
}

// Sets the ticked created, accessed and modified stamps of each selected file from the date and
// time boxes, reporting each stamp and recording one undo item per changed file.
void executeDates(ExecuteHost& h)
{
    UndoStore& u = h.undo();
    RunState& r = h.run();
    u.undoIsChange = -1;
    u.undoIsDates = -1;
    setCountLabel(h, false, 0);
    setCountLabel(h, true, 0);
    const RenameOptions o = h.readOptions();
    // An unused date or time box passes an empty text.
    const QString newDate = o.useDate == 1 ? o.dateText : QString();
    const QString newTime = o.useTime == 1 ? o.timeText : QString();
    const bool ticked[3] = {o.setCreated == 1, o.setAccessed == 1, o.setModified == 1};
    const QStringList files = h.files->lstFiles[h.mode()];
    const ListedEntries listed = listedEntriesOf(h);
    OldFileDates old;
    for (qsizetype place = 0; place < files.size(); ++place) {
        const QString& path = files[place];
        const auto [dir, name] = splitPath(path);
        const QByteArray* native = undecodableAt(listed, false, place);
        const bool selected = isPathSelected(h, path, native != nullptr);
        // When folderFor throws, folder stays -1, setFileDatesAt is not called and result keeps
        // its default; the failure is dropped here so the checks below choose the line.
        int folder = -1;
        if (selected && !native) {
            try {
                folder = folderFor(h, dir, expectedFolder(h, listed, false, place, dir));
            } catch (const platform::Failure&) {
            }
        }
        // The order of these checks matters: an undecodable name first, then a replaced folder,
        // then the actual change.
        if (selected && native) {
            warnUndecodable(h, QStringLiteral("WARNING! Change File Dates Failed: <"), dir, name, *native);
        } else if (selected && r.baseDir.replaced(dir)) {
            warnReplacedFolder(h, QStringLiteral("WARNING! Change File Dates Failed: <"), dir, name);
        } else if (selected) {
            SetDatesResult result;
            try {
                // An unticked stamp gets empty date and time texts.
                auto part = [&](int i, const QString& t) { return ticked[i] ? t : QString(); };
                if (folder >= 0)
                    result = setFileDatesAt(folder, name, part(0, newDate), part(0, newTime), part(1, newDate),
                                            part(1, newTime), part(2, newDate), part(2, newTime), old,
                                            h.state->writeFileTimes);
            } catch (const platform::Failure&) {
                // Any failure from the write leaves a default result, read below as not ok.
                result = {};
            }
            const std::pair<QString, QString> olds[3] = {{old.createdDate, old.createdTime},
                                                         {old.accessedDate, old.accessedTime},
                                                         {old.modifiedDate, old.modifiedTime}};
            // Only a stamp that gets another value is a change: one whose new
            // value equals the old one gives no line, no count and no record.
            const bool changed = result.ok && result.anyWritten;
            bool warned = false;
            for (int i = 0; i < 3; ++i) {
                // Unticked stamps are skipped; when the write succeeded so are stamps it left
                // unchanged, and when it failed every ticked stamp gets a failed line.
                if (!ticked[i] || (result.ok && !result.changes[size_t(i)]))
                    continue;
                // An unused box shows the old value: with the date box used and the time box not,
                // "2/3/2024" and old "10:00" give "2/3/2024 10:00"; trimmed drops the space left
                // when one side is empty.
                const QString shownNew = ((o.useDate == 1 ? newDate : olds[i].first) + QLatin1Char(' ') +
                                          (o.useTime == 1 ? newTime : olds[i].second))
                                             .trimmed();
                // Linux cannot set a creation time: that one time is a warning of its own.
                const bool failed = !result.ok || (i == 0 && result.createdRefused);
                const bool notKept = !failed && result.notKept[size_t(i)];
                // Collects across the three stamps so countWarning runs at most once per file,
                // however many stamps failed or were not kept.
                warned = warned || failed || notKept;
                const QString lineStart = name + QStringLiteral(" [") + olds[i].first + QLatin1Char(' ') +
                                          olds[i].second + QStringLiteral("] --> [") + shownNew + QStringLiteral("]");
                if (notKept)
                    reportNotKept(h, i, dir, lineStart, path, result);
                else
                    reportEntryLine(h, QLatin1String(failed ? kDateLines[i].failed : kDateLines[i].done), dir,
                                    lineStart, showsFullPath(h));
            }
            // One count and one undo item per file, not per stamp.
            if (changed) {
                ++r.filesDone;
                setCountLabel(h, false, r.filesDone);
                UndoFileItem item;
                item.oldName = name;
                item.dir = dir;
                item.created = old.createdDate + QLatin1Char(' ') + old.createdTime;
                item.accessed = old.accessedDate + QLatin1Char(' ') + old.accessedTime;
                item.modified = old.modifiedDate + QLatin1Char(' ') + old.modifiedTime;
                // The exact old stamps, birth time included, are kept so undo can restore them
                // rather than the shown texts.
                item.exactStamps = true;
                item.accessedStamp = old.accessedStamp;
                item.modifiedStamp = old.modifiedStamp;
                item.bornStamp = old.bornStamp;
                item.hadBirthTime = old.hasBirthTime;
                item.dirId = r.baseDir.heldId();
                u.putFile(r.filesDone - 1, std::move(item));
            }
            if (warned)
                countWarning(h);
        }
        if (r.cancelRequested == -1)
            break;
        stepExecuteProgress(h);
    }
    u.undoFileCount = r.filesDone;
}

void executeEnum(ExecuteHost& h)
{
    // The numbers come from the rows as the preview saw them, computed once, so
    // the run applies exactly the names the preview showed.
    const RenameOptions options = h.readOptions();
    // The name services and options are read once and shared by every name the pass computes.
    const NameServices services = h.nameServices(options);
    platform::ListView* list = h.activeList();
    const bool onlySelected = h.files->onlySelectedActive == -1;
    // Ghost rows can occur only in mode 0 with folders always shown; otherwise no row is flagged.
    const bool ghostsPossible = h.mode() == 0 && h.listOptions->alwaysShowDirs == 1;
    std::vector<EnumRow> rows(static_cast<size_t>(list->count()));
    for (int i = 0; i < list->count(); ++i)
        rows[size_t(i)] = {list->subItem(i, 2), list->isSelected(i), ghostsPossible && list->row(i).smallIcon == 3};
    // One counter per list row; only rows with a counter above 0 are numbered.
    const std::vector<qint32> counters = enumCounters(rows, onlySelected, options.enumResetPerDir == 1);
    // The rows of entries that are not UTF-8 on disk apart: a valid name can
    // list as the same text, and takes its own row's number.
    QHash<QString, qint32> counterOf, undecodableCounterOf;
    // Keys are the folder column plus the shown name, the same dir + name the callback looks up.
    counterOf.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        if (counters[size_t(i)] > 0)
            (list->row(i).undecodable() ? undecodableCounterOf : counterOf)
                .insert(list->subItem(i, 2) + list->text(i), counters[size_t(i)]);
    const EnumContext context{onlySelected, h.files->selectedCount, list->count()};
    // ownName picks the map of valid names or of undecodable ones; the third argument is not used.
    const auto entryName = [&](const QString& dir, const QString& name, bool, bool ownName) {
        const QHash<QString, qint32>& numbers = ownName ? counterOf : undecodableCounterOf;
        const auto it = numbers.constFind(dir + name);
        if (it == numbers.constEnd())
            return QString(); // ghost rows and rows not processed keep their names
        NameRequest request;
        request.mode = RenameMode::Enum;
        request.dir = dir;
        request.name = name;
        request.enumCounter = *it;
        request.enumContext = context;
        // computeNewName takes the step by reference; its value is not used here.
        int step = 0;
        return computeNewName(request, options, services, step);
    };
    // The shared rename pass walks the entries and asks entryName for each new name, logging under
    // "executeEnum".
    runRenamePass(h, QStringLiteral("executeEnum"), true, entryName);
}
