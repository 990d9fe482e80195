/*
 * Builds the file pane's controls at design places given in twips and keeps them placed as the
 * window resizes. The constructor creates the controls, gives each its design place through
 * place(), hides the Free Select set and runs arrange() once; layoutFor() later fits the pane to
 * its parent and stores a new FrameLayout before arranging again. arrange() places the strip's
 * panel, then lets arrangeCheckBoxes() report how far wrapped check boxes push the path row and
 * the lists down. The two mode functions only show, hide, enable and raise controls: the Directory
 * and Free Select buttons and lists share places, so the mode decides which of each pair is seen.
 */
#include "mainwindow/filepane.h"
#include "filelist/filelists.h"
#include "mainwindow/framelayout.h"
#include "mainwindow/widgetbuild.h"

#include <algorithm>

#include <QStyle>

namespace {

using platform::twipsPerPixel;
using widgetbuild::named;
using widgetbuild::pictureButton;

} // namespace

// Places are the window's design places in twips, taken relative to the pane.
void FilePane::place(QWidget* w, int left, int top, int width, int height)
{
    // Design places are given in the window's coordinates, so the pane's own corner is taken off
    // first: cmdRefresh's design left 4680 becomes 120 twips inside the pane, which is 8 pixels at
    // 15 twips per pixel.
    w->setGeometry(platform::pixelRect(left - kLeft, top - kTop, width, height));
}

