/*
 * Turns the key, mouse and header events of one file list into commands. The constructor installs
 * this object as event filter on both the report and icon views and on their viewports.
 * eventFilter then routes presses, double clicks, moves and releases to mouseDown, itemClick,
 * mouseUp, keyDown, keyUp and the drag helpers. The qint16 flags itemClicked,
 * itemClickedSinceMouseDown and listDragActive use -1 for set and 0 for clear: mouseDown clears
 * the first two, itemClick sets them, and a move with only the left button held after itemClick
 * starts a row drag that dragDrop finishes on release. Work the window must do leaves as signals,
 * and shared state lives in host_.files.
 */
#include "listui/listcommands.h"
#include "filelist/selectioncount.h"
#include "filelist/swaplistitems.h"
#include "platform/system/arguments.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"
#include "platform/system/launcher.h"
#include "platform/widgets/windowbusy.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QTreeView>
#include <QUrl>

// `list_` is picked once from the host by `directoryList`, and every later call works on that list
// only.
ListCommands::ListCommands(const FileListHost& host, bool directoryList, QObject* parent)
    : QObject(parent), host_(host), list_(directoryList ? host.lwDirectory : host.lwDragDrop),
      directoryList_(directoryList)
{
    // The list may show either view, so both get the filter: key events reach it through the view
    // itself and mouse events through its viewport.
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(list_->reportView()), static_cast<QAbstractItemView*>(list_->iconView())}) {
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        // A press that lands on a row reaches itemClick, which records the drag source and marks
        // that a row was hit since the last mouse down.
        connect(v, &QAbstractItemView::pressed, this, [this](const QModelIndex& i) { itemClick(i.row()); });
    }
    QHeaderView* header = list_->reportView()->header();
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &ListCommands::columnClick);
}

void ListCommands::count()
{
    // Refreshes the host's selection count; it runs after keys, clicks and button-less moves that
    // may have changed the selection.
    updateSelectionCount(host_, 0);
}

// ---------------------------------------------------------------- open

void ListCommands::open()
{
    if (itemClicked != -1 || list_->count() == 0)
        return;
    // The preview is stopped before anything is opened.
    stopPreview(*host_.preview);
    const QString oldDir = host_.readTicks().path;
    // The working directory in force before this open is kept as the previous path, and it goes
    // into the error line as OLDDIR.
    host_.files->previousPath = oldDir;
    const int r = list_->currentRow();
    if (r < 0)
        return;
    // Subitem 2 holds the row's directory with its trailing separator, since the path is plain
    // concatenation: "/home/a/" and "b.txt" give "/home/a/b.txt".
    const QString dir = list_->subItem(r, 2);
    const QString path = dir + list_->text(r);
    // A path that is not UTF-8 is listed with U+FFFD in place of its bytes,
    // which its row keeps (a valid name beside it lists alike): the entry is
    // reached by them, and lines and boxes show them as the logs do ("\xFF").
    const QByteArray native = list_->row(r).native;
    const QString shown = native.isEmpty() ? path : platform::argumentText(native);
    try {
        // A row without a directory (the hint row) names no entry; it is never
        // looked up relative to the program's own working directory.
        const std::optional<platform::EntryInfo> entry = dir.isEmpty()      ? std::nullopt
                                                         : native.isEmpty() ? platform::entryInfo(path)
                                                                            : platform::entryInfoNative(native);
        // A missing entry becomes a FileNotFound failure, so it is logged by the catch below like
        // any other failure.
        if (!entry)
            throw platform::makeFailure(platform::failures::FileNotFound);
        // A directory is handed on by its QString path. One whose name exists only as bytes cannot
        // be opened as a directory, so it gets a box instead.
        if (entry->isDir) {
            if (native.isEmpty())
                emit openDirectory(path);
            else
                cannotOpen(shown, QStringLiteral("folder"), QStringLiteral("Its name is not valid UTF-8."));
            return;
        }
        // The desktop opens the file; no shell command line is ever built.
        openFile(path, native, shown);
    } catch (const platform::Failure& f) {
        // The line reads as the failure text, then the handler prefix, then "NEWDIR=<shown>
        // OLDDIR=<previous path>".
        host_.logs->logError(f.errorText() + handler() + QStringLiteral("NEWDIR=") + shown +
                             QStringLiteral(" OLDDIR=") + oldDir);
    }
}

