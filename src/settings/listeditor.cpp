/*
 * A row list with Add, Edit and Delete buttons, plus optional up and down arrows, in one widget.
 * Add, Edit and Delete only emit signals, and the owner makes the change through setRow, appendRow
 * or removeRow. Moving a row is done here. A row is a QStringList with one cell per column: extra
 * cells are cut off, and missing cells become empty.
 */
#include "settings/listeditor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The focus shows on the current row; a list without one, as an empty list
// is, shows it where its first row would be, so Tab to it is seen.
class RowList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // With focus and no current index, a focus frame one text line plus 4 pixels tall is drawn at
    // the top of the viewport, over the base colour.
    void paintEvent(QPaintEvent* e) override
    {
        QTreeWidget::paintEvent(e);
        if (!hasFocus() || currentIndex().isValid())
            return;
        QPainter p(viewport());
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = QRect(0, 0, viewport()->width(), fontMetrics().height() + 4);
        focus.backgroundColor = palette().color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
    // The viewport is repainted so the drawn frame appears at once on focus; focusOutEvent does
    // the same so it goes away.
    void focusInEvent(QFocusEvent* e) override
    {
        QTreeWidget::focusInEvent(e);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QTreeWidget::focusOutEvent(e);
        viewport()->update();
    }
};

} // namespace

ListEditor::ListEditor(const QStringList& headers, const Names& names, QWidget* parent)
    : QWidget(parent), list_(new RowList(this)), add_(new QPushButton(QStringLiteral("Add"), this)),
      edit_(new QPushButton(QStringLiteral("Edit"), this)), remove_(new QPushButton(QStringLiteral("Delete"), this)),
      columns_(int(headers.size()))
{
    list_->setObjectName(names.list);
    add_->setObjectName(names.add);
    edit_->setObjectName(names.edit);
    remove_->setObjectName(names.remove);
    list_->setColumnCount(columns_);
    list_->setHeaderLabels(headers);
    // A single-column list has no header, as with the exception words.
    list_->setHeaderHidden(columns_ == 1);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setItemsExpandable(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAllColumnsShowFocus(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With several columns, the owner's section widths are kept instead of the last one filling
    // the remaining width.
    if (columns_ > 1)
        list_->header()->setStretchLastSection(false);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {add_, edit_, remove_})
        buttons->addWidget(b);
    buttons->addStretch();
    // The arrows are built only when an up name is given. A down name alone builds nothing.
    if (!names.up.isEmpty()) {
        const auto picture = [this](const QString& name, QStyle::StandardPixmap icon, const QString& tip) {
            auto* b = new QToolButton(this);
            b->setObjectName(name);
            b->setIcon(style()->standardIcon(icon));
            b->setToolTip(tip);
            return b;
        };
        up_ = picture(names.up, QStyle::SP_ArrowUp, QStringLiteral("Move up"));
        down_ = picture(names.down, QStyle::SP_ArrowDown, QStringLiteral("Move down"));
        buttons->addWidget(up_);
        buttons->addWidget(down_);
        connect(up_, &QToolButton::clicked, this, [this] { moveSelected(-1); });
        connect(down_, &QToolButton::clicked, this, [this] { moveSelected(1); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    connect(add_, &QPushButton::clicked, this, &ListEditor::addClicked);
    connect(edit_, &QPushButton::clicked, this, &ListEditor::editClicked);
    connect(remove_, &QPushButton::clicked, this, &ListEditor::deleteClicked);
    // A double click emits editClicked, so the owner treats it like the Edit button.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &ListEditor::editClicked);
}

int ListEditor::count() const
{
    return list_->topLevelItemCount();
}

// An index out of range gives an empty list, because the loop stops when there is no item.
QStringList ListEditor::row(int r) const
{
    QStringList cells;
    const QTreeWidgetItem* item = list_->topLevelItem(r);
    for (int c = 0; item && c < columns_; ++c)
        cells << item->text(c);
    return cells;
}

std::vector<QStringList> ListEditor::rows() const
{
    std::vector<QStringList> all;
    all.reserve(size_t(count()));
    for (int r = 0; r < count(); ++r)
        all.push_back(row(r));
    return all;
}

void ListEditor::setRows(const std::vector<QStringList>& rows)
{
    list_->clear();
    QList<QTreeWidgetItem*> items;
    for (const QStringList& cells : rows)
        items << new QTreeWidgetItem(cells.mid(0, columns_));
    list_->addTopLevelItems(items);
}

void ListEditor::appendRow(const QStringList& cells)
{
    list_->addTopLevelItem(new QTreeWidgetItem(cells.mid(0, columns_)));
}

// Missing cells are cleared rather than left as they were. An index out of range does nothing.
void ListEditor::setRow(int r, const QStringList& cells)
{
    if (QTreeWidgetItem* item = list_->topLevelItem(r))
        for (int c = 0; c < columns_; ++c)
            item->setText(c, c < cells.size() ? cells[c] : QString());
}

void ListEditor::removeRow(int r)
{
    // takeTopLevelItem returns null for a bad index, and deleting null does nothing.
    delete list_->takeTopLevelItem(r);
}

// Returns the first selected row; with single selection there is at most one. Returns -1 when none
// is selected.
int ListEditor::selectedRow() const
{
    for (int r = 0; r < count(); ++r)
        if (list_->topLevelItem(r)->isSelected())
            return r;
    return -1;
}

void ListEditor::selectRow(int r)
{
    if (QTreeWidgetItem* item = list_->topLevelItem(r)) {
        list_->setCurrentItem(item);
        item->setSelected(true);
    }
}

// Swaps the two rows' texts rather than the items, then selects the moved row. With A, B, C and B
// selected, step -1 gives B, A, C with row 0 selected. At either end nothing moves, but focus
// still returns to the list.
void ListEditor::moveSelected(int step)
{
    const int r = selectedRow();
    if (r < 0)
        return;
    const int other = r + step;
    if (other >= 0 && other < count()) {
        const QStringList moved = row(r);
        setRow(r, row(other));
        setRow(other, moved);
        selectRow(other);
    }
    list_->setFocus();
}
