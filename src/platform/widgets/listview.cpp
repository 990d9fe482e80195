/*
 * Shows one ListModel through two views that share one selection model: a QTreeView for the report
 * view and a QListView for the icon and list views, one of which a QStackedLayout shows at a time.
 * Most methods write straight into the model's fields (columns, icon lists, the editable flag) and
 * then set up the views to match. Column widths are kept in twips in the model and turned into
 * pixels only for the report view. Sorting builds a permutation of the row indexes with a stable
 * sort and hands it to the model to apply.
 */
#include "platform/widgets/listview.h"
#include "platform/widgets/twips.h"

#include <algorithm>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace platform {

namespace {

// Fills the edit box once: a change of other cells of the row while the box is
// open (the preview column) must not overwrite what the user is typing.
class LabelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Qt calls this again whenever the row's data changes while the editor is open; the property
    // on the editor lets only the first call fill it.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (editor->property("labelFilled").toBool())
            return;
        editor->setProperty("labelFilled", true);
        QStyledItemDelegate::setEditorData(editor, index);
    }
};

} // namespace

// Both views share selection_, so a row selected in one view is still selected after setView
// switches to the other. No edit trigger is set until setLabelEdit.
ListView::ListView(QWidget* parent)
    : QWidget(parent), model_(new ListModel(this)), selection_(new QItemSelectionModel(model_, this)),
      report_(new QTreeView(this)), icons_(new QListView(this)), stack_(new QStackedLayout(this))
{
    report_->setModel(model_);
    report_->setSelectionModel(selection_);
    report_->setRootIsDecorated(false);
    report_->setUniformRowHeights(true);
    report_->setItemsExpandable(false);
    report_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    report_->setAllColumnsShowFocus(true);
    report_->header()->setStretchLastSection(false);
    report_->setItemDelegate(new LabelDelegate(report_));
    icons_->setModel(model_);
    icons_->setItemDelegate(new LabelDelegate(icons_));
    icons_->setSelectionModel(selection_);
    icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The icon view shows one column; a click there selects the whole row, as
    // in the report view, so the row counts as selected.
    icons_->setSelectionBehavior(QAbstractItemView::SelectRows);
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    icons_->setUniformItemSizes(true);
    icons_->setResizeMode(QListView::Adjust);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(report_);
    stack_->addWidget(icons_);
    // The report view comes first, to match view_'s starting value of 3.
    stack_->setCurrentWidget(report_);
    font_ = font();
    // A press in either view reports rowsClicked, whichever view is showing.
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(report_), static_cast<QAbstractItemView*>(icons_)})
        connect(v, &QAbstractItemView::pressed, this, [this] { emit rowsClicked(); });
}

QWidget* ListView::activeView() const
{
    return stack_->currentWidget();
}

void ListView::addRow(ListRow r)
{
    std::vector<ListRow> one;
    one.push_back(std::move(r));
    // Appends at the end, through the same insert path the model uses for batches.
    model_->insertItems(count(), std::move(one));
}

bool ListView::isSelected(int row) const
{
    // The flag is per row, and setSelected selects whole rows, so this checks the whole row.
    return selection_->isRowSelected(row, {});
}