FilePane::FilePane(FileListState& files, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("filePane"));
    // Large enough for the design places until the first resize of the window.
    resize(6300 / twipsPerPixel(), 6000 / twipsPerPixel());
    fileBody = named(new QFrame(this), QStringLiteral("fileBody"));
    fileBody->setFrameShape(QFrame::StyledPanel);
    // The key "listview" is what applyTreeOption reads back to tell that the Directory tab is
    // selected.
    TabStripFilemode = named(new platform::TabStrip(this, 2), QStringLiteral("TabStripFilemode"));
    TabStripFilemode->addKeyedTab(QStringLiteral("listview"), QStringLiteral("Directory"));
    TabStripFilemode->addKeyedTab(QStringLiteral("dragdrop"), QStringLiteral("Free Select"));

    cmdRefresh = pictureButton(this, QStringLiteral("cmdRefresh"), QStyle::SP_BrowserReload,
                               QStringLiteral("Refresh Directory (F12)"));
    cmdParentDir = pictureButton(this, QStringLiteral("cmdParentDir"), QStyle::SP_FileDialogToParent,
                                 QStringLiteral("Parent Directory"));
    cmdShowDirReq = pictureButton(this, QStringLiteral("cmdShowDirReq"), QStyle::SP_DirOpenIcon,
                                  QStringLiteral("Change Directory"));
    // The three Free Select buttons take the same places as the three Directory buttons; only one
    // set is shown at a time.
    cmdDragDropAdd = pictureButton(this, QStringLiteral("cmdDragDropAdd"), QStyle::SP_FileDialogNewFolder,
                                   QStringLiteral("Add Files"));
    cmdDragDropDel = pictureButton(this, QStringLiteral("cmdDragDropDel"), QStyle::SP_DialogDiscardButton,
                                   QStringLiteral("Remove Selected"));
    cmdDragDropClear = pictureButton(this, QStringLiteral("cmdDragDropClear"), QStyle::SP_DialogResetButton,
                                     QStringLiteral("Remove All"));
    txtPath = named(new QComboBox(this), QStringLiteral("txtPath"));
    txtPath->setEditable(true);
    // Typed paths are not added to the list of folders.
    txtPath->setInsertPolicy(QComboBox::NoInsert);
    // A folder passed over by the wheel is never read.
    platform::wheelOnlyWithFocus(txtPath);
    txtPattern = named(new platform::TextBox(this), QStringLiteral("txtPattern"));
    txtPattern->setText(QStringLiteral("*.*"));

    lwDirectory = named(new platform::ListView(this), QStringLiteral("lwDirectory"));
    lwDragDrop = named(new platform::ListView(this), QStringLiteral("lwDragDrop"));
    for (platform::ListView* lw : {lwDirectory, lwDragDrop}) {
        lw->addColumn(QStringLiteral("filename"), QStringLiteral("Name"), 3030);
        lw->addColumn(QStringLiteral("preview"), QStringLiteral("Preview"), 3020);
        lw->addColumn(QStringLiteral("path"), QStringLiteral("Path"), 3030);
    }
    lwDirectory->setSmallIcons(&files.imagelistSysIcons);
    lwDirectory->setLargeIcons(&files.imagelistSysIconsLarge);
    lwDragDrop->setSmallIcons(&files.imagelistSysIconsFreeSelect);
    lwDragDrop->setLargeIcons(&files.imagelistSysIconsFreeSelectLarge);
    TreeView = named(new QTreeWidget(this), QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setSortingEnabled(false);
    // The tree starts hidden; showDirectoryMode shows it in place of lwDirectory when "View as
    // Tree" is ticked.
    TreeView->hide();

    using platform::CheckBox;
    chkThumbnails = named(new CheckBox(QStringLiteral("Thumbnails"), this), QStringLiteral("chkThumbnails"));
    chkThumbnailsFreeSelect =
        named(new CheckBox(QStringLiteral("Thumbnails"), this), QStringLiteral("chkThumbnailsFreeSelect"));
    chkPreview = named(new CheckBox(QStringLiteral("Instant Preview"), this), QStringLiteral("chkPreview"));
    chkShowTreeview = named(new CheckBox(QStringLiteral("View as Tree"), this), QStringLiteral("chkShowTreeview"));
    chkPreview->setValue(1);
    // The Free Select copy of the thumbnails box starts hidden; arrangeCheckBoxes gives it
    // chkThumbnails' place.
    chkThumbnailsFreeSelect->hide();

    place(TabStripFilemode, 4560, 120, 2100, 345);
    // Both captions whole with this desktop's font.
    TabStripFilemode->resize(std::max(TabStripFilemode->width(), TabStripFilemode->minimumSizeHint().width() + 2),
                             TabStripFilemode->height());
    // The panel begins under the tab strip's design height of 345 twips and loses that height from
    // the strip's 5895; arrange() later moves it under the strip's actual height.
    place(fileBody, 4560, 120 + 345, 4695, 5895 - 345);
    place(cmdRefresh, 4680, 492, 330, 315);
    place(cmdDragDropAdd, 4680, 492, 330, 315);
    place(cmdParentDir, 5040, 492, 330, 315);
    place(cmdDragDropDel, 5040, 492, 330, 315);
    place(cmdShowDirReq, 5400, 492, 330, 315);
    place(cmdDragDropClear, 5400, 492, 330, 315);
    place(txtPath, 5805, 495, 3015, 315);
    place(txtPattern, 8880, 495, 525, 315);
    place(lwDirectory, 4632, 852, 4296, 4932);
    // lwDragDrop's design top differs slightly from lwDirectory's; arrange() keeps each list's x
    // and design top but takes width and height from the layout.
    place(lwDragDrop, 4632, 840, 4212, 4932);
    place(TreeView, 4632, 852, 4380, 4908);
    place(chkThumbnails, 6600, 135, 1215, 255);
    place(chkThumbnailsFreeSelect, 6600, 135, 1215, 255);
    place(chkPreview, 7860, 135, 1530, 255);
    place(chkShowTreeview, 9420, 135, 1335, 255);
    // The Free Select controls start hidden, so the Directory controls are the ones seen at first.
    for (QWidget* w : {static_cast<QWidget*>(cmdDragDropAdd), static_cast<QWidget*>(cmdDragDropDel),
                       static_cast<QWidget*>(cmdDragDropClear), static_cast<QWidget*>(lwDragDrop)})
        w->hide();
    // The strip at its design size (4695 x 5895) until the first resize of the window.
    layout_ = frameLayout(kLeft + 4695 + 180, kTop + 5895 + 830);
    // arrange() reads the tab strip's final size and the places set above, so it runs last.
    arrange();
}

void FilePane::layoutFor(const FrameLayout& l)
{
    // The pane needs a parent: it fills the parent from its design corner to the parent's right
    // and bottom edges, with width and height held at 0 when the parent is smaller than the
    // corner.
    auto* area = parentWidget();
    const int tpp = twipsPerPixel();
    setGeometry(kLeft / tpp, kTop / tpp, std::max(area->width() - kLeft / tpp, 0),
                std::max(area->height() - kTop / tpp, 0));
    layout_ = l;
    arrange();
}

