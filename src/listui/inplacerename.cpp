#include "listui/inplacerename.h"
#include "engine/forbidden.h"
#include "filelist/iconlists.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

namespace {

// Only blanks count for the blank test; other white space is a name's own.
bool blank(const QString& s)
{
    for (QChar c : s)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

// `undecodable`: the entries of the list that are not UTF-8 on disk, by
// place; they are never the renamed entry, whose valid name may list alike.
void replaceExact(QStringList& list, const QString& from, const QString& to,
                  const QHash<qsizetype, QByteArray>& undecodable = {})
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i] == from && !undecodable.contains(i))
            list[i] = to;
}

// The bytes on disk of an entry that is not UTF-8, moved with the renamed
// folder `oldBytes` where it lies below it. By its bytes: a folder that is not
// UTF-8 lists as the text of a valid one beside it.
bool moveBytesBelow(QByteArray& native, const QByteArray& oldBytes, const QByteArray& newBytes)
{
    if (!native.startsWith(oldBytes) || native.size() <= oldBytes.size() || native.at(oldBytes.size()) != '/')
        return false;
    native = newBytes + native.mid(oldBytes.size());
    return true;
}

// The folder the row's entry is renamed in: the one the listing read it in
// (Directory list) or the one it was found in when it was added (Free
// Select); where none was recorded, the folder as a read reaches it.
std::optional<platform::FileId> rowFolder(const FileListState& s, bool dirList, bool isDir, const QString& full,
                                          const QString& dir)
{
    const std::optional<platform::FileId> recorded = dirList ? listedFolderOf(s, isDir, full) : foundFolderOf(s, dir);
    return recorded ? recorded : reachedFolder(dir);
}

} // namespace

bool repathBelowPrefix(QString& s, const QString& oldFull, const QString& newFull)
{
    const qsizetype n = oldFull.size();
    if (!s.startsWith(oldFull, Qt::CaseSensitive))
        return false;
    if (s.size() > n && s.at(n) != QLatin1Char('/'))
        return false;
    s = newFull + s.mid(n);
    return true;
}

InPlaceRename::InPlaceRename(const FileListHost& host, QObject* parent) : QObject(parent), host_(host)
{
    for (platform::ListView* lw : {host_.lwDirectory, host_.lwDragDrop}) {
        connect(lw, &platform::ListView::labelEditOpened, this,
                [this, lw](int row, QLineEdit* editor) { beforeLabelEdit(lw, row, editor); });
        lw->model()->afterLabelEdit = [this, lw](int row, const QString& text) {
            return afterLabelEdit(lw, row, text);
        };
    }
}

void InPlaceRename::startEdit(platform::ListView* list)
{
    const int r = list->currentRow();
    if (r < 0 || list->subItem(r, 2).isEmpty())
        return;
    list->startLabelEdit();
}

// The caret rests before the extension's dot with nothing selected; a name
// without a dot opens fully selected.
void InPlaceRename::beforeLabelEdit(platform::ListView* list, int row, QLineEdit* editor)
{
    list->setSelected(row, false);
    const qsizetype p = list->text(row).lastIndexOf(QLatin1Char('.'));
    if (p >= 0)
        editor->setCursorPosition(int(p));
}

void InPlaceRename::repathBelow(platform::ListView* list, QStringList& dirs, QStringList& files, bool rows, bool lists,
                                const QString& oldFull, const QString& newFull, ListedEntries* listed)
{
    const QByteArray oldBytes = QFile::encodeName(oldFull), newBytes = QFile::encodeName(newFull);
    if (rows)
        for (int r = 0; r < list->count(); ++r) {
            QString d = list->subItem(r, 2);
            // The directory column ends with "/"; compare it without that end.
            if (!d.endsWith(QLatin1Char('/')) || d.size() <= 1)
                continue;
            QString bare = d.chopped(1);
            if (!list->row(r).undecodable()) {
                if (repathBelowPrefix(bare, oldFull, newFull))
                    list->setSubItem(r, 2, bare + QLatin1Char('/'));
                continue;
            }
            platform::ListRow moved = list->row(r);
            if (moveBytesBelow(moved.native, oldBytes, newBytes) && repathBelowPrefix(bare, oldFull, newFull)) {
                moved.cells[2] = bare + QLatin1Char('/');
                list->model()->setRow(r, std::move(moved));
            }
        }
    if (!lists)
        return;
    const auto repath = [&](QStringList& paths, QHash<qsizetype, QByteArray>* undecodable) {
        const bool any = undecodable && !undecodable->isEmpty();
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const auto native = any ? undecodable->find(i) : QHash<qsizetype, QByteArray>::iterator();
            if (!any || native == undecodable->end() || moveBytesBelow(*native, oldBytes, newBytes))
                repathBelowPrefix(paths[i], oldFull, newFull);
        }
    };
    repath(dirs, listed ? &listed->undecodableDirs : nullptr);
    repath(files, listed ? &listed->undecodableFiles : nullptr);
}

