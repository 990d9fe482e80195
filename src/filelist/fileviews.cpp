/*
 * Rebuilds the Directory mode's views after its path lists change: tree view, list view,
 * status-bar counts, window state and selection count. updateFileViews drives the whole order of
 * steps. TreeBuilder creates each node detached and links a child to its parent through a key of
 * "NODE" plus the path relative to the working directory. It hands the top level to the tree in
 * one call at the end, so a cancel only has to delete nodes the tree never owned. The tree build
 * is skipped while the treeview is off or thumbnails are shown.
 */
#include "filelist/fileviews.h"
#include "filelist/iconlists.h"
#include "filelist/listrows.h"
#include "filelist/selectioncount.h"
#include "platform/system/datetext.h"
#include "platform/widgets/windowbusy.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTreeWidgetItemIterator>

namespace {

const QString kMain = QStringLiteral("main");

void yieldToEvents()
{
    QCoreApplication::processEvents();
}

// Builds the nodes detached from the tree and hands them over in one go.
class TreeBuilder {
public:
    TreeBuilder(FileListHost& h, const ListTicks& ticks, qint64 rowsTotal)
        : h_(h), s_(*h.files), t_(ticks), rowsTotal_(rowsTotal)
    {
    }
    bool run();

private:
    bool addNodes(const QStringList& paths, qint16 isDir);
    QIcon icon(int index);
    void cancel();

    FileListHost& h_;
    FileListState& s_;
    const ListTicks& t_;
    qint64 rowsTotal_;
    qsizetype cut_ = 0;
    QList<QTreeWidgetItem*> top_;
    QHash<QString, QTreeWidgetItem*> byKey_;
    std::vector<QIcon> icons_;
    qint64 nodesDone_ = 0;
    int shownPercent_ = -1;
    bool lines_ = false;
};

// Caches one QIcon per small-list index, built on first use and growing the vector to fit; an
// index below 1 gets an empty icon.
QIcon TreeBuilder::icon(int index)
{
    if (index < 1)
        return {};
    if (size_t(index) >= icons_.size())
        icons_.resize(size_t(index) + 1);
    QIcon& i = icons_[size_t(index)];
    if (i.isNull())
        i = QIcon(s_.imagelistSysIcons.image(index));
    return i;
}

QTreeWidgetItem* makeNode(const QString& key, const QString& text, int image, const QIcon& icon)
{
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, kNodeKeyRole, key);
    node->setData(0, kNodeImageRole, image);
    node->setIcon(0, icon);
    return node;
}

bool TreeBuilder::addNodes(const QStringList& paths, qint16 isDir)
{
    for (const QString& p : paths) {
        const QString rel = p.mid(cut_);
        // getSysIcon also sets the large index in the shared state, which the tree ignores; only
        // the small index is stored on the node.
        const qint16 small = getSysIcon(h_, p, isDir);
        const qsizetype j = rel.lastIndexOf(QLatin1Char('/'));
        const QString key = QStringLiteral("NODE") + rel;
        QTreeWidgetItem* node = makeNode(key, rel.mid(j + 1), small, icon(small));
        // A node finds its parent only if that directory was added earlier; otherwise it goes to
        // the top level. For the path "/tmp/", cut_ is 5, so "/tmp/a/b.txt" gives rel "a/b.txt", j
        // 1, key "NODEa/b.txt" and parent key "NODEa".
        QTreeWidgetItem* parent = j >= 0 ? byKey_.value(QStringLiteral("NODE") + rel.left(j)) : nullptr;
        if (parent) {
            parent->addChild(node);
            // Records that some node has a child, so the root decoration is switched on only then.
            lines_ = true;
        } else {
            top_.push_back(node); // also an entry whose directory is not listed
        }
        // Only directories are registered, so only they can become parents.
        if (isDir == -1)
            byKey_.insert(key, node);
        ++nodesDone_;
        if (rowsTotal_ > 0) {
            // For example, 3 of 8 rows gives 37.5, which rounds half-even to 38; the status text
            // is rewritten only when the percent changes.
            const int percent = int(platform::roundHalfEven(double(nodesDone_) / double(rowsTotal_) * 100.0));
            if (percent != shownPercent_) {
                shownPercent_ = percent;
                h_.statusBar->setPanelText(kMain, QStringLiteral("Building Treeview... %1%").arg(percent));
            }
        }
        // Escape is checked after every node, and a press cancels the whole build.
        if (h_.ui->pollEscape()) {
            cancel();
            return false;
        }
    }
    return true;
}

void TreeBuilder::cancel()
{
    // Deleting the top-level nodes also deletes their children, since none of them is in the tree
    // yet.
    qDeleteAll(top_);
    top_.clear();
    h_.statusBar->setPanelText(QStringLiteral("selected"), QStringLiteral("User Cancelled!"));
    // This empties the lists and the tree and ends the list work, which restores the window and
    // the pointer.
    dropDirectoryListing(h_);
}