void FilePane::setTreeBoxEnabled(bool enabled)
{
    // No change means no arrange(): the check box places and the drop stay as they are.
    if (enabled == treeBoxEnabled_)
        return;
    treeBoxEnabled_ = enabled;
    arrange();
}

void FilePane::applyTreeOption(bool enabled)
{
    setTreeBoxEnabled(enabled);
    // Disabling unticks the box, so showDirectoryMode picks the list rather than the tree;
    // enabling shows the box only while the Directory tab is selected, since Free Select hides it.
    if (!enabled) {
        chkShowTreeview->setValue(0);
        chkShowTreeview->hide();
    } else if (TabStripFilemode->selectedKey() == QLatin1String("listview")) {
        chkShowTreeview->show();
    }
}

void FilePane::setListLook(bool fullRowSelect, bool gridLines)
{
    for (platform::ListView* lw : {lwDirectory, lwDragDrop}) {
        lw->setFullRowSelect(fullRowSelect);
        lw->setGridLines(gridLines);
    }
}

void FilePane::arrange()
{
    // px rounds layout sizes to whole pixels; designY truncates a design top taken from the pane's
    // corner, as rowsTop in arrangeCheckBoxes does, so with 15 twips per pixel designY(492) is 372
    // / 15 = 24.
    const auto px = [](int twips) { return qRound(twips / double(twipsPerPixel())); };
    const auto designY = [](int twips) { return (twips - kTop) / twipsPerPixel(); };
    // The tab buttons sit on top of the strip's panel, which holds the lists.
    const int tabsHeight = TabStripFilemode->height();
    const QRect strip = layout_.tabStripFilemode;
    // The panel's top moves down by the tab strip's real height; its height loses the same amount
    // and never goes below 0.
    fileBody->setGeometry(px(strip.left() - kLeft), px(strip.top() - kTop) + tabsHeight, px(strip.width()),
                          std::max(px(strip.height()) - tabsHeight, 0));
    // Boxes that found no room beside the tabs push the path row and the lists down.
    const int drop = arrangeCheckBoxes(px(strip.left() + strip.width() - kLeft));
    // Buttons keep their x from the constructor, and their y is set from the design top plus the
    // drop each time, so repeated arranges never add the drop twice.
    for (QWidget* button : {cmdRefresh, cmdDragDropAdd, cmdParentDir, cmdDragDropDel, cmdShowDirReq, cmdDragDropClear})
        button->move(button->x(), designY(492) + drop);
    // The path box takes the layout's width and the pattern box the layout's left; both sit drop
    // pixels below their design top.
    txtPath->setGeometry(txtPath->x(), designY(495) + drop, px(layout_.txtPathWidth), txtPath->height());
    txtPattern->move(px(layout_.txtPatternLeft - kLeft), designY(495) + drop);
    const std::pair<QWidget*, int> lists[] = {{lwDragDrop, 840}, {TreeView, 852}, {lwDirectory, 852}};
    // Each list keeps its x but takes the layout's width, and its height shrinks by the drop so
    // its bottom stays put: a layout height of 4932 twips with a drop of 22 pixels at 15 twips per
    // pixel gives 329 - 22 = 307 pixels.
    for (const auto& [list, top] : lists)
        list->setGeometry(list->x(), designY(top) + drop, px(layout_.lists.width()),
                          std::max(px(layout_.lists.height()) - drop, 0));
}

