// The main window's boxes beside the lists (files, directories, the Process
// pair, preview, tree and thumbnails) and its steps of the directory read.
#include "filelist/fileviews.h"
#include "filelist/generatethumbnails.h"
#include "filelist/iconlists.h"
#include "filelist/readdirectory.h"
#include "filelist/selectioncount.h"
#include "listui/listcommands.h"
#include "mainwindow/frmmain.h"
#include "platform/system/failure.h"

void FrmMain::openDirectoryRow(const QString& path)
{
    // A directory opened from the Free Select list first brings the directory list forward. The
    // tab click is run only while fileMode_ is not yet 0.
    if (sender() == lwDragDropCommands) {
        TabStripFilemode->selectKey(QStringLiteral("listview"));
        if (fileMode_ != 0)
            TabStripFilemode_Click();
    }
    txtPath->setEditText(path);
    // The path is set as if typed, then the box's leave handler runs, which reads and lists it.
    navigation->txtPath_LostFocus();
}

// ---------------------------------------------------------------- list options

void FrmMain::refreshDirectoryView()
{
    // The folder is read again only when the path box names a folder other than the listed one;
    // otherwise the views are rebuilt from the listing already held.
    if (txtPath->currentText() != state_.files.listedDirectory)
        readDirectory();
    updateFileViews();
}

void FrmMain::chkFiles_Click()
{
    // Clicks before the window is ready (mainWindowReady_ 0) do nothing.
    if (mainWindowReady_ == 0)
        return;
    // With the Dirs box disabled, Files cannot be unticked: it is set back to 1.
    if (!chkDirs->isEnabled()) {
        chkFiles->setValue(1);
        return;
    }
    // At least one of the pair stays ticked. Unticking Files while Dirs is 0 ticks Dirs instead of
    // reading.
    if (chkFiles->value() == 1 || chkDirs->value() == 1)
        refreshDirectoryView();
    else
        chkDirs->setValue(1);
}

void FrmMain::chkDirs_Click()
{
    if (chkFiles->value() == 1 || chkDirs->value() == 1)
        refreshDirectoryView();
    else
        chkFiles->setValue(1);
}

void FrmMain::chkSub_Click()
{
    // A change of the subfolders box always reads the folder again, whatever path is listed.
    readDirectory();
    updateFileViews();
}

void FrmMain::chkProcessFilename_Click()
{
    // The Process pair never ends both unticked: clearing the name box ticks the extension box,
    // and the reverse below.
    if (chkProcessFilename->value() == 0)
        chkProcessFileExt->setValue(1);
    updateExecuteButton();
}

void FrmMain::chkProcessFileExt_Click()
{
    if (chkProcessFileExt->value() == 0)
        chkProcessFilename->setValue(1);
    updateExecuteButton();
}

void FrmMain::chkOnlyRenameSelected_Click()
{
    updateSelectionCount(false);
    updateExecuteButton();
}

void FrmMain::chkPreview_Click()
{
    // Ticking asks for a preview by setting previewRequested to -1; unticking empties the preview
    // panel.
    if (chkPreview->value() == 1)
        state_.preview.previewRequested = -1;
    else
        StatusBar->setPanelText(QStringLiteral("preview"), QString());
}

void FrmMain::chkShowTreeview_Click()
{
    // The tree belongs to the directory list only, so the box does nothing in Free Select mode.
    if (fileMode_ == 1)
        return;
    if (chkShowTreeview->value() == 0) {
        TreeView->hide();
        lwDirectory->show();
        lwDirectory->raise();
        chkPreview->setEnabled(true);
        chkThumbnails->setEnabled(true);
        chkOnlyRenameSelected->setEnabled(true);
        if (mainWindowReady_ == -1)
            lwDirectory->setFocus();
        return;
    }
    // While thumbnailsShownDir is -1, the preview is stopped and the folder read and shown again
    // before the tree takes the list's place.
    if (state_.files.thumbnailsShownDir == -1) {
        stopPreview(state_.preview);
        readDirectory();
        updateFileViews();
    }
    lwDirectory->hide();
    TreeView->show();
    TreeView->raise();
    chkPreview->setEnabled(false);
    chkThumbnails->setEnabled(false);
    chkOnlyRenameSelected->setEnabled(false);
    if (mainWindowReady_ == -1)
        TreeView->setFocus();
}

// A list that shows only its hint row holds no entries to draw.
void FrmMain::chkThumbnails_Click()
{
    if (lwDirectory->showsHintRow()) {
        chkThumbnails->setValue(0);
        return;
    }
    // Thumbnails use list view 0 and plain rows view 3. Thumbnails are drawn only when
    // thumbnailsShownDir is 0; otherwise the view switch alone is done.
    if (chkThumbnails->value() != 0) {
        chkPreview->setEnabled(false);
        lwDirectory->setView(0);
        chkShowTreeview->setEnabled(false);
        if (state_.files.thumbnailsShownDir == 0) {
            stopPreview(state_.preview);
            generateThumbnails();
        }
    } else {
        chkPreview->setEnabled(true);
        lwDirectory->setView(3);
        chkShowTreeview->setEnabled(true);
    }
}

void FrmMain::chkThumbnailsFreeSelect_Click()
{
    if (lwDragDrop->showsHintRow()) {
        chkThumbnailsFreeSelect->setValue(0);
        return;
    }
    if (chkThumbnailsFreeSelect->value() != 0) {
        chkPreview->setEnabled(false);
        lwDragDrop->setView(0);
        if (state_.files.thumbnailsShownFreeSel == 0)
            generateThumbnailsFreeSelect();
    } else {
        chkPreview->setEnabled(true);
        lwDragDrop->setView(3);
    }
}

void FrmMain::generateThumbnails()
{
    runThumbnails(::generateThumbnails, QStringLiteral("generateThumbnails"));
}

void FrmMain::generateThumbnailsFreeSelect()
{
    runThumbnails(::generateThumbnailsFreeSelect, QStringLiteral("generateThumbnailsFreeSelect"));
}

// Only platform::Failure is caught; its text is logged with the step's name after it. Any other
// exception passes on to the caller.
void FrmMain::runThumbnails(void (*step)(FileListHost&), const QString& stepName)
{
    FileListHost h = fileListHost();
    try {
        step(h);
    } catch (const platform::Failure& f) {
        state_.logs.logError(f.errorText() + stepName);
    }
}

void FrmMain::resetIconLists()
{
    if (resetIconListsOnly())
        generateThumbnailsFreeSelect();
}

// Resets the icons of both lists and reloads the Free Select rows' icons. It returns true only
// when the Free Select thumbnails box is 1 and that list holds entries.
bool FrmMain::resetIconListsOnly()
{
    FileListHost h = fileListHost();
    resetSysIcons(h);
    resetSysIconsFreeSel(h);
    reloadFreeSelectIcons(h);
    return chkThumbnailsFreeSelect->value() == 1 && !lwDragDrop->showsHintRow();
}

// ---------------------------------------------------------------- directory reading

void FrmMain::readDirectory()
{
    FileListHost h = fileListHost();
    ::readDirectory(h);
}

void FrmMain::updateFileViews()
{
    FileListHost h = fileListHost();
    ::updateFileViews(h);
}

void FrmMain::updateSelectionCount(bool force)
{
    // The force flag becomes -1, or 0 when false, for the selection-count procedure.
    FileListHost h = fileListHost();
    ::updateSelectionCount(h, force ? -1 : 0);
}