QString ListCommands::handler() const
{
    return directoryList_ ? QStringLiteral("lwDirectory_DblClick: ") : QStringLiteral("lwDragDrop_DblClick: ");
}

// The launcher answers later: without one, or when it fails (no program
// for this kind of file), or in a run as root, which starts none, the user
// hears which file could not be opened.
void ListCommands::openFile(const QString& path, const QByteArray& native, const QString& shown)
{
    // A non-UTF-8 name builds its URL from the bytes, so the launcher reaches the real entry
    // rather than the U+FFFD text.
    const QUrl url = native.isEmpty() ? QUrl::fromLocalFile(path) : platform::localFileUrl(native);
    // Only `shown` is captured for the later answer, so the row may change before the launcher
    // replies.
    host_.ui->openUrl(url, this, [this, shown](platform::Launch outcome) {
        if (outcome == platform::Launch::AsRoot) {
            // A run as root gives the same cause text both to the log line, as `cause`, and to the
            // box, as `why`.
            const QString cause = QLatin1String(platform::kAsRootOpensNothing);
            cannotOpen(shown, QStringLiteral("file"), cause, cause);
        } else if (outcome != platform::Launch::Opened) {
            cannotOpen(shown, QStringLiteral("file"), QStringLiteral("The desktop has no program that could open it."));
        }
    });
}