// The boxes keep their design places beside the tabs unless this desktop's font
// makes a caption wider than the design allowed. When the strip is too narrow
// for them there, the rest wrap into rows of their own at the top of the
// strip's panel, so each stays whole and inside the window.
int FilePane::arrangeCheckBoxes(int right)
{
    // The gap is in pixels, between boxes and after the tab strip; rowLeft and rowsTop truncate
    // like designY in arrange().
    constexpr int gap = 8;
    const int rowLeft = (4680 - kLeft) / twipsPerPixel(); // under the first path-row button
    const int rowsTop = (492 - kTop) / twipsPerPixel();
    struct Box {
        QWidget* box;
        int designLeft;
    };
    // Only these boxes take room; a tree box that is not enabled is left out and parked after them
    // at the end.
    std::vector<Box> boxes = {{chkThumbnails, 6600}, {chkPreview, 7860}};
    if (treeBoxEnabled_)
        boxes.push_back({chkShowTreeview, 9420});
    int rowHeight = 0;
    // Every wrapped row is as tall as the tallest box plus 2 pixels, so the rows line up whatever
    // each caption's height.
    for (const Box& b : boxes)
        rowHeight = std::max(rowHeight, b.box->sizeHint().height() + 2);

    int row = 0;
    // The first box may not start before the tab strip's right edge plus the gap, and on the first
    // row not before its own design left either.
    int x = TabStripFilemode->geometry().right() + 1 + gap;
    for (const Box& b : boxes) {
        const QSize size = b.box->sizeHint();
        if (row == 0)
            x = std::max(x, (b.designLeft - kLeft) / twipsPerPixel());
        // A box that does not fit before `right` wraps to a new row under the first path-row
        // button; the second test keeps a box that already starts a wrapped row from wrapping
        // again, so a box wider than the row stays and sticks out rather than leaving an empty row
        // above it.
        if (x + size.width() > right && (row == 0 || x > rowLeft)) {
            ++row;
            x = rowLeft;
        }
        // Row 0 stands at the design top 135 beside the tabs; row 1 starts at the path row's
        // design top 492 and each further row one rowHeight lower, which is why the path row and
        // lists are pushed down by the returned height.
        const int y = row == 0 ? (135 - kTop) / twipsPerPixel() : rowsTop + (row - 1) * rowHeight;
        b.box->setGeometry(x, y, size.width(), size.height());
        x += size.width() + gap;
    }
    // The Free Select copy takes chkThumbnails' place so the row looks the same in both modes.
    chkThumbnailsFreeSelect->setGeometry(chkThumbnails->geometry());
    if (!treeBoxEnabled_) // hidden: after the others, taking no room
        chkShowTreeview->setGeometry(chkPreview->geometry().right() + 1 + gap, chkPreview->y(),
                                     chkShowTreeview->sizeHint().width(), chkPreview->height());
    // If only chkPreview wraps, row is 1 and the drop is one rowHeight; with every box beside the
    // tabs it is 0.
    return row * rowHeight;
}

void FilePane::showDirectoryMode(bool treeEnabled)
{
    // The tree box's place is brought in step with the option before anything is shown.
    setTreeBoxEnabled(treeEnabled);
    txtPath->setEnabled(true);
    txtPattern->setEnabled(true);
    cmdRefresh->show();
    cmdParentDir->show();
    cmdDragDropDel->hide();
    cmdDragDropClear->hide();
    cmdDragDropAdd->hide();
    lwDragDrop->hide();
    if (treeEnabled)
        chkShowTreeview->show();
    txtPath->show();
    txtPattern->show();
    cmdShowDirReq->show();
    chkThumbnails->show();
    chkThumbnailsFreeSelect->hide();
    // The tree and lwDirectory share a place; the one shown is raised over the other lists that
    // cover the same area.
    if (chkShowTreeview->value() == 1) {
        lwDirectory->hide();
        TreeView->show();
        TreeView->raise();
    } else {
        TreeView->hide();
        lwDirectory->show();
        lwDirectory->raise();
    }
}

// treeBoxEnabled_ is left as it is, so the boxes and lists keep the places they had in the
// Directory mode; the path row is disabled as well as hidden.
void FilePane::showFreeSelectMode()
{
    txtPath->setEnabled(false);
    txtPattern->setEnabled(false);
    cmdRefresh->hide();
    cmdParentDir->hide();
    cmdDragDropDel->show();
    cmdDragDropClear->show();
    cmdDragDropAdd->show();
    TreeView->hide();
    lwDirectory->hide();
    lwDragDrop->show();
    lwDragDrop->raise();
    chkThumbnails->hide();
    chkThumbnailsFreeSelect->show();
    chkShowTreeview->hide();
    txtPath->hide();
    txtPattern->hide();
    cmdShowDirReq->hide();
}
