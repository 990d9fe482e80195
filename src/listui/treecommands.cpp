/*
 * The tree view's commands: opening a node by double-click or Enter, going to the parent by
 * Backspace, and a right-click menu that adds a node or a directory's contents to the free
 * selection or copies its name. A node's path is its chain of texts joined by "/", put after the
 * path of the last read (readTicks().path). Opening and parent requests go through Navigation's
 * go-to routine, which asks for the read. The time of the last expand or collapse is kept so that
 * a double-click on the root node that toggled a node does not also leave the directory. Adding
 * only emits signals; the receiver does the adding.
 */
#include "listui/treecommands.h"

#include "filelist/fileviews.h"
#include "listui/navigation.h"
#include "platform/system/failure.h"
#include "platform/system/fileops.h"

#include <algorithm>
#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The key a node carries under kNodeKeyRole marks the root node, which stands for the parent
// directory rather than an entry.
const QString kRootKey = QStringLiteral("ROOT");

bool isRootNode(const QTreeWidgetItem* node)
{
    return node->data(0, kNodeKeyRole).toString() == kRootKey;
}

// Every node below `parent`, parents before their children.
void collectNodes(QTreeWidgetItem* parent, QList<QTreeWidgetItem*>& out)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        out.push_back(parent->child(i));
        collectNodes(parent->child(i), out);
    }
}

} // namespace

// Walks up the ancestors, putting each one's text and a "/" in front, so a node "b" under "a"
// gives "a/b"; a top-level node gives just its own text. There is no leading "/", so callers put
// the read path in front.
QString nodeFullPath(const QTreeWidgetItem* node)
{
    QString path = node->text(0);
    for (const QTreeWidgetItem* n = node->parent(); n; n = n->parent())
        path = n->text(0) + QLatin1Char('/') + path;
    return path;
}

TreeCommands::TreeCommands(const FileListHost& host, Navigation& navigation, QObject* parent)
    : QObject(parent), host_(host), nav_(navigation)
{
    mnuPopupTreeview = new QMenu(QStringLiteral("popupTreeview"), host_.treeView);
    mnuPopupTreeview->setObjectName(QStringLiteral("mnuPopupTreeview"));
    const auto item = [this](const QString& name, const QString& caption) {
        QAction* a = mnuPopupTreeview->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    mnuTreeviewAdd = item(QStringLiteral("mnuTreeviewAdd"), QStringLiteral("Add to Free Select"));
    mnuTreeviewAddRecursive =
        item(QStringLiteral("mnuTreeviewAddRecursive"), QStringLiteral("Add Directory Contents to Free Select"));
    mnuPopupTreeview->addSeparator()->setObjectName(QStringLiteral("mnuSep2"));
    mnuTreeviewCopy = item(QStringLiteral("mnuTreeviewCopy"), QStringLiteral("Copy Filename"));
    connect(mnuTreeviewAdd, &QAction::triggered, this, &TreeCommands::mnuTreeviewAdd_Click);
    connect(mnuTreeviewAddRecursive, &QAction::triggered, this, &TreeCommands::mnuTreeviewAddRecursive_Click);
    connect(mnuTreeviewCopy, &QAction::triggered, this, &TreeCommands::mnuTreeviewCopy_Click);

    QTreeWidget* tree = host_.treeView;
    // Opening a node is this group's; the tree does not also toggle it.
    tree->setExpandsOnDoubleClick(false);
    // Expanding and collapsing both record the toggle time.
    connect(tree, &QTreeWidget::itemExpanded, this, &TreeCommands::TreeView_Toggle);
    connect(tree, &QTreeWidget::itemCollapsed, this, &TreeCommands::TreeView_Toggle);
    tree->installEventFilter(this);
    // Double-clicks and mouse releases arrive at the viewport, key releases at the tree itself, so
    // both are watched.
    tree->viewport()->installEventFilter(this);
}

QList<QAction*> TreeCommands::actions() const
{
    return {mnuTreeviewAdd, mnuTreeviewAddRecursive, mnuTreeviewCopy};
}

bool TreeCommands::eventFilter(QObject* watched, QEvent* e)
{
    QTreeWidget* tree = host_.treeView;
    if (watched == tree->viewport()) {
        // The left double-click is consumed so the tree's own double-click handling does not also
        // run.
        if (e->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            TreeView_DblClick();
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(e);
            TreeView_MouseUp(m->button(), m->globalPosition().toPoint());
        }
        return false;
    }
    if (watched == tree && e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Auto-repeated releases are skipped, so a held Enter or Backspace acts only on the real
        // release.
        if (!k->isAutoRepeat())
            return TreeView_KeyUp(k->key());
    }
    return false;
}

QString TreeCommands::selectedPath() const
{
    const QTreeWidgetItem* node = host_.treeView->currentItem();
    return node ? host_.readTicks().path + nodeFullPath(node) : QString();
}

void TreeCommands::TreeView_Toggle()
{
    // A toggle while the tree is empty does not count.
    if (host_.treeView->topLevelItemCount() > 0)
        lastTreeToggleTime = host_.ui->now();
}

void TreeCommands::TreeView_DblClick()
{
    QTreeWidget* tree = host_.treeView;
    if (tree->topLevelItemCount() == 0)
        return;
    stopPreview(*host_.preview);
    const QString oldDir = host_.readTicks().path;
    // With the old directory as the previous path, the go-to routine skips the read only when the
    // new text equals it.
    host_.files->previousPath = oldDir;
    const QTreeWidgetItem* node = tree->currentItem();
    if (!node)
        return;
    QString newDir = oldDir + nodeFullPath(node);
    try {
        if (!isRootNode(node)) {
            // A link is an entry of its own: it is never opened as a directory.
            if ((platform::getAttributes(newDir) & platform::attr::Directory) == 0)
                return;
        } else {
            // The double-click that toggled a node must not also leave the directory.
            if (lastTreeToggleTime && lastTreeToggleTime->msecsTo(host_.ui->now()) < 1000)
                return;
            // The root node goes to the parent of the read path, so "/home/u/" becomes "/home/".
            newDir = parentPath(oldDir);
        }
    } catch (const platform::Failure& f) {
        host_.logs->logError(f.errorText() + QStringLiteral("TreeView_DblClick: NEWDIR=") + newDir +
                             QStringLiteral(" OLDDIR=") + oldDir);
        return;
    }
    nav_.goTo(newDir);
    // After the read, the first top-level node becomes current so Enter and the menu have a node
    // to act on.
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}

bool TreeCommands::TreeView_KeyUp(int key)
{
    if (host_.treeView->topLevelItemCount() == 0)
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        TreeView_DblClick();
        return true;
    }
    if (key == Qt::Key_Backspace) {
        // The flag tells cmdParentDir_Click to leave the focus in the tree; that method resets it.
        nav_.parentDirByKey = -1;
        nav_.cmdParentDir_Click();
        return true;
    }
    return false;
}

