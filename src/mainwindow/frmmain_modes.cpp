// The main window's rename-mode and file-mode tabs, the validation gate, the
// preview timer and the Rename! and Undo buttons.
#include "engine/preview.h"
#include "execute/runrename.h"
#include "execute/undo.h"
#include "listui/inplacerename.h"
#include "mainwindow/framelayout.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/panels/modepanel.h"
#include "platform/widgets/twips.h"

#include <QCoreApplication>

// F5 runs Rename! as the button would, after the gate has seen the last input.
void FrmMain::actExecute_Triggered()
{
    // When executeLocked reports a lock for the current host, F5 does nothing, not even moving the
    // focus.
    if (executeLocked(executeHost()))
        return;
    // The focus leaves the control first, so its lost-focus handling corrects its value.
    cmdAbout->setFocus();
    // The first round of events lets the left control's correction land before the gate reads it.
    // The second lets the button state settle before it is read below.
    QCoreApplication::processEvents();
    updateExecuteButton();
    QCoreApplication::processEvents();
    // The click runs only if the gate, having seen the corrected input, left Rename! enabled; F5
    // never gets past a refusal.
    if (cmdExecute->isEnabled())
        cmdExecute_Click();
}

void FrmMain::cmdExecute_Click()
{
    // A window closed at a turn of the loop on the way here (by a signal)
    // starts nothing more.
    if (exited_)
        return;
    // executeHost() is called at each click, so the run is built from the window's state at that
    // moment.
    ExecuteHost host = executeHost();
    runRename(host);
}

void FrmMain::cmdUndo_Click()
{
    // Undo likewise does nothing once the window has exited.
    if (exited_)
        return;
    ExecuteHost host = executeHost();
    runUndo(host);
}

// ---------------------------------------------------------------- tab strips

