#include "execute/dragdropadd.h"
#include "execute/executehost.h"
#include "filelist/listrows.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"

#include <optional>
#include <QApplication>
#include <QItemSelection>

FreeSelectTarget freeSelectTarget(const ExecuteHost& h)
{
    FreeSelectTarget t;
    t.lwDragDrop = h.lwDragDrop;
    t.files = h.files;
    t.listOptions = h.listOptions;
    t.thumbnails = h.ticks.thumbnailsFreeSelect == 1;
    t.logs = h.logs;
    t.getSysIconFreeSel = h.getSysIconFreeSel;
    return t;
}

FreeSelectAdder::FreeSelectAdder(FreeSelectTarget target) : t_(std::move(target)) {}

FreeSelectAdder::~FreeSelectAdder()
{
    finish();
}

void FreeSelectAdder::add(QString& fullPath, const std::optional<platform::FileId>& listedFolder)
{
    t_.files->thumbnailsShownFreeSel = 0;
    fullPath.replace(QStringLiteral("//"), QStringLiteral("/"));
    try {
        addChecked(fullPath, listedFolder);
    } catch (const platform::Failure& f) {
        t_.logs->logError(f.errorText() + QStringLiteral("dragDropAdd: ") + fullPath);
    } catch (const std::exception&) {
        t_.logs->logError(platform::makeFailure(platform::failures::Overflow).errorText() +
                          QStringLiteral("dragDropAdd: ") + fullPath);
    }
}

void FreeSelectAdder::addChecked(QString& fullPath, const std::optional<platform::FileId>& listedFolder)
{
    // A relative path would be looked up in the program's working directory
    // but listed under "/", that is as another entry: it adds nothing.
    if (!fullPath.startsWith(QLatin1Char('/')))
        return;
    const qsizetype slash = fullPath.lastIndexOf(QLatin1Char('/'));
    const QString name = fullPath.mid(slash + 1);
    const QString dir = fullPath.left(slash + 1);
    // The entry is looked at in its folder, opened once, and the run acts on it
    // only in that folder (freeSelectFolders). Where the collection already has
    // entries of that path's folder, the folder must be the one they were found
    // in, and a listed entry's the one it was listed in: one put in its place
    // since is not looked into. Any other folder is taken as it is reached.
    FileListState& s = *t_.files;
    const std::optional<platform::FileId> record = foundFolderOf(s, dir);
    const auto refuseReplaced = [&] {
        refuse(platform::Failure(platform::failures::PathFileAccessError,
                                 platform::failureDescription(platform::failures::PathFileAccessError) +
                                     QStringLiteral(": the folder ") + dir +
                                     QStringLiteral(" is no longer the one its listed entries were found in")));
    };
    if (record && listedFolder && *record != *listedFolder)
        refuseReplaced();
    std::optional<platform::FileId> expected = record ? record : listedFolder;
    if (!expected) {
        try {
            expected = reachedFolder(dir);
        } catch (const platform::Failure& f) {
            refuse(f);
        }
    }
    if (!expected)
        return;
    platform::BaseDirectory folder;
    folder.expect(dir, expected);
    const std::optional<platform::EntryInfo> entry = folder.entryInfoBelow(dir, name);
    if (folder.replaced(dir))
        refuseReplaced();
    if (!entry)
        return;
    const bool isDir = entry->isDir;

    qint16 small = 0, large = 0;
    if (t_.getSysIconFreeSel) {
        small = t_.getSysIconFreeSel(fullPath, isDir);
        large = t_.files->sysIconLargeIndex;
    } else {
        const QString key = isDir ? QStringLiteral("default_dir") : QStringLiteral("default_file");
        small = qint16(t_.files->imagelistSysIconsFreeSelect.indexOfKey(key));
        large = qint16(t_.files->imagelistSysIconsFreeSelectLarge.indexOfKey(key));
    }

    platform::ListView* list = t_.lwDragDrop;
    if (list->showsHintRow()) {
        // The first entry ends the hint state.
        list->setView(t_.thumbnails ? 0 : 3);
        list->setListFont(QApplication::font());
        list->setLabelEdit(false);
        list->clear();
        pending_.clear();
        listed_.clear();
        indexed_ = true;
    }
    if (!indexed_) {
        for (int r = 0; r < list->count(); ++r)
            listed_.insert(list->subItem(r, 2) + list->text(r));
        indexed_ = true;
    }
    const QString key = dir + name;
    if (listed_.contains(key))
        return;
    listed_.insert(key);
    if (!record)
        s.freeSelectFolders.insert(dir, folder.heldId());

    // The row in the layout both lists share. When the detail columns cannot be
    // read the entry is still listed, with those columns empty, and the failure logged.
    const bool allColumns = t_.listOptions && t_.listOptions->showAllColumns == 1;
    std::optional<platform::Failure> failure;
    platform::ListRow row;
    try {
        row = entryRow(key, isDir, allColumns);
    } catch (const platform::Failure& f) {
        failure = f;
        row = entryRow(key, isDir, false);
    }
    row.smallIcon = small;
    row.largeIcon = large;
    pending_.push_back(std::move(row));
    (isDir ? s.lstDirs[1] : s.lstFiles[1]).push_back(key);
    if (failure)
        throw *failure;
}

void FreeSelectAdder::refuse(const platform::Failure& why)
{
    if (!refusals_.contains(why.description()))
        refusals_.append(why.description());
    throw why;
}

void FreeSelectAdder::finish()
{
    if (pending_.empty())
        return;
    platform::ListView* list = t_.lwDragDrop;
    if (pending_.size() == 1) {
        list->addRow(std::move(pending_.front()));
        pending_.clear();
        return;
    }
    // One model reset for many rows; the selection of the rows already there is kept.
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    std::vector<platform::ListRow> rows = list->model()->rows();
    rows.reserve(rows.size() + pending_.size());
    for (platform::ListRow& r : pending_)
        rows.push_back(std::move(r));
    pending_.clear();
    list->setRows(std::move(rows));
    if (!selected.isEmpty() && list->model()->columnCount() > 0) {
        QItemSelection sel;
        for (const QModelIndex& i : selected)
            sel.select(list->model()->index(i.row(), 0), list->model()->index(i.row(), 0));
        list->selectionModel()->select(sel, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void dragDropAdd(const FreeSelectTarget& target, QString& fullPath)
{
    FreeSelectAdder adder(target);
    adder.add(fullPath);
    adder.finish();
}