void TreeCommands::TreeView_MouseUp(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::RightButton || host_.treeView->topLevelItemCount() == 0)
        return;
    const QTreeWidgetItem* node = host_.treeView->currentItem();
    bool contents = false;
    if (node && !isRootNode(node)) {
        // The recursive add is enabled only for a non-root node whose path exists and is a
        // directory; an empty result counts as no directory.
        const auto info = platform::entryInfo(selectedPath());
        contents = info && info->isDir;
    }
    mnuTreeviewAddRecursive->setEnabled(contents);
    mnuTreeviewAdd->setEnabled(true);
    mnuTreeviewCopy->setEnabled(true);
    mnuPopupTreeview->setDefaultAction(nullptr);
    mnuPopupTreeview->popup(globalPos);
}

void TreeCommands::mnuTreeviewAdd_Click()
{
    const QTreeWidgetItem* node = host_.treeView->currentItem();
    // "[..]" stands for the parent directory, not for an entry of that name.
    if (!node || isRootNode(node))
        return;
    emit addToFreeSelect(selectedPath());
}

void TreeCommands::mnuTreeviewAddRecursive_Click()
{
    QTreeWidget* tree = host_.treeView;
    const QTreeWidgetItem* selected = tree->currentItem();
    if (!selected || isRootNode(selected))
        return;
    const QString base = host_.readTicks().path;
    const QString prefix = nodeFullPath(selected) + QLatin1Char('/');

    // The nodes below the selected one, in the order the tree was built from
    // the path lists: directories, then files.
    QHash<QString, int> buildOrder;
    const FileListState& s = *host_.files;
    // The length to strip from each listed path to get its part below the base: for a base of
    // "/a/", cut is 3 and "/a/b/c" gives the key "NODEb/c"; a base of "/a" without "/" also gives
    // 3, skipping the separator.
    const qsizetype cut = base.endsWith(QLatin1Char('/')) ? base.size() : base.size() + 1;
    int n = 0;
    // Only the first entry of each list is read, and directories are numbered before files.
    for (const QStringList* list : {&s.lstDirs[0], &s.lstFiles[0]})
        for (const QString& path : *list)
            buildOrder.insert(QStringLiteral("NODE") + path.mid(cut), n++);
    QList<QTreeWidgetItem*> nodes;
    collectNodes(tree->invisibleRootItem(), nodes);
    // Nodes missing from the lists get -1 and sort first; the stable sort keeps their
    // parent-before-child order.
    std::stable_sort(nodes.begin(), nodes.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return buildOrder.value(a->data(0, kNodeKeyRole).toString(), -1) <
               buildOrder.value(b->data(0, kNodeKeyRole).toString(), -1);
    });
    QStringList candidates;
    for (const QTreeWidgetItem* node : nodes) {
        const QString full = nodeFullPath(node);
        // The trailing "/" in the prefix leaves out the selected node itself and a sibling such as
        // "ab" when "a" is selected.
        if (!isRootNode(node) && full.startsWith(prefix))
            candidates.push_back(base + full);
    }

    emit addContentsToFreeSelect(candidates);
}

void TreeCommands::mnuTreeviewCopy_Click()
{
    // Only the node's own text is copied, not its full path.
    if (const QTreeWidgetItem* node = host_.treeView->currentItem())
        QGuiApplication::clipboard()->setText(node->text(0));
}