void FrmMain::TabStrip_Click()
{
    // Before the window is ready (0), a tab click changes nothing.
    if (mainWindowReady_ == 0)
        return;
    const RenameMode mode = renameMode();
    const int sub = modeSubOption(mode);
    // The entry for the mode's current sub-option tells whether directories may be renamed and
    // whether the Process boxes apply.
    const ModeEntries entries = modeRow(mode).entries[sub];
    const bool dirs = entries.dirs;
    // Every panel is hidden first, so only the selected mode's panel is left visible.
    for (ModePanel* p : panels_)
        p->hide();
    // The Mp3 library failure (-1) is reported once: the flag is set to 0 after the message, so
    // later visits to the tab stay silent.
    if (mode == RenameMode::Mp3 && mp3InitFailed == -1) {
        ui.message(this, productTitle,
                   QStringLiteral("The Mp3 library failed to initialize! You will not be able\n"
                                  "to use any Mp3 featues. You can probably solve this\n"
                                  "problem by re-installing Vexor Renamer!"),
                   QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
        mp3InitFailed = 0;
    }
    panel(mode)->show();
    panel(mode)->raise();
    if (mode == RenameMode::Mp3)
        chkFiles->setValue(1);
    // In Free Select (fileMode_ 1) Directories stays disabled whatever the mode allows. In the
    // Directory mode, a mode without directories also forces Files on and Directories off.
    if (fileMode_ == 1) {
        chkDirs->setEnabled(false);
    } else {
        chkDirs->setEnabled(dirs);
        if (!dirs) {
            chkFiles->setValue(1);
            chkDirs->setValue(0);
        }
    }
    // TabStripFilemode_Click reads this -1 or 0 to re-enable Directories on a switch back to the
    // list view.
    dirsAllowed_ = dirs ? -1 : 0;
    chkProcessFilename->setEnabled(entries.processName);
    chkProcessFileExt->setEnabled(entries.processExt);
    updateExecuteButton();
    // While the window is disabled, the focus is left where it is.
    if (!isEnabled())
        return;
    // focusFor may give no control for a sub-option; then the focus stays.
    if (QWidget* focus = panel(mode)->focusFor(sub))
        focus->setFocus();
}

RenameMode FrmMain::renameMode() const
{
    // A key that names no mode falls back to Replace.
    return modeFromKey(TabStrip->selectedKey()).value_or(RenameMode::Replace);
}

int FrmMain::modeSubOption(RenameMode mode) const
{
    return panel(mode)->subOption();
}

void FrmMain::TabStripFilemode_Click()
{
    const QString key = TabStripFilemode->selectedKey();
    if (key == QLatin1String("listview")) {
        fileMode_ = 0;
        chkFiles->setEnabled(true);
        chkDirs->setEnabled(dirsAllowed_ == -1);
        chkSub->setEnabled(true);
        // The tree is shown when enableTreeview is -1 or 1; any other value hides it.
        filePane->showDirectoryMode(listOptions_.enableTreeview == -1 || listOptions_.enableTreeview == 1);
        // The focus moves only once the window is ready (-1).
        if (mainWindowReady_ == -1)
            txtPath->setFocus();
    } else if (key == QLatin1String("dragdrop")) {
        fileMode_ = 1;
        chkFiles->setEnabled(false);
        chkDirs->setEnabled(false);
        chkSub->setEnabled(false);
        filePane->showFreeSelectMode();
        if (isEnabled() && mainWindowReady_ == -1)
            lwDragDrop->setFocus();
    }
    // The two file modes use different lists, so the selection count and the gate are redone after
    // every switch.
    updateSelectionCount(false);
    updateExecuteButton();
}

void FrmMain::frame_Click(int index)
{
    // The first panel whose clickFrame claims the index handles it; the panels after it are not
    // asked.
    for (ModePanel* p : panels_)
        if (p->clickFrame(index))
            return;
}

void FrmMain::applySubOption(const ModePanel& p)
{
    // A Dirs value other than Allow or FilesOnly leaves the directory checkboxes and dirsAllowed_
    // as they are.
    const ListEffect effect = p.effectOf(p.subOption());
    if (effect.dirs == ListEffect::Dirs::Allow) {
        dirsAllowed_ = -1;
        // In Free Select the file-mode switch keeps "Directories" disabled.
        if (fileMode_ == 0)
            chkDirs->setEnabled(true);
    } else if (effect.dirs == ListEffect::Dirs::FilesOnly) {
        dirsAllowed_ = 0;
        chkDirs->setEnabled(false);
        chkFiles->setValue(1);
        chkDirs->setValue(0);
    }
    // Keep leaves both Process boxes alone; otherwise both are enabled or disabled together.
    if (effect.process != ListEffect::Process::Keep) {
        const bool on = effect.process == ListEffect::Process::Enable;
        chkProcessFilename->setEnabled(on);
        chkProcessFileExt->setEnabled(on);
    }
    updateExecuteButton();
}

void FrmMain::applyLeaveCorrection(QWidget* box)
{
    for (ModePanel* p : panels_)
        if (p->applyLeaveCorrection(box))
            return;
}

// ---------------------------------------------------------------- the validation gate

void FrmMain::updateExecuteButton()
{
    // Before the window is ready, the gate neither runs nor touches the timer.
    if (mainWindowReady_ == 0)
        return;
    // The timer is stopped while the gate runs, so tmrPreview_Timer cannot fire during
    // processEvents below. The restart begins a fresh 100 ms interval after the latest change.
    tmrPreview->stop();
    const GateVerdict v = judgeGate(gateInputs());
    StatusBar->setPanelText(QStringLiteral("main"), v.countsText());
    cmdExecute->setEnabled(v.enabled);
    // With Preview off, a preview made for inputs that have since changed is cleared instead of
    // left standing.
    if (chkPreview->value() != 1)
        dropStalePreview();
    QCoreApplication::processEvents();
    // With Preview on, a preview is only requested here; the timer builds it on its next tick.
    if (chkPreview->value() == 1)
        state_.preview.previewRequested = -1;
    tmrPreview->start();
}

FrmMain::PreviewMadeFor FrmMain::previewInputsNow() const
{
    // These four values are what a preview is made for; a change in any of them makes the preview
    // stale.
    return {renameMode(), readOptions(), state_.files.onlySelectedActive, cmdExecute->isEnabled()};
}

void FrmMain::dropStalePreview()
{
    // Each file mode keeps its own record: slot 1 for Free Select, slot 0 for any other value.
    std::optional<PreviewMadeFor>& made = previewMadeFor_[fileMode_ == 1 ? 1 : 0];
    // Nothing is cleared when no preview was recorded for this mode or it still matches the
    // current inputs.
    if (!made || *made == previewInputsNow())
        return;
    made.reset();
    // A preview still running for the old inputs stops; a pending request stays.
    state_.preview.previewToken = -1;
    platform::ListView* list = activeList();
    // Column 1 of every row is emptied, together with the status bar's preview panel.
    for (int r = 0; r < list->count(); ++r)
        list->setSubItem(r, 1, QString());
    StatusBar->setPanelText(QStringLiteral("preview"), QString());
}

// ---------------------------------------------------------------- timer

void FrmMain::tmrPreview_Timer()
{
    // The flag is cleared before the edit starts, so a pending label edit is started only once.
    if (state_.preview.labelEditPending == -1) {
        state_.preview.labelEditPending = 0;
        inPlaceRename->startEdit(activeList());
    }
    // The count waits while the left mouse button is down, so a drag selection is counted at its
    // end rather than at every tick.
    if (state_.files.selectionCountPending == -1 && !ui.leftButtonDown())
        updateSelectionCount(false);
    // The request is cleared and the inputs recorded before generatePreview, so dropStalePreview
    // compares later changes with the inputs this preview used.
    if (state_.preview.previewRequested == -1) {
        const RenameMode mode = renameMode();
        StatusBar->setPanelText(QStringLiteral("preview"), previewStartText(mode));
        state_.preview.previewRequested = 0;
        previewMadeFor_[fileMode_ == 1 ? 1 : 0] = previewInputsNow();
        generatePreview(state_.preview, previewInputs(), state_.random, state_.logs);
        // Modes without a preview keep the start text; the others show how many names the preview
        // would rename.
        if (modeHasPreview(mode))
            StatusBar->setPanelText(QStringLiteral("preview"), previewCountText(state_.preview.previewRenameCount));
    }
    // The position is stored only for a window that is neither maximized nor minimized and is
    // ready; it is converted to twips and clamped first.
    if (windowState() == Qt::WindowNoState && mainWindowReady_ == -1) {
        const QRect twips = storedGeometry_.twipsFor(frameGeometry());
        state_.settings.Main_Top = clampTwips(twips.top());
        state_.settings.Main_Left = clampTwips(twips.left());
    }
}
