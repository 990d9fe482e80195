/*
 * Runs the Free Select collection's commands: adds from the Add dialog, from shell drops onto
 * either list and from the Directory list's selection, plus removing and clearing. Each bulk add
 * goes through bulkAdd. It picks a BulkShape from kShapes by command, puts the window into a busy
 * state and hands every candidate to one FreeSelectAdder. It then runs that shape's end steps in
 * table order and shows any refusals. The busy_ flag is shared by bulkAdd and eventFilter: while
 * it is set, file drops are refused and a nested bulkAdd returns false at once. Removal rebuilds
 * both stores and the list rows, keeping their order and the rest of the selection.
 */
#include "listui/freeselectcommands.h"
#include "execute/dragdropadd.h"
#include "filelist/iconlists.h"
#include "platform/system/datetext.h"
#include "platform/widgets/windowbusy.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHash>
#include <QItemSelection>
#include <QListView>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>

namespace {

// Panel names for setStatus: the main text panel and the one whose text the selection count puts
// back after a bulk add.
const QString kMain = QStringLiteral("main");
const QString kSelected = QStringLiteral("selected");

// The steps that end a bulk add, in the order each command takes them.
enum class EndStep { CountsText, Yield, Enable, FocusList, DefaultPointer, SelectionCount, Gate };

// One row of the table per command: the optional steps the common frame takes, and the end steps
// in the order bulkAdd runs them.
struct BulkShape {
    BulkAdd command;
    bool stopPreviewFirst;   // before the busy state
    bool switchToFreeSelect; // between the busy state and the status texts
    bool gateWhenComplete;   // the gate and a preview request after a complete run
    std::vector<EndStep> end;
};

using E = EndStep;
// Only the first three shapes gate and request a preview after a complete run, and only AddDialog
// stops the preview first and focuses the list. AddSelected and DirectoryContents have no
// CountsText step, so the main panel keeps its last "Adding Files..." text. AddSelected runs its
// Gate even when Escape stopped the run.
const BulkShape kShapes[] = {
    {BulkAdd::AddDialog,
     true,
     false,
     true,
     {E::CountsText, E::Yield, E::Enable, E::FocusList, E::DefaultPointer, E::SelectionCount}},
    {BulkAdd::DropOnDirectory,
     false,
     true,
     true,
     {E::CountsText, E::Yield, E::Enable, E::DefaultPointer, E::SelectionCount}},
    {BulkAdd::DropOnFreeSelect,
     false,
     false,
     true,
     {E::CountsText, E::Yield, E::Enable, E::DefaultPointer, E::SelectionCount}},
    // The selection count puts back the text that "Press escape to cancel..." stood in for.
    {BulkAdd::AddSelected, false, false, false, {E::Yield, E::Enable, E::DefaultPointer, E::Gate, E::SelectionCount}},
    {BulkAdd::DirectoryContents, false, false, false, {E::Yield, E::Enable, E::DefaultPointer, E::SelectionCount}},
};

// Linear search over the table; a command missing from it falls back to the AddDialog shape.
const BulkShape& shapeOf(BulkAdd command)
{
    for (const BulkShape& s : kShapes)
        if (s.command == command)
            return s;
    return kShapes[0];
}

// Characters after the last '/'; with no slash, lastIndexOf gives -1 and the whole length counts.
// Example: "/a/bc.txt" has size 9 and its last slash at 2, giving 9-2-1=6.
qsizetype nameLength(const QString& path)
{
    return path.size() - path.lastIndexOf(QLatin1Char('/')) - 1;
}

// The local files of a drop, in the order the data lists them; empty when the
// drop carries no file list.
QStringList droppedPaths(const QMimeData* data)
{
    QStringList paths;
    // Null data or a drop without URLs yields the empty list, which eventFilter leaves to the
    // view.
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // Remote URLs are skipped; only local files can be added.
        if (!url.isLocalFile())
            continue;
        QString path = url.toLocalFile();
        // A file manager may hand a directory on as "dir/"; the entry is the directory.
        if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        // A lone "/" keeps its slash because of the size test above; an empty local path is
        // dropped.
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

} // namespace

std::vector<int> addDialogPercents(const QStringList& chosenPaths)
{
    std::vector<int> percents;
    qsizetype total = 0;
    // Each file counts its separator plus its name in the total, but done below grows by the name
    // only.
    for (const QString& p : chosenPaths)
        total += 1 + nameLength(p);
    qsizetype done = 0;
    for (const QString& p : chosenPaths) {
        // The percent is taken before the file's own name is counted, so the first is always 0.
        // Example: names "a" and "bcd" give a total of (1+1)+(1+3)=6, and the percents are 0 and
        // round(100*1/6)=17.
        percents.push_back(total > 0 ? int(platform::roundHalfEven(100.0 * double(done) / double(total))) : 0);
        done += nameLength(p);
    }
    return percents;
}

int stepPercent(qsizetype i, qsizetype n)
{
    // Example: the 1st of 8 gives 12.5, which rounds to 12; the n-th of n always gives 100; n of 0
    // gives 0.
    return n > 0 ? int(platform::roundHalfEven(double(i) / double(n) * 100.0)) : 0;
}

void showFreeSelectHint(platform::ListView* list)
{
    list->setView(1);
    // "Arial" 10 pt bold italic: the desktop's sans-serif family.
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("Sans Serif")});
    f.setStyleHint(QFont::SansSerif);
    f.setItalic(true);
    f.setPointSize(10);
    f.setBold(true);
    list->setHintFont(f);
    list->setLabelEdit(false);
    // The list is emptied before the one hint row is added, so the hint is always row 0, which is
    // then left unselected.
    list->clear();
    platform::ListRow hint;
    hint.cells[0] = QStringLiteral("Drop files here...");
    list->addRow(hint);
    list->setSelected(0, false);
}