// Like the help page that could not be opened: a line in the error log (with
// `cause`, when given) and a box.
void ListCommands::cannotOpen(const QString& shown, const QString& kind, const QString& why, const QString& cause)
{
    // Example: "lwDragDrop_DblClick: The file /x/y could not be opened." with " " and the cause
    // appended when one is given. The log keeps `shown` as it is.
    host_.logs->logError(handler() + QStringLiteral("The ") + kind + u' ' + shown +
                         QStringLiteral(" could not be opened.") + (cause.isEmpty() ? QString() : u' ' + cause));
    // In the box the control characters of the name are escaped, so a name holding a newline
    // cannot split the message.
    host_.ui->message(host_.window, QCoreApplication::applicationName(),
                      QStringLiteral("The ") + kind + QStringLiteral(" could not be opened:\n\n") +
                          escapeControlChars(shown) + QStringLiteral("\n\n") + why,
                      QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
}

// ---------------------------------------------------------------- keys

void ListCommands::f2()
{
    // Without a current row no edit starts and the selection is left alone.
    if (list_->currentRow() < 0)
        return;
    emit startLabelEdit();
    // The selection and its count are set to zero together, so the status bar's "0 items selected"
    // matches the list.
    list_->selectionModel()->clearSelection();
    FileListState& s = *host_.files;
    s.selectedCount = 0;
    host_.statusBar->setPanelText(QStringLiteral("selected"), QStringLiteral("0 items selected..."));
    const bool ticked = host_.readTicks().onlyRenameSelected == 1;
    // With "only rename selected" ticked and the option to rename all when none is selected off,
    // nothing can be renamed now. The flag becomes -1 and the execute button is refreshed to
    // reflect that.
    s.onlySelectedActive = ticked && !host_.options->enableRenameAllIfNoneSelected ? -1 : 0;
    if (s.onlySelectedActive == -1 && host_.updateExecuteButton)
        host_.updateExecuteButton();
}

void ListCommands::selectAll()
{
    // The window is disabled and the mouse pointer changed while the selection is made, then both
    // are restored.
    platform::disableWindow(host_.window);
    host_.ui->setMousePointer(11);
    // With no rows or no columns the corner indexes would be invalid, so nothing is selected.
    if (list_->count() > 0 && list_->model()->columnCount() > 0)
        list_->selectionModel()->select(
            QItemSelection(list_->model()->index(0, 0),
                           list_->model()->index(list_->count() - 1, list_->model()->columnCount() - 1)),
            QItemSelectionModel::Select);
    host_.ui->setMousePointer(0);
    platform::enableWindow(host_.window);
}

void ListCommands::copyCurrentName()
{
    const int r = list_->currentRow();
    if (r < 0)
        return;
    // Only the row's name is copied, without its directory.
    QGuiApplication::clipboard()->setText(list_->text(r));
}

void ListCommands::keyDown(int key, Qt::KeyboardModifiers)
{
    // Enter acts on the press, and the filter consumes that press, while every other key acts on
    // its release in keyUp.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        open();
}

void ListCommands::keyUp(int key, Qt::KeyboardModifiers mods)
{
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_F2:
        f2();
        break;
    case Qt::Key_A:
        // The count is refreshed after any A release, with or without Ctrl.
        if (ctrl)
            selectAll();
        count();
        break;
    case Qt::Key_C:
        if (ctrl)
            copyCurrentName();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        count();
        break;
    case Qt::Key_Backspace:
        // Backspace acts only in the directory list, while Delete and Insert act only in the Free
        // Select list.
        if (directoryList_)
            emit parentDirectory();
        break;
    case Qt::Key_Delete:
        if (!directoryList_) {
            if (shift)
                emit clearAll();
            else
                emit removeSelected();
        }
        break;
    case Qt::Key_Insert:
        if (!directoryList_)
            emit addDialog();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- mouse

void ListCommands::mouseDown()
{
    // The pending flag lets a later move with no button held refresh the selection count once the
    // press is over.
    host_.files->selectionCountPending = -1;
    itemClicked = 0;
    itemClickedSinceMouseDown = 0;
}

void ListCommands::itemClick(int row)
{
    if (row < 0 || row >= list_->count())
        return;
    // The current row is preferred as the drag source, and the pressed row is used only when there
    // is no current row.
    listDragSource = list_->currentRow() >= 0 ? list_->currentRow() : row;
    itemClickedSinceMouseDown = -1;
    itemClicked = -1;
    list_->setSelected(row, true);
}

void ListCommands::mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& globalPos)
{
    if (button == Qt::RightButton && list_->count() > 0)
        emit popupMenu(globalPos);
    if (button == Qt::MiddleButton)
        copyCurrentName();
    bool cleared = false;
    // A plain click that hit no row (no Shift, Ctrl or Alt, and no itemClick since the press)
    // clears the selection. A Ctrl click on empty space keeps it.
    if ((mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0 && itemClickedSinceMouseDown == 0) {
        list_->selectionModel()->clearSelection();
        cleared = true;
    }
    count();
    // After a clear, the preview flag is set to -1.
    if (cleared)
        host_.preview->previewRequested = -1;
    // Reset so the next release without a row press is again seen as a click on empty space.
    itemClickedSinceMouseDown = 0;
}

// ---------------------------------------------------------------- sorting

void ListCommands::columnClick(int column)
{
    // The directory list keeps its order in the shared state; the Free Select list keeps it in its
    // own `sortOrder`.
    qint16& order = directoryList_ ? host_.files->dirSortOrder : sortOrder;
    order = order == 0 ? 1 : 0;
    // A column beyond the model gives an empty key, so the list sorts by the clicked column
    // itself.
    const QString key =
        column < list_->model()->columnCount() ? list_->model()->columns()[size_t(column)].key : QString();
    int sortColumn = column;
    // A click on the "size" or "date" header sorts by the column keyed "sizeb" or "dateb" instead.
    if (key == QLatin1String("size"))
        sortColumn = list_->columnIndex(QStringLiteral("sizeb"));
    else if (key == QLatin1String("date"))
        sortColumn = list_->columnIndex(QStringLiteral("dateb"));
    // A click always shows a change: rows that already stand in the flipped
    // order (a directory just read by name, say) take the other one.
    const auto sortOrderOf = [](qint16 o) { return o == 0 ? Qt::AscendingOrder : Qt::DescendingOrder; };
    // Example: `sortOrder` starts at 1, and the first click flips it to 0 (ascending). If the rows
    // already ascend, it becomes 1 and they descend. Rows that stand sorted both ways, such as all
    // equal, keep the flipped order.
    if (list_->standsSortedBy(sortColumn, sortOrderOf(order), false) &&
        !list_->standsSortedBy(sortColumn, sortOrderOf(order == 0 ? 1 : 0), false))
        order = order == 0 ? 1 : 0;
    list_->sortByColumn(sortColumn, sortOrderOf(order), false);
    QCoreApplication::processEvents();
    if (directoryList_)
        host_.files->listOrderChanged = -1;
    if (host_.updateExecuteButton)
        host_.updateExecuteButton();
}

// ---------------------------------------------------------------- moving a row

void ListCommands::dragOver(QAbstractItemView* view, const QPoint& pos)
{
    const QModelIndex i = view->indexAt(pos);
    // Off any row the highlight is -1, which makes the drop a no-op. Scrolling to the row under
    // the pointer lets a drag reach rows out of view.
    dropHighlight = i.isValid() ? i.row() : -1;
    if (i.isValid())
        view->scrollTo(i);
}

void ListCommands::dragDrop()
{
    // The highlight is taken and cleared first, so a later drop cannot reuse a stale target.
    const int target = dropHighlight;
    dropHighlight = -1;
    if (target < 0 || listDragSource < 0 || listDragSource >= list_->count()) {
        listDragActive = 0;
        return;
    }
    // The original left the drag flag set here; it ends the drag like every other drop.
    if (list_->text(target) == list_->text(listDragSource)) {
        listDragActive = 0;
        return;
    }
    // swapListItems counts rows from 1. Example: source 2 and target 5 give s=3 and t=6, then
    // swaps (3,4), (4,5) and (5,6) walk the row down to row 5 from 0. Source 5 and target 2 give
    // swaps (5,6), (4,5) and (3,4).
    const int s = listDragSource + 1;
    const int t = target + 1;
    try {
        if (s < t)
            for (int k = s; k <= t - 1; ++k)
                swapListItems(host_, k, k + 1);
        else
            for (int k = s - 1; k >= t; --k)
                swapListItems(host_, k, k + 1);
    } catch (const platform::Failure&) {
        listDragActive = 0;
        return;
    }
    // The moved row becomes current and selected at its new place.
    list_->setCurrentRow(target);
    list_->setSelected(target, true);
    listDragActive = 0;
    emit rowMoved();
}

// ---------------------------------------------------------------- events

bool ListCommands::eventFilter(QObject* watched, QEvent* e)
{
    // Finds the view that `watched` is or whose viewport it is. Events of other objects pass on
    // untouched.
    QAbstractItemView* view = nullptr;
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(list_->reportView()), static_cast<QAbstractItemView*>(list_->iconView())})
        if (watched == v || watched == v->viewport())
            view = v;
    if (!view)
        return false;
    // Keys of an open edit box pass up through the view; they are the box's.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != view && view->isAncestorOf(focus))
            return false;
    }
    switch (e->type()) {
    case QEvent::KeyPress:
        // Enter is consumed so the view does not act on it itself.
        if (watched == view) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                keyDown(k->key(), k->modifiers());
                return true;
            }
        }
        break;
    case QEvent::KeyRelease:
        if (watched == view) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Auto-repeat releases are skipped, so a held key acts once when it is let go.
            if (!k->isAutoRepeat())
                keyUp(k->key(), k->modifiers());
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched == view->viewport())
            mouseDown();
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == view->viewport()) {
            // The second press of a double click: the row it lands on counts.
            mouseDown();
            const QModelIndex i = view->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (i.isValid()) {
                list_->setCurrentRow(i.row());
                itemClick(i.row());
            }
            // Only a left double click opens. Any double click on the viewport is consumed.
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                open();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (watched == view->viewport()) {
            auto* m = static_cast<QMouseEvent*>(e);
            // While a row drag runs, moves only update the drop row and never reach the view.
            if (listDragActive == -1) {
                dragOver(view, m->position().toPoint());
                return true;
            }
            // A drag starts when the left button alone is held and a row was pressed since the
            // last mouse down.
            if (m->buttons() == Qt::LeftButton && itemClickedSinceMouseDown == -1) {
                listDragActive = -1;
                view->viewport()->setCursor(Qt::DragMoveCursor);
                dragOver(view, m->position().toPoint());
                return true;
            }
            if (m->buttons() == Qt::NoButton && host_.files->selectionCountPending == -1)
                count();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == view->viewport()) {
            auto* m = static_cast<QMouseEvent*>(e);
            // The release of a drag drops the row and resets the row-click flag for the next
            // press.
            if (listDragActive == -1) {
                view->viewport()->unsetCursor();
                dragDrop();
                itemClickedSinceMouseDown = 0;
                return true;
            }
            // A release with no row press goes to mouseUp at once and then on to the view. A
            // release re-sent below, with `releasing_` set, passes straight to the view.
            if (releasing_ || itemClickedSinceMouseDown != -1) {
                if (!releasing_)
                    mouseUp(m->button(), m->modifiers(), m->globalPosition().toPoint());
                break;
            }
            // After a press on a row the view finishes its own release first (it
            // may still select that row), so the menu's commands come after it.
            releasing_ = true;
            // The event is sent again to the same object, so this filter is entered once more with
            // `releasing_` true, lets it through, and the view handles it before mouseUp runs.
            QCoreApplication::sendEvent(watched, e);
            releasing_ = false;
            mouseUp(m->button(), m->modifiers(), m->globalPosition().toPoint());
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