void ListView::setSelected(int row, bool on)
{
    // With no columns, index(row, 0) would be invalid, so there is nothing to select.
    if (row < 0 || row >= count() || model_->columns_.empty())
        return;
    selection_->select(model_->index(row, 0),
                       (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

int ListView::selectedCount() const
{
    return int(selection_->selectedRows().size());
}

int ListView::currentRow() const
{
    const QModelIndex i = selection_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListView::setCurrentRow(int row)
{
    if (row < 0 || row >= count())
        return;
    // NoUpdate moves the focus row but leaves the selection alone.
    selection_->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
}

void ListView::setView(int v)
{
    view_ = v;
    // Any value other than 0 and 3 (1, say) gets the list mode: top-to-bottom flow with small
    // icons; 0 gets the icon mode, flowing left to right with large icons.
    if (v == 3) {
        model_->setIconLists(model_->smallIcons_, model_->largeIcons_, false);
        stack_->setCurrentWidget(report_);
        return;
    }
    icons_->setViewMode(v == 0 ? QListView::IconMode : QListView::ListMode);
    icons_->setFlow(v == 0 ? QListView::LeftToRight : QListView::TopToBottom);
    // Wrapping is turned on in both modes, so a long list makes columns or rows instead of one
    // endless line.
    icons_->setWrapping(true);
    model_->setIconLists(model_->smallIcons_, model_->largeIcons_, v == 0);
    if (v == 0 && model_->largeIcons_)
        icons_->setIconSize(model_->largeIcons_->size);
    else if (model_->smallIcons_)
        icons_->setIconSize(model_->smallIcons_->size);
    stack_->setCurrentWidget(icons_);
}

void ListView::setListFont(const QFont& f)
{
    // Leaving the hint state; setHintFont enters it. showsHintRow reads only this flag, never the
    // font.
    hint_ = false;
    font_ = f;
    report_->setFont(f);
    icons_->setFont(f);
    icons_->setWordWrap(false);
}

void ListView::setHintFont(const QFont& f)
{
    hint_ = true;
    font_ = f;
    report_->setFont(f);
    icons_->setFont(f);
    // A message row wraps at the list's edge, so it is read without scrolling.
    icons_->setWordWrap(true);
}

void ListView::addColumn(const QString& key, const QString& caption, int widthTwips)
{
    const int n = int(model_->columns_.size());
    // The new column always goes last, at index n, and gets its width in twips through
    // setColumnWidth.
    model_->beginInsertColumns({}, n, n);
    model_->columns_.push_back({key, caption, widthTwips});
    model_->endInsertColumns();
    setColumnWidth(n, widthTwips);
}

int ListView::columnIndex(const QString& key) const
{
    for (size_t i = 0; i < model_->columns_.size(); ++i)
        if (model_->columns_[i].key == key)
            return int(i);
    return -1;
}

void ListView::setColumnWidth(int column, int widthTwips)
{
    if (column < 0 || size_t(column) >= model_->columns_.size())
        return;
    model_->columns_[size_t(column)].widthTwips = widthTwips;
    const int px = toPixels(widthTwips);
    // A width that comes to 0 pixels or less hides the column, and columnWidth then gives back 0.
    report_->setColumnHidden(column, px <= 0);
    if (px > 0)
        report_->setColumnWidth(column, px);
}

int ListView::columnWidth(int column) const
{
    if (column < 0 || size_t(column) >= model_->columns_.size())
        return 0;
    if (report_->isColumnHidden(column))
        return 0;
    // A column still as wide as it was made gives back its twips: its pixels
    // converted back would be cut to the scale's multiples.
    const int pixels = report_->columnWidth(column);
    const int given = model_->columns_[size_t(column)].widthTwips;
    // For example, a column given 1000 twips whose pixel width hasn't changed returns 1000, not
    // the rounded value of toTwips.
    return pixels == toPixels(given) ? given : int(toTwips(pixels));
}

void ListView::removeExtraColumns(int keep)
{
    const int n = int(model_->columns_.size());
    // Keeping as many columns as exist, or more, removes nothing.
    if (n <= keep)
        return;
    model_->beginRemoveColumns({}, keep, n - 1);
    model_->columns_.resize(size_t(keep));
    model_->endRemoveColumns();
}

void ListView::removeColumn(const QString& key)
{
    const int i = columnIndex(key);
    if (i < 0)
        return;
    model_->beginRemoveColumns({}, i, i);
    // Later columns move down one index; for example, removing b from a, b, c leaves c at index 1.
    model_->columns_.erase(model_->columns_.begin() + i);
    model_->endRemoveColumns();
}

void ListView::setSmallIcons(const ImageList* list)
{
    // Keeps the large icon list and whether large icons are shown, so this can be called in any
    // view.
    model_->setIconLists(list, model_->largeIcons_, model_->largeIconsShown_);
    if (list)
        report_->setIconSize(list->size);
}

void ListView::setLargeIcons(const ImageList* list)
{
    model_->setIconLists(model_->smallIcons_, list, model_->largeIconsShown_);
    // Outside the icon view the icon view's icon size is left alone; setView sets it on switching
    // to view 0.
    if (list && view_ == 0)
        icons_->setIconSize(list->size);
}

void ListView::setFullRowSelect(bool on)
{
    report_->setAllColumnsShowFocus(on);
    // `on` changes only whether the focus frame spans all columns; the selection covers whole rows
    // either way.
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void ListView::setGridLines(bool on)
{
    // A style sheet for the items takes over their selected look too, so it
    // names the selection colours; without them a selected row loses its text.
    report_->setStyleSheet(
        on ? QStringLiteral(
                 "QTreeView::item { border-bottom: 1px solid palette(mid); border-right: 1px solid palette(mid); }"
                 "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }")
           : QString());
}

void ListView::setLabelEdit(bool automatic)
{
    // Set even when `automatic` is false, so startLabelEdit can open the editor from code while no
    // click or key does.
    model_->editable = true;
    const auto triggers = automatic ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                    : QAbstractItemView::NoEditTriggers;
    report_->setEditTriggers(triggers);
    icons_->setEditTriggers(triggers);
}

void ListView::startLabelEdit()
{
    const int r = currentRow();
    if (r < 0)
        return;
    model_->editable = true;
    QAbstractItemView* v = qobject_cast<QAbstractItemView*>(activeView());
    if (!v)
        return;
    // edit() opens the editor at once; the search below finds it among the viewport's children.
    v->edit(model_->index(r, 0));
    // The editor is a child of the viewport; the open one is the visible one.
    for (QLineEdit* e : v->viewport()->findChildren<QLineEdit*>())
        if (e->isVisibleTo(v)) {
            emit labelEditOpened(r, e);
            break;
        }
}

namespace {

// The order of two rows under a column sort.
struct RowLess {
    int column;
    Qt::SortOrder order;
    bool dirsFirstAlways;
    bool bySize;
    bool operator()(const ListRow& x, const ListRow& y) const
    {
        // For example, with dirsFirstAlways false and descending order, a file sorts before a
        // directory, so directories end up last.
        if (x.isDir != y.isDir)
            return dirsFirstAlways || order == Qt::AscendingOrder ? x.isDir : y.isDir;
        int c;
        // Sizes are compared as numbers, so the text shown in the size column plays no part.
        if (bySize)
            c = x.sizeBytes < y.sizeBytes ? -1 : x.sizeBytes > y.sizeBytes ? 1 : 0;
        else
            c = QString::compare(x.cells[size_t(column)], y.cells[size_t(column)], Qt::CaseInsensitive);
        // Equal rows give false in either order, so the stable sort keeps them in their current
        // order.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
};

} // namespace

bool ListView::sortsBySize(int column) const
{
    // The column is not range-checked here; both callers check it first.
    const QString& key = model_->columns_[size_t(column)].key;
    return key == QLatin1String("size") || key == QLatin1String("sizeb");
}

void ListView::sortByColumn(int column, Qt::SortOrder order, bool dirsFirstAlways)
{
    if (column < 0 || size_t(column) >= model_->columns_.size())
        return;
    // After the sort, entry i holds the old index of the row that belongs in place i.
    std::vector<int> newOrder(static_cast<size_t>(count()));
    for (size_t i = 0; i < newOrder.size(); ++i)
        newOrder[i] = int(i);
    const RowLess less{column, order, dirsFirstAlways, sortsBySize(column)};
    const std::vector<ListRow>& rows = model_->rows();
    std::stable_sort(newOrder.begin(), newOrder.end(),
                     [&](int a, int b) { return less(rows[size_t(a)], rows[size_t(b)]); });
    // The selection and the current row follow their rows.
    model_->reorder(newOrder);
}

bool ListView::standsSortedBy(int column, Qt::SortOrder order, bool dirsFirstAlways) const
{
    // sortByColumn leaves the rows alone for such a column, so they count as already standing
    // sorted.
    if (column < 0 || size_t(column) >= model_->columns_.size())
        return true;
    // A stable sort keeps the rows where they are exactly when no row belongs before the one above it.
    const RowLess less{column, order, dirsFirstAlways, sortsBySize(column)};
    const std::vector<ListRow>& rows = model_->rows();
    // Lists of zero or one rows skip the loop and count as sorted.
    for (size_t i = 1; i < rows.size(); ++i)
        if (less(rows[i], rows[i - 1]))
            return false;
    return true;
}

} // namespace platform