FreeSelectCommands::FreeSelectCommands(const FileListHost& host, QString& addPath, QWidget* addButton, QObject* parent)
    : QObject(parent), host_(host), addPath_(addPath), addButton_(addButton)
{
    setObjectName(QStringLiteral("freeSelectCommands"));
    // Each action is parented to this object and named, so it lives as long as the group and can
    // be found by its object name.
    auto action = [this](const char* name, const QString& caption, void (FreeSelectCommands::*slot)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    mnuListviewAdd = action("mnuListviewAdd", QStringLiteral("Add Selected to Free Select"),
                            &FreeSelectCommands::mnuListviewAdd_Click);
    mnuDragdropRemove = action("mnuDragdropRemove", QStringLiteral("Remove Selected   (Del)"),
                               &FreeSelectCommands::mnuDragdropRemove_Click);
    mnuDragdropClear = action("mnuDragdropClear", QStringLiteral("Clear All   (Shift+Del)"),
                              &FreeSelectCommands::mnuDragdropClear_Click);

    // Both lists take shell drops; eventFilter tells them apart by the viewport the event reached.
    acceptDropsOn(host_.lwDirectory);
    acceptDropsOn(host_.lwDragDrop);
}

QList<QAction*> FreeSelectCommands::actions() const
{
    return {mnuListviewAdd, mnuDragdropRemove, mnuDragdropClear};
}

void FreeSelectCommands::setStatus(const QString& panel, const QString& text)
{
    // Writes only on a change, so a percentage repeated across candidates leaves the panel
    // untouched.
    if (host_.statusBar->panelText(panel) != text)
        host_.statusBar->setPanelText(panel, text);
}

void FreeSelectCommands::countsText()
{
    // Any fileMode other than 1 counts the Directory stores (index 0); 1 counts the Free Select
    // stores.
    const int mode = *host_.fileMode == 1 ? 1 : 0;
    setStatus(kMain, QStringLiteral("%1 Files, %2 Directories")
                         .arg(host_.files->lstFiles[mode].size())
                         .arg(host_.files->lstDirs[mode].size()));
}

// ---------------------------------------------------------------- adding

FreeSelectTarget FreeSelectCommands::target() const
{
    // A fresh target on each call: the thumbnail choice is read from the current ticks, and the
    // icon callback holds its own copy of the host, taken by value.
    FreeSelectTarget t;
    t.lwDragDrop = host_.lwDragDrop;
    t.files = host_.files;
    t.listOptions = host_.options;
    t.thumbnails = host_.readTicks().thumbnailsFreeSelect == 1;
    t.logs = host_.logs;
    t.getSysIconFreeSel = [host = host_](const QString& path, bool isDir) mutable {
        return getSysIconFreeSel(host, path, isDir ? -1 : 0);
    };
    return t;
}

void FreeSelectCommands::dragDropAdd(QString& fullPath)
{
    QStringList refusals;
    {
        // The adder lives in a block so that finish() and its destruction are done before any
        // refusal box opens.
        FreeSelectAdder adder(target());
        adder.add(fullPath);
        adder.finish();
        refusals = adder.refusals();
    }
    tellRefused(refusals);
}

void FreeSelectCommands::tellRefused(const QStringList& refusals)
{
    // No box when every folder was accepted.
    if (refusals.isEmpty())
        return;
    QStringList lines;
    // Each reason has its control characters escaped before joining, so a line feed in a name
    // cannot split its line.
    for (const QString& why : refusals)
        lines << escapeControlChars(why);
    host_.ui->message(host_.window, QCoreApplication::applicationName(),
                      QStringLiteral("Nothing was added from these folders:\n\n") + lines.join(QLatin1Char('\n')),
                      QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
}

bool FreeSelectCommands::bulkAdd(BulkAdd command, const std::vector<BulkCandidate>& candidates, bool escapeStops)
{
    // A second bulk add while one runs (a drop delivered at one of its yields)
    // would share its busy state; it is left out.
    if (busy_)
        return false;
    // Set before any yield below, since processEvents can deliver a drop or a click that calls
    // back in.
    busy_ = true;
    const BulkShape& shape = shapeOf(command);
    if (shape.stopPreviewFirst)
        stopPreview(*host_.preview);
    host_.ui->setMousePointer(11);
    platform::disableWindow(host_.window);
    // Only a press during this work stops it, not one left from before.
    host_.ui->clearEscape();
    if (shape.switchToFreeSelect)
        emit freeSelectModeWanted();
    setStatus(kMain, QStringLiteral("Adding Files..."));
    setStatus(kSelected, QStringLiteral("Press escape to cancel..."));
    // One yield so the busy pointer, the disabled window and the status texts show before the loop
    // blocks.
    QCoreApplication::processEvents();

    bool complete = true;
    QStringList refusals;
    {
        // One adder for the whole loop: its index of the listed entries makes
        // the duplicate test a look-up, and the rows reach the list at once.
        FreeSelectAdder adder(target());
        for (const BulkCandidate& c : candidates) {
            // A negative percent, the default, leaves the main text as it stands.
            if (c.percent >= 0)
                setStatus(kMain, QStringLiteral("Adding Files... %1%").arg(c.percent));
            // A candidate not handed on still takes its progress step and its Escape check.
            if (c.handOn) {
                QString path = c.path;
                adder.add(path, c.listedFolder);
            }
            // Escape is polled after each candidate, so the current one is always handed on before
            // the loop stops.
            if (escapeStops && host_.ui->pollEscape()) {
                complete = false;
                break;
            }
        }
        // Runs on a stopped run too, so the entries handed on before Escape still reach the list.
        adder.finish();
        refusals = adder.refusals();
    }

    // Thumbnails, the gate and the preview request follow only a run that Escape did not stop; the
    // end steps below run either way.
    if (complete) {
        if (host_.readTicks().thumbnailsFreeSelect == 1)
            emit thumbnailsWanted();
        if (shape.gateWhenComplete) {
            emit validate();
            host_.preview->previewRequested = -1;
        }
    }
    // End steps in the shape's table order, e.g. AddDialog enables the window before it focuses
    // the list and restores the pointer.
    for (EndStep step : shape.end) {
        switch (step) {
        case EndStep::CountsText:
            countsText();
            break;
        case EndStep::Yield:
            QCoreApplication::processEvents();
            break;
        case EndStep::Enable:
            platform::enableWindow(host_.window);
            break;
        case EndStep::FocusList:
            host_.lwDragDrop->setFocus();
            break;
        case EndStep::DefaultPointer:
            host_.ui->setMousePointer(0);
            break;
        case EndStep::SelectionCount:
            emit countSelection(false);
            break;
        case EndStep::Gate:
            emit validate();
            break;
        }
    }
    // Shown after the window is enabled but before busy_ clears, so a drop while the box is open
    // is still refused.
    tellRefused(refusals);
    busy_ = false;
    return complete;
}

void FreeSelectCommands::cmdDragDropAdd_Click()
{
    stopPreview(*host_.preview);
    // The dialog opens in the folder of the last add, or else in the current path from the ticks.
    QString start = addPath_;
    if (start.isEmpty())
        start = host_.readTicks().path;
    if (start.endsWith(QLatin1Char('/')))
        start.chop(1);
    // An empty folder stands for the root, as the separator alone would.
    if (start.isEmpty())
        start = QStringLiteral("/");
    // "*" rather than "*.*": on Linux "*.*" would hide every name without a dot.
    const QStringList chosen = host_.ui->openFiles(host_.window, QStringLiteral("Select Files To Add"), start,
                                                   QStringLiteral("All Files (*)"));
    // The dialog answers a cancel with no file; a name ending in "*" is a file
    // like any other here.
    if (chosen.isEmpty())
        return;
    // A single file is added without Escape polling or progress text (percent stays -1), and its
    // folder is stored with the trailing '/', which the chop above removes on the next open.
    if (chosen.size() == 1) {
        bulkAdd(BulkAdd::AddDialog, {BulkCandidate{chosen.front()}}, false);
        const QString& path = chosen.front();
        addPath_ = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
        return;
    }
    const QString& first = chosen.front();
    const qsizetype slash = first.lastIndexOf(QLatin1Char('/'));
    // Several files store the first one's folder without a trailing slash; a file at the root
    // (slash at 0), or a name without any slash, stores "/".
    addPath_ = slash <= 0 ? QStringLiteral("/") : first.left(slash);
    const std::vector<int> percents = addDialogPercents(chosen);
    std::vector<BulkCandidate> candidates;
    candidates.reserve(size_t(chosen.size()));
    for (qsizetype i = 0; i < chosen.size(); ++i)
        candidates.push_back({chosen[i], percents[size_t(i)]});
    bulkAdd(BulkAdd::AddDialog, candidates);
}

// A drop's candidates, each with its share of the whole as progress.
static std::vector<BulkCandidate> dropCandidates(const QStringList& paths)
{
    // Each path's percent already counts it, so the first of four shows 25 and the last 100.
    std::vector<BulkCandidate> candidates;
    candidates.reserve(size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i)
        candidates.push_back({paths[i], stepPercent(i + 1, paths.size())});
    return candidates;
}

void FreeSelectCommands::lwDirectory_OLEDragDrop(const QStringList& paths)
{
    // An empty list does nothing: no busy state and no status text.
    if (!paths.isEmpty())
        bulkAdd(BulkAdd::DropOnDirectory, dropCandidates(paths));
}

void FreeSelectCommands::lwDragDrop_OLEDragDrop(const QStringList& paths)
{
    if (!paths.isEmpty())
        bulkAdd(BulkAdd::DropOnFreeSelect, dropCandidates(paths));
}

void FreeSelectCommands::mnuListviewAdd_Click()
{
    const platform::ListView* list = host_.lwDirectory;
    const int n = list->count();
    // Selection ranges are flattened to one flag per row; rows at or past the count are ignored.
    std::vector<bool> selected(size_t(n), false);
    for (const QItemSelectionRange& r : list->selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom() && row < n; ++row)
            selected[size_t(row)] = true;
    std::vector<BulkCandidate> candidates;
    candidates.reserve(size_t(n));
    // Each entry is added from the folder the listing read it in, not from
    // whatever its path leads to now.
    const FileListState& s = *host_.files;
    // Indexes of the listed places, files at 0 and folders at 1, each built once and only when a
    // selected row of that kind needs it.
    std::optional<QHash<QString, qsizetype>> places[2];
    for (int row = 0; row < n; ++row) {
        BulkCandidate c;
        // Every row, selected or not, becomes a candidate, so progress steps over the whole list;
        // only selected rows are handed on.
        c.percent = stepPercent(row + 1, n);
        // A row whose entry is not UTF-8 on disk cannot be added by its text,
        // which names a valid neighbour where one lists alike.
        c.handOn = selected[size_t(row)] && !list->row(row).undecodable();
        if (c.handOn) {
            // The directory column, which ends in '/', followed by the name.
            c.path = list->subItem(row, 2) + list->text(row);
            const bool isDir = list->row(row).isDir;
            std::optional<QHash<QString, qsizetype>>& at = places[isDir ? 1 : 0];
            if (!at)
                at = listedPlaces(s, isDir);
            // A path missing from the index is handed on without a listedFolder.
            if (const auto place = at->constFind(c.path); place != at->constEnd())
                c.listedFolder = listedFolderAt(s.listed, isDir, *place);
        }
        candidates.push_back(std::move(c));
    }
    bulkAdd(BulkAdd::AddSelected, candidates);
}

void FreeSelectCommands::addTreeEntry(QString fullPath)
{
    // Unlike bulkAdd: no busy state, progress text or Escape check; pictures are asked for
    // whenever the Free Select setting is on.
    dragDropAdd(fullPath);
    if (host_.readTicks().thumbnailsFreeSelect == 1)
        emit thumbnailsWanted();
}

void FreeSelectCommands::addDirectoryContents(const QStringList& paths)
{
    std::vector<BulkCandidate> candidates;
    candidates.reserve(size_t(paths.size()));
    // With no percent, these candidates show no progress text.
    for (const QString& p : paths)
        candidates.push_back({p});
    bulkAdd(BulkAdd::DirectoryContents, candidates);
}

// ---------------------------------------------------------------- removing

void FreeSelectCommands::mnuDragdropRemove_Click()
{
    platform::ListView* list = host_.lwDragDrop;
    // Index 1 holds the Free Select collection's stores.
    QStringList& files = host_.files->lstFiles[1];
    QStringList& dirs = host_.files->lstDirs[1];
    const int n = list->count();
    std::vector<bool> selected(size_t(n), false);
    bool any = false;
    for (const QItemSelectionRange& r : list->selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom() && row < n; ++row) {
            selected[size_t(row)] = true;
            any = true;
        }

    if (any) {
        // Where each key stands in the stores, first occurrence first, so that
        // each selected row costs one look-up however long the collection is.
        auto index = [](const QStringList& store) {
            QHash<QString, std::vector<qsizetype>> positions;
            positions.reserve(store.size());
            for (qsizetype i = store.size() - 1; i >= 0; --i)
                positions[store[i]].push_back(i); // popped from the back: first occurrence first
            return positions;
        };
        // Example: files ["x","y","x"] index "x" as [2,0]; a first selected "x" row marks place 0,
        // a second marks place 2, and a third finds the vector empty and is kept.
        QHash<QString, std::vector<qsizetype>> filePos = index(files), dirPos = index(dirs);
        std::vector<bool> fileGone(size_t(files.size()), false), dirGone(size_t(dirs.size()), false);
        std::vector<bool> rowGone(size_t(n), false);
        int removed = 0;
        for (int row = 0; row < n; ++row) {
            if (!selected[size_t(row)])
                continue;
            const QString key = list->subItem(row, 2) + list->text(row);
            auto take = [&key](QHash<QString, std::vector<qsizetype>>& pos, std::vector<bool>& gone) {
                auto it = pos.find(key);
                if (it == pos.end() || it->empty())
                    return false;
                gone[size_t(it->back())] = true;
                it->pop_back();
                return true;
            };
            // A key is looked for among the files first, then among the folders; a row found in
            // neither stays.
            if (take(filePos, fileGone) || take(dirPos, dirGone)) {
                rowGone[size_t(row)] = true;
                ++removed;
            }
        }
        if (removed > 0) {
            auto keep = [](QStringList& store, const std::vector<bool>& gone) {
                QStringList kept;
                kept.reserve(store.size());
                for (qsizetype i = 0; i < store.size(); ++i)
                    if (!gone[size_t(i)])
                        kept << store[i];
                store = std::move(kept);
            };
            keep(files, fileGone);
            keep(dirs, dirGone);
            keepFoundFoldersInUse(*host_.files);
            // The rows that stay keep their order, and a selected row whose key
            // is in neither store stays selected.
            const int current = list->currentRow();
            std::vector<platform::ListRow> rows;
            std::vector<int> stillSelected;
            rows.reserve(size_t(n - removed));
            int newCurrent = -1;
            for (int row = 0; row < n; ++row) {
                if (row == current)
                    newCurrent = int(rows.size());
                if (rowGone[size_t(row)])
                    continue;
                if (selected[size_t(row)])
                    stillSelected.push_back(int(rows.size()));
                rows.push_back(list->row(row));
            }
            list->setRows(std::move(rows));
            QItemSelection keepSelected;
            // Each kept selection spans every column of its row; a model with no columns uses
            // column 0.
            const int lastColumn = std::max(list->model()->columnCount() - 1, 0);
            for (int r : stillSelected)
                keepSelected.select(list->model()->index(r, 0), list->model()->index(r, lastColumn));
            if (!keepSelected.isEmpty())
                list->selectionModel()->select(keepSelected, QItemSelectionModel::Select);
            if (list->count() > 0)
                list->setCurrentRow(std::min(std::max(newCurrent, 0), list->count() - 1));
        }
    }
    // An empty list gets the hint row and the Add button takes focus, whether or not anything was
    // removed.
    if (list->count() == 0)
        setHintState();
    // The gate runs after every remove, even one that matched nothing.
    emit validate();
}

void FreeSelectCommands::mnuDragdropClear_Click()
{
    host_.ui->setMousePointer(11);
    platform::disableWindow(host_.window);
    setStatus(kMain, QStringLiteral("Clearing..."));
    // Empties the list, both Free Select stores and the found folders, then gates.
    host_.lwDragDrop->clear();
    host_.files->lstDirs[1].clear();
    host_.files->lstFiles[1].clear();
    host_.files->freeSelectFolders.clear();
    emit validate();
    // The Free Select icons are reset only when icon caching is off.
    if (host_.options->cacheIcons == 0)
        resetSysIconsFreeSel(host_);
    platform::enableWindow(host_.window);
    host_.ui->setMousePointer(0);
    // The hint comes last, after the window is enabled again, so the Add button can take the
    // focus.
    setHintState();
}

void FreeSelectCommands::cmdDragDropDel_Click()
{
    // The preview stops before the remove; the list takes the focus last, after the Add button has
    // taken it if the list emptied.
    stopPreview(*host_.preview);
    mnuDragdropRemove_Click();
    emit countSelection(false);
    host_.lwDragDrop->setFocus();
}

void FreeSelectCommands::cmdDragDropClear_Click()
{
    // Same order as the remove: stop the preview, clear, recount the selection, then focus the
    // list.
    stopPreview(*host_.preview);
    mnuDragdropClear_Click();
    emit countSelection(false);
    host_.lwDragDrop->setFocus();
}

void FreeSelectCommands::setHintState()
{
    showFreeSelectHint(host_.lwDragDrop);
    addButton_->setFocus();
}

// ---------------------------------------------------------------- shell drops

void FreeSelectCommands::acceptDropsOn(platform::ListView* list)
{
    // Both of a list's views take drops, and the filter sits on each viewport, where the drag
    // events arrive.
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(list->reportView()), static_cast<QAbstractItemView*>(list->iconView())}) {
        v->setAcceptDrops(true);
        v->viewport()->setAcceptDrops(true);
        v->viewport()->installEventFilter(this);
    }
}