bool TreeBuilder::run()
{
    QTreeWidget* tree = h_.treeView;
    const FileListOptions& o = *h_.options;
    h_.statusBar->setPanelText(kMain, QStringLiteral("Building Tree Structure..."));
    yieldToEvents();
    tree->clear();
    yieldToEvents();
    tree->setRootIsDecorated(false);
    const QString& p = t_.path;
    // Relative paths start after the separator, also when the path box lacks it.
    cut_ = p.endsWith(QLatin1Char('/')) ? p.size() : p.size() + 1;
    const bool dirsShown = t_.dirs == 1 || o.alwaysShowDirs == 1;
    // The "[..]" node with key "ROOT" leads the top level unless the path is the filesystem root.
    if (!QDir(p).isRoot() && dirsShown)
        top_.push_back(makeNode(QStringLiteral("ROOT"), QStringLiteral("[..]"), defaultIcon::GhostDir,
                                icon(defaultIcon::GhostDir)));
    // Directories go in before files, so a file's directory node already exists when the file
    // looks for it.
    if ((t_.sub == 1 || dirsShown) && !addNodes(s_.lstDirs[0], -1))
        return false;
    if (t_.files == 1 && !addNodes(s_.lstFiles[0], 0))
        return false;
    tree->addTopLevelItems(top_);
    // The tree now owns the nodes; clearing top_ stops a later cancel from deleting them.
    top_.clear();
    tree->setRootIsDecorated(lines_);
    return true;
}

// Only the top level is kept in alphabetical order; children stay in list order.
void sortTopLevel(QTreeWidget* tree)
{
    // takeChildren detaches every top-level node with its subtree; stable_sort keeps the list
    // order among names equal without case.
    QList<QTreeWidgetItem*> items = tree->invisibleRootItem()->takeChildren();
    std::stable_sort(items.begin(), items.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return QString::compare(a->text(0), b->text(0), Qt::CaseInsensitive) < 0;
    });
    tree->addTopLevelItems(items);
}

QString countsText(const FileListState& s, const ListTicks& t)
{
    // The counts follow the Files and Directories boxes, not the rows actually built.
    const qsizetype files = t.files != 0 ? s.lstFiles[0].size() : 0;
    const qsizetype dirs = t.dirs != 0 ? s.lstDirs[0].size() : 0;
    return QStringLiteral("%1 Files, %2 Directories").arg(files).arg(dirs);
}

} // namespace

void updateFileViews(FileListHost& host)
{
    FileListState& s = *host.files;
    const FileListOptions& o = *host.options;
    const ListTicks t = host.readTicks();
    const bool dirsShown = t.dirs == 1 || o.alwaysShowDirs == 1;
    // This is the denominator of the build's progress percent.
    const qint64 rowsTotal = (dirsShown ? s.lstDirs[0].size() : 0) + (t.files == 1 ? s.lstFiles[0].size() : 0);
    if (t.path.isEmpty())
        return;
    // With both lists empty the status shows zero counts, and the tree and list are left as they
    // are.
    if (s.lstDirs[0].isEmpty() && s.lstFiles[0].isEmpty()) {
        host.statusBar->setPanelText(kMain, QStringLiteral("0 Files, 0 Directories"));
        return;
    }
    if (*host.mainWindowReady == 0)
        return;
    host.ui->clearEscape(); // only a press during the build cancels it
    host.preview->previewToken = -1;
    host.ui->setMousePointer(11);
    // While a run's window is up (executeBusy set), the main window is neither disabled nor
    // enabled here.
    const bool busy = *host.executeBusy != 0;
    if (!busy && host.window)
        platform::disableWindow(host.window);
    // A cancelled build returns at once: cancel has already dropped the listing and ended the
    // work.
    if (o.enableTreeview != 0 && t.thumbnails != 1 && !TreeBuilder(host, t, rowsTotal).run())
        return;
    updateListview(host);
    yieldToEvents();
    host.statusBar->setPanelText(kMain, countsText(s, t));
    yieldToEvents();
    const bool subAndFiles = t.sub == 1 && t.files == 1;
    const bool dirsAndFiles = t.dirs == 1 && t.files == 1;
    // The top level is sorted by name only when directories are not forced into view and the files
    // are not mixed with directories or subfolders.
    if (o.alwaysShowDirs == 0 && !subAndFiles && !dirsAndFiles)
        sortTopLevel(host.treeView);
    if (!busy) {
        if (host.window)
            platform::enableWindow(host.window);
        if (host.updateExecuteButton)
            host.updateExecuteButton();
    }
    host.ui->setMousePointer(0);
    updateSelectionCount(host, 0);
}

QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& key)
{
    // A depth-first walk over every node that returns the first whose key matches, or nullptr when
    // none does.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, kNodeKeyRole).toString() == key)
            return *it;
    return nullptr;
}
