/*
 * Undoes the last "Rename!" run: runUndo checks that no command is active, asks for confirmation
 * and checks that the log is ready. It then opens the report, snapshots the lists and replays the
 * UndoStore records in one of three ways: names renamed back, dates restored or attributes
 * restored. After that it deletes the directories the run created, reloads the lists and puts back
 * the order and the selection. Each step after the setup runs inside tolerant, so a step that
 * throws leaves the later steps to run. The loops stop once RunState::logFailure is set.
 */
#include "execute/undo.h"
#include "execute/executehost.h"
#include "execute/filetimes.h"
#include "execute/renameentry.h"
#include "execute/runrename.h"
#include "platform/system/datetext.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"

#include <QFile>

namespace {

// The open folder of a change for its Undo: the very directory the change
// was made in, else failure (replaced() tells a folder put in its place).
template <class Item> int folderOf(ExecuteHost& h, const Item& rec)
{
    // Records the directory and its identity, so that replaced() can later tell whether a
    // different folder now sits at that path. Callers catch platform::Failure around this call.
    platform::BaseDirectory& base = h.run().baseDir;
    base.expect(rec.dir, rec.dirId);
    return base.descriptor(rec.dir);
}

// Every step from the clean-up on goes on past a failing statement.
template <class F> void tolerant(F&& steps)
{
    // Only exceptions derived from std::exception are swallowed. The rest of the throwing block is
    // skipped, but the caller goes on to its next block.
    try {
        steps();
    } catch (const std::exception&) {
    }
}

// A stored "date time" text as the two texts the file times take.
std::pair<QString, QString> dateAndTime(const QString& stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    if (const auto when = platform::parseDateTimeText(stored))
        return {platform::dateText(when->date()), platform::timeText(when->time())};
    return {stored, QString()}; // does not convert: the restore fails with its warning
}

bool sameStamp(const timespec& a, const timespec& b)
{
    // Exact equality of seconds and nanoseconds, with no tolerance.
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

QString stampDate(const timespec& t)
{
    return platform::dateText(platform::toDateTime(t).date());
}

QString stampTime(const timespec& t)
{
    return platform::timeText(platform::toDateTime(t).time());
}

// Puts back the exact stamps a date run recorded. As in the run, a stamp
// that already has its recorded value is no change and gets no line; nothing
// is said of a creation time left as it was (Linux cannot set one; a file
// system without one has none to restore). A file that is gone gets a
// warning for every stamp.
void restoreExactDates(ExecuteHost& h, const UndoFileItem& rec, qint32 position)
{
    const QByteArray entry = QFile::encodeName(rec.oldName);
    int folder = -1;
    // When the folder cannot be opened, folder stays -1, the file counts as not found and every
    // stamp gets a warning line.
    try {
        folder = folderOf(h, rec);
    } catch (const platform::Failure&) {
    }
    // A replaced folder gets one warning for the whole file, and nothing is written.
    if (h.run().baseDir.replaced(rec.dir)) {
        warnReplacedFolder(h, QStringLiteral("WARNING! Change File Dates Failed: <"), rec.dir, rec.oldName);
        stepExecuteProgress(h);
        return;
    }
    const auto info = folder >= 0 ? platform::entryInfoNative(entry, folder) : std::nullopt;
    const bool found = info && !info->isDir;
    bool timesOk = false;
    if (found) {
        try {
            platform::setFileTimesAt(folder, entry, rec.accessedStamp, rec.modifiedStamp);
            timesOk = true;
        } catch (const platform::Failure&) {
        }
    }
    // The creation time counts as kept when none was recorded, the file has none now, or it
    // already equals the recorded stamp. Its restored flag is always false, so a reported creation
    // time is always a warning.
    const bool createdKept =
        found && (!rec.hadBirthTime || !info->hasBirthTime || sameStamp(info->born, rec.bornStamp));
    struct Stamp {
        const char* done;
        const char* failed;
        timespec before;
        timespec target;
        bool restored;
        bool report;
    };
    const timespec none{};
    // Without a birth time the created line shows the modified time as its "before" value.
    const Stamp stamps[3] = {
        {"File Created Date Changed: ", "WARNING! Change File Created Date Failed: ",
         found ? (info->hasBirthTime ? info->born : info->modified) : none, rec.bornStamp, false, !createdKept},
        {"File Accessed Date Changed: ", "WARNING! Change File Accessed Date Failed: ", found ? info->accessed : none,
         rec.accessedStamp, timesOk, !found || !sameStamp(info->accessed, rec.accessedStamp)},
        {"File Modified Date Changed: ", "WARNING! Change File Modified Date Failed: ", found ? info->modified : none,
         rec.modifiedStamp, timesOk, !found || !sameStamp(info->modified, rec.modifiedStamp)},
    };
    bool failed = false;
    for (const Stamp& s : stamps) {
        if (!s.report)
            continue;
        // A single stamp that is reported but not restored makes the whole file a warning.
        failed = failed || !s.restored;
        const QString before =
            found ? stampDate(s.before) + QLatin1Char(' ') + stampTime(s.before) : QStringLiteral(" ");
        reportEntryLine(h, QLatin1String(s.restored ? s.done : s.failed), rec.dir,
                        rec.oldName + QStringLiteral(" [") + before + QStringLiteral("] --> [") + stampDate(s.target) +
                            QLatin1Char(' ') + stampTime(s.target) + QStringLiteral("]"),
                        showsFullPath(h));
    }
    // One warning per file, however many stamps failed. The count shows the record's position plus
    // one, so a file whose stamps all matched still advances it.
    if (failed) {
        countWarning(h);
    } else {
        report(h).setCount(RunCount::Files, QString::number(position + 1) + QStringLiteral(" Files Changed."));
    }
    stepExecuteProgress(h);
}

void restoreDates(ExecuteHost& h)
{
    UndoStore& u = h.undo();
    const char* done[3] = {
        "File Created Date Changed: ", "File Accessed Date Changed: ", "File Modified Date Changed: "};
    const char* failed[3] = {
        "WARNING! Change File Created Date Failed: ", "WARNING! Change File Accessed Date Failed: ",
        "WARNING! Change File Modified Date Failed: "};
    // One OldFileDates is passed to every setFileDatesAt call and read back after each one as the
    // "before" texts.
    OldFileDates old;
    for (qint32 p = 0; p < u.undoFileCount && h.run().logFailure.isEmpty(); ++p) {
        const UndoFileItem& rec = u.undoFiles[size_t(p)];
        // Records with exact stamps take the timespec path; the others go through their stored
        // date texts.
        if (rec.exactStamps) {
            restoreExactDates(h, rec, p);
            continue;
        }
        const std::pair<QString, QString> target[3] = {dateAndTime(rec.created), dateAndTime(rec.accessed),
                                                       dateAndTime(rec.modified)};
        SetDatesResult result;
        try {
            result = setFileDatesAt(folderOf(h, rec), rec.oldName, target[0].first, target[0].second, target[1].first,
                                    target[1].second, target[2].first, target[2].second, old);
        } catch (const platform::Failure&) {
            result = {};
        }
        // The replaced check comes after the attempt and replaces all three stamp lines with one
        // warning.
        if (h.run().baseDir.replaced(rec.dir)) {
            warnReplacedFolder(h, QStringLiteral("WARNING! Change File Dates Failed: <"), rec.dir, rec.oldName);
            stepExecuteProgress(h);
            continue;
        }
        // A refused creation time makes the file fail even when the other two were set.
        const bool ok = result.ok && !result.createdRefused;
        const std::pair<QString, QString> before[3] = {{old.createdDate, old.createdTime},
                                                       {old.accessedDate, old.accessedTime},
                                                       {old.modifiedDate, old.modifiedTime}};
        // When the call failed, all three lines are written as failures.
        for (int i = 0; i < 3; ++i) {
            // A stamp that already had its old value is no change.
            if (result.ok && !result.changes[size_t(i)] && !(i == 0 && result.createdRefused))
                continue;
            reportEntryLine(h, QLatin1String(ok ? done[i] : failed[i]), rec.dir,
                            rec.oldName + QStringLiteral(" [") + before[i].first + QLatin1Char(' ') + before[i].second +
                                QStringLiteral("] --> [") + target[i].first + QLatin1Char(' ') + target[i].second +
                                QStringLiteral("]"),
                            showsFullPath(h));
        }
        if (ok)
            report(h).setCount(RunCount::Files, QString::number(p + 1) + QStringLiteral(" Files Changed."));
        else
            countWarning(h);
        stepExecuteProgress(h);
    }
}

// position counts from 1, so the count shows how many records of this kind have been processed.
template <class Item> void restoreAttributes(ExecuteHost& h, const Item& rec, bool isDir, qint32 position)
{
    const QString tail = rec.oldName + QStringLiteral(" [") + rec.attrNewText + QStringLiteral("] -> [") +
                         rec.attrOldText + QStringLiteral("]");
    // The log window shows the name alone here, whatever the option says.
    try {
        platform::restoreAttributesAt(folderOf(h, rec), QFile::encodeName(rec.oldName), rec.attrOld, rec.dosAttribOld);
        reportEntryLine(
            h, isDir ? QStringLiteral("Directory Attribute Changed: ") : QStringLiteral("File Attribute Changed: "),
            rec.dir, tail, false);
        if (isDir)
            report(h).setCount(RunCount::Dirs, QString::number(position) + QStringLiteral(" Directories Changed."));
        else
            report(h).setCount(RunCount::Files, QString::number(position) + QStringLiteral(" Files Changed."));
    } catch (const platform::Failure&) {
        // The reason text is empty unless the folder was replaced, in which case it is appended to
        // the warning.
        const QString why = replacedFolderReason(h, rec.dir);
        reportEntryLine(h,
                        isDir ? QStringLiteral("WARNING! Dir attribute change failed: ")
                              : QStringLiteral("WARNING! File attribute change failed: "),
                        rec.dir, why.isEmpty() ? tail : tail + QLatin1Char(' ') + why, false);
        countWarning(h);
    }
    stepExecuteProgress(h);
}

// Free Select: the collection's paths follow an entry renamed back.
void repathRebuild(std::vector<RebuildItem>& items, const QString& from, const QString& to, bool below)
{
    // Exact matches always move. With below, descendants move too: from "/x/new" to "/x/old" turns
    // "/x/new/f" into "/x/old/f", while "/x/newer" stays. Stamps are left unchanged.
    for (RebuildItem& item : items) {
        if (item.path == from)
            item.path = to;
        else if (below && item.path.startsWith(from + QLatin1Char('/')))
            item.path = to + item.path.mid(from.size());
    }
}

void restoreNames(ExecuteHost& h)
{
    UndoStore& u = h.undo();
    RunState& r = h.run();
    const bool freeSelect = h.mode() == 1;
    // Directories go back first, last record to first, and the loop stops once the log stops
    // taking lines.
    for (qint32 i = u.undoDirCount - 1; i >= 0 && r.logFailure.isEmpty(); --i) {
        const UndoDirItem rec = u.undoDirs[size_t(i)];
        QString back = rec.oldName;
        r.baseDir.expect(rec.dir, rec.dirId);
        // Verbatim passes the stored old name through as it is. back is a local copy of it.
        const bool renamed = renameDir(h, rec.newName, back, rec.dir, NameForm::Verbatim);
        stepExecuteProgress(h);
        // Only a rename that succeeded moves the rebuild lists and the found folders, so a failed
        // one leaves the collection at the new name that is still on disk.
        if (freeSelect && renamed) {
            repathRebuild(r.rebuildFiles, rec.dir + rec.newName, rec.dir + rec.oldName, true);
            repathRebuild(r.rebuildDirs, rec.dir + rec.newName, rec.dir + rec.oldName, true);
            moveFoundFolders(*h.files, rec.dir + rec.newName, rec.dir + rec.oldName);
        }
    }
    // Last to first, as for directories: a chain ("b" to "c", then "a" to "b")
    // comes back completely.
    for (qint32 i = u.undoFileCount - 1; i >= 0 && r.logFailure.isEmpty(); --i) {
        const UndoFileItem rec = u.undoFiles[size_t(i)];
        QString back = rec.oldName;
        r.baseDir.expect(rec.dir, rec.dirId);
        const bool renamed = renameFile(h, rec.newName, back, rec.dir, NameForm::Verbatim);
        stepExecuteProgress(h);
        if (freeSelect && renamed)
            repathRebuild(r.rebuildFiles, rec.dir + rec.newName, rec.dir + rec.oldName, false);
    }
    showCaption(h, QStringLiteral("Status: Checking Files..."));
    h.ui->setMousePointer(11);
    setStatus(h, QStringLiteral("Checking Files..."));
    // reverse makes the other mode's lists follow records from their new names back to the old
    // ones.
    repathOtherMode(h, true);
}

void removeCreatedDirectories(ExecuteHost& h)
{
    QStringList& created = h.undo().createdDirs;
    std::vector<CreatedLevel>& levels = h.undo().createdLevels;
    platform::BaseDirectory& base = h.run().baseDir;
    // Index 0 is an empty placeholder, so the loop stops at 1. created[i] pairs with levels[i-1],
    // and deleting the last made first lets a directory made inside an earlier one go before that
    // one.
    for (qsizetype i = created.size() - 1; i >= 1 && h.run().logFailure.isEmpty(); --i) {
        const QString path = created[i];
        // Removed below the folder it was made in, as that folder was then.
        const CreatedLevel* made = size_t(i - 1) < levels.size() ? &levels[size_t(i - 1)] : nullptr;
        try {
            // Every directory a run makes is recorded with the folder it was made in.
            if (!made)
                throw platform::makeFailure(platform::failures::PathFileAccessError);
            base.expect(made->base, made->baseId);
            base.removeDirectory(made->base, made->relative);
            reportLine(h, QStringLiteral("Deleted directory: ") + path);
        } catch (const platform::Failure&) {
            const QString why = made ? replacedFolderReason(h, made->base) : QString();
            reportLine(h, QStringLiteral("WARNING: Failed to delete directory <") + path + QStringLiteral(">") +
                              (why.isEmpty() ? QString() : QLatin1Char(' ') + why));
            countWarning(h);
        }
    }
    // Leaves the list in the same placeholder-only form that UndoStore::reset gives.
    created = QStringList{QString()};
    levels.clear();
}

} // namespace

void runUndo(ExecuteHost& h)
{
    if (executeLocked(h))
        return;
    CommandScope active(h);
    // Any answer but Yes returns before anything is touched.
    if (h.ui->message(h.window, QStringLiteral("Vexor Renamer"), QStringLiteral("Undo last operation?"),
                      QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    RunState& r = h.run();
    UndoStore& u = h.undo();
    // Cleared before activityLogReady, so a failure from an earlier command does not end this
    // Undo's loops.
    r.logFailure.clear();
    if (!activityLogReady(h))
        return; // nothing changed: the Undo stays available
    // Read before the reload, which may change it; the order restore below depends on the value
    // from before.
    const qint16 orderChangedBefore = h.files->listOrderChanged;
    r.cancelRequested = 0;
    stopPreview(*h.preview);
    r.undoInProgress = -1;
    *h.executeBusy = -1;

    openRunReport(h);
    // Each restored record steps the bar once, so the total is the number of file and directory
    // records.
    setProgressMax(h, double(u.undoFileCount) + double(u.undoDirCount));
    showCaption(h, QStringLiteral("Status: Preparing..."));
    setStatus(h, QStringLiteral("Status: Preparing..."));
    h.ui->setMousePointer(11);
    serveEvents(h);
    // From here on the Undo cannot be cancelled.
    report(h).setStage(RunStage::Uncancellable);
    h.window->setEnabled(false);

    r.filesDone = 0;
    r.dirsDone = 0;
    r.warningCount = 0;
    // The statistics drop by the full record counts before any restore runs, whatever the outcome.
    addToCount(h.settings->totNumberOfFilesRenamedNew, -qint64(u.undoFileCount));
    addToCount(h.settings->totNumberOfDirsRenamedNew, -qint64(u.undoDirCount));

    tolerant([&] {
        beginBookkeeping(h);
        r.rebuildFiles.clear();
        r.rebuildDirs.clear();
        // Free Select seeds the rebuild lists from the current collection with stamp 0.
        // restoreNames then moves these entries as it renames them back.
        if (h.mode() == 1) {
            for (const QString& p : h.files->lstFiles[1])
                r.rebuildFiles.push_back({p, 0});
            for (const QString& p : h.files->lstDirs[1])
                r.rebuildDirs.push_back({p, 0});
        }
        takeSnapshots(h);
    });

    h.ui->setMousePointer(0);
    showCaption(h, QStringLiteral("Status: Renaming..."));
    setStatus(h, QStringLiteral("Status: Renaming..."));
    serveEvents(h);

    tolerant([&] {
        // Attribute records restore directories last to first and files first to last, each
        // numbered from 1.
        if (u.undoIsChange == 0) {
            restoreNames(h);
        } else if (u.undoIsDates == -1) {
            restoreDates(h);
        } else {
            qint32 p = 0;
            for (qint32 i = u.undoDirCount - 1; i >= 0 && r.logFailure.isEmpty(); --i)
                restoreAttributes(h, u.undoDirs[size_t(i)], true, ++p);
            p = 0;
            for (qint32 i = 0; i < u.undoFileCount && r.logFailure.isEmpty(); ++i)
                restoreAttributes(h, u.undoFiles[size_t(i)], false, ++p);
        }
    });

    // Runs after the restores and even when they threw.
    tolerant([&] { removeCreatedDirectories(h); });
    tolerant([&] {
        if (h.mode() == 0) {
            reloadDirectoryMode(h);
        } else {
            rebuildFreeSelect(h);
        }
    });
    // The rows go back to the order the user gave them under the run's own
    // rule; otherwise the reload's sort order stands, so a restored name is
    // not left at the place its renamed form had.
    tolerant([&] {
        if (h.settings->keepFileOrder == 1 && (orderChangedBefore == -1 || h.mode() == 1))
            restoreOrder(h, false);
    });
    tolerant([&] { restoreSelection(h); });
    tolerant([&] {
        if (h.updateSelectionCount)
            h.updateSelectionCount(true);
    });

    showCaption(h, QStringLiteral("Status: Ready!"));
    setStatus(h, QStringLiteral("Ready!"));
    report(h).setStage(RunStage::Finished);
    h.ui->setMousePointer(0);
    *h.executeBusy = 0;
    // Undo is disabled even after a partial Undo. The created-directory list is already cleared,
    // so a second Undo could not repeat that step.
    if (h.setUndoEnabled)
        h.setUndoEnabled(false);
    reportLogStopped(h);
    // The log window closes on its own only when the setting is 1.
    if (h.settings->autoCloseLogWindow == 1)
        report(h).dismiss();
}