bool FreeSelectCommands::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    // Every other event passes to the base filter untouched.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, e);
    auto* drop = static_cast<QDropEvent*>(e);
    const QStringList paths = droppedPaths(drop->mimeData());
    if (paths.isEmpty())
        return QObject::eventFilter(watched, e); // not a file list: the view decides
    // A file drop during a bulk add, or while the window is disabled, is refused and consumed, so
    // the view never sees it.
    if (busy_ || !host_.window->isEnabled()) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    // Enter and move are only accepted, so the cursor shows that a drop is possible; only the drop
    // itself starts an add.
    if (type != QEvent::Drop)
        return true;
    // The Directory list's two viewports are matched by pointer; any other watched viewport counts
    // as the Free Select list.
    const bool ontoDirectory =
        watched == host_.lwDirectory->reportView()->viewport() || watched == host_.lwDirectory->iconView()->viewport();
    // The drag source waits for the drop to end: the add runs right after it.
    QMetaObject::invokeMethod(
        this,
        [this, paths, ontoDirectory] {
            // The queued call holds its own copy of the paths, taken when the drop was delivered.
            if (ontoDirectory)
                lwDirectory_OLEDragDrop(paths);
            else
                lwDragDrop_OLEDragDrop(paths);
        },
        Qt::QueuedConnection);
    // The drop is consumed, so the view's own drop handling never runs on a file list.
    return true;
}