bool InPlaceRename::afterLabelEdit(platform::ListView* list, int row, const QString& typed)
{
    if (row < 0 || row >= list->count())
        return false;
    const QString oldName = list->text(row);
    // A pasted line feed or escape sequence never reaches the name on disk.
    QString newName = withoutControlChars(typed);
    if (newName == oldName || blank(newName))
        return false;
    const QString dir = list->subItem(row, 2);
    if (dir.isEmpty())
        return false;
    replaceForbiddenChars(newName, host_.logs);
    // An empty, "." or ".." name would address the directory itself or its parent.
    if (newName.isEmpty() || newName == QLatin1String(".") || newName == QLatin1String(".."))
        return false;
    const QString oldFull = dir + oldName;
    const QString newFull = dir + newName;
    FileListState& s = *host_.files;
    // A listed name that is not the entry's name on disk cannot be renamed; by
    // the row's own flag, as a valid name beside it lists alike.
    if (list->row(row).undecodable())
        return false;
    const bool dirList = list == host_.lwDirectory;
    // Renamed only in the folder it was listed in: another one put in its
    // place since (a link to a folder of someone else) is refused and named.
    platform::BaseDirectory folder;
    std::optional<platform::EntryInfo> renamed;
    try {
        const std::optional<platform::FileId> id = rowFolder(s, dirList, list->row(row).isDir, oldFull, dir);
        if (!id)
            return false;
        folder.expect(dir, id);
        folder.renameNoReplace(dir, oldName, newName);
        renamed = folder.entryInfoBelow(dir, newName);
    } catch (const platform::Failure&) {
        if (folder.replaced(dir))
            // Once the edit has closed: a box while it commits would commit it again.
            QTimer::singleShot(0, list, [host = host_, dir] {
                host.ui->message(host.window, QCoreApplication::applicationName(),
                                 QStringLiteral("Nothing was renamed: the folder\n\n") + escapeControlChars(dir) +
                                     QStringLiteral("\n\nis no longer the one listed."),
                                 QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
            });
        return false;
    }

    const int own = dirList ? 0 : 1;
    const int other = 1 - own;
    platform::ListView* otherList = dirList ? host_.lwDragDrop : host_.lwDirectory;
    if (dirList)
        host_.ui->setMousePointer(11);
    list->setText(row, newName);
    // Only the Directory mode's lists (0) hold entries that are not UTF-8 on disk.
    replaceExact(s.lstFiles[0], oldFull, newFull, s.listed.undecodableFiles);
    replaceExact(s.lstDirs[0], oldFull, newFull, s.listed.undecodableDirs);
    replaceExact(s.lstFiles[1], oldFull, newFull);
    replaceExact(s.lstDirs[1], oldFull, newFull);
    for (int r = 0; r < otherList->count(); ++r)
        if (!otherList->row(r).undecodable() && otherList->subItem(r, 2) + otherList->text(r) == oldFull)
            otherList->setText(r, newName);

    const bool isDir = renamed && renamed->isDir;
    if (isDir) {
        const bool ownBelow = !dirList || host_.readTicks().sub == 1;
        ListedEntries* ownListed = own == 0 ? &s.listed : nullptr;
        ListedEntries* otherListed = other == 0 ? &s.listed : nullptr;
        repathBelow(list, s.lstDirs[own], s.lstFiles[own], ownBelow, ownBelow, oldFull, newFull, ownListed);
        repathBelow(otherList, s.lstDirs[other], s.lstFiles[other], true, true, oldFull, newFull, otherListed);
        // The renamed folder is still the one the collection's entries below it were found in.
        moveFoundFolders(s, oldFull, newFull);
    }

    if (renamed) {
        const bool thumbs = (dirList ? s.thumbnailsShownDir : s.thumbnailsShownFreeSel) == -1;
        if (thumbs)
            s.makeThumbnailsNow = -1;
        const qint16 dirFlag = isDir ? -1 : 0;
        const qint16 small = dirList ? getSysIcon(host_, newFull, dirFlag) : getSysIconFreeSel(host_, newFull, dirFlag);
        list->setIcons(row, small, s.sysIconLargeIndex);
        if (thumbs)
            s.makeThumbnailsNow = 0;
    }
    if (host_.updateExecuteButton)
        host_.updateExecuteButton();
    if (dirList)
        host_.ui->setMousePointer(0);

    // The next row becomes current once the edit box has closed (a change of
    // the current row while it closes would commit the same edit again).
    if (row + 1 < list->count())
        QTimer::singleShot(0, list, [list, row, preview = host_.preview] {
            if (row + 1 >= list->count())
                return;
            list->setSelected(row + 1, true);
            list->setCurrentRow(row + 1);
            preview->labelEditPending = -1;
        });
    return true;
}
