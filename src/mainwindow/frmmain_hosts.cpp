// What the main window hands to the lower subsystems: the panel values as
// plain structs, and the hosts and services with the controls and state each
// one touches and the main window's procedures.
#include "engine/detect.h"
#include "engine/format.h"
#include "engine/mp3names.h"
#include "execute/frmexecute.h"
#include "filelist/iconlists.h"
#include "filelist/swaplistitems.h"
#include "mainwindow/frmmain.h"
#include "platform/widgets/pathbox.h"

#include <QCoreApplication>

// Builds a new host at each call. Its pointers lead to the window's own members and controls, and
// its lambdas capture `this`, so the host must not be used after the window is gone.
// closesAfterRun follows the unattended command-line run. listingJustRead is true only when that
// run also read the folder for itself at start, so a run from the window never skips reading its
// list.
ExecuteHost FrmMain::executeHost()
{
    ExecuteHost h;
    h.window = this;
    h.ui = &ui;
    h.closesAfterRun = unattendedRun;
    h.listingJustRead = unattendedRun && listsForRunOnly_;
    h.logs = &state_.logs;
    h.files = &state_.files;
    h.preview = &state_.preview;
    h.state = &execute_;
    h.listOptions = &listOptions_;
    h.settings = &state_.settings;
    h.executeBusy = &executeBusy_;
    h.fileMode = &fileMode_;
    h.dirsAllowed = &dirsAllowed_;
    h.lwDirectory = lwDirectory;
    h.lwDragDrop = lwDragDrop;
    h.treeView = TreeView;
    // The ticks as they stand when "Rename!" or Undo is pressed.
    h.ticks.files = chkFiles->value();
    h.ticks.dirs = chkDirs->value();
    h.ticks.thumbnailsFreeSelect = chkThumbnailsFreeSelect->value();
    h.ticks.showTreeview = chkShowTreeview->value();
    h.openReport = [](ExecuteHost& host) -> RunReport* { return openLogWindow(host); };
    h.executeEnabled = [this] { return cmdExecute->isEnabled(); };
    h.setUndoEnabled = [this](bool on) { cmdUndo->setEnabled(on); };
    h.showStatus = [this](const QString& text) { StatusBar->setPanelText(QStringLiteral("main"), text); };
    h.renameMode = [this] { return renameMode(); };
    h.readOptions = [this] { return readOptions(); };
    h.nameServices = [this](const RenameOptions& o) { return nameServices(o); };
    h.updateExecuteButton = [this] { updateExecuteButton(); };
    h.readDirectory = [this] { readDirectory(); };
    h.updateFileViews = [this] { updateFileViews(); };
    h.updateSelectionCount = [this](bool force) { updateSelectionCount(force); };
    h.generateThumbnailsFreeSelect = [this] { generateThumbnailsFreeSelect(); };
    // The file-list host is built once, here, and copied into each lambda. The lambdas are mutable
    // so the called procedure may change its copy. The copy's own lambdas still reach the window,
    // so the boxes are read when asked.
    h.swapListItems = [fh = fileListHost()](int a, int b) mutable { ::swapListItems(fh, a, b); };
    h.getSysIconFreeSel = [fh = fileListHost()](const QString& path, bool isDir) mutable {
        // The kind of entry is passed as -1 for a directory and 0 for a file, the same true/false
        // values the window's qint16 flags use.
        return ::getSysIconFreeSel(fh, path, isDir ? -1 : 0);
    };
    return h;
}

// Each lambda keeps its own copy of `options`, so services made before a panel change keep the
// options they were made with. Each call makes a new, empty contents store.
NameServices FrmMain::nameServices(const RenameOptions& options)
{
    NameServices s;
    s.logs = &state_.logs;
    s.random = &state_.random;
    s.tables = &state_.tables;
    // Read once: the texts may be of any length, and every name asks.
    const bool partsInUse = formatPartsInUse(options);
    const QString pattern = partsInUse ? partsPattern(options.formatParts) : QString();
    // The preview looks each folder up by its path; a run puts its held folders in.
    s.contents = std::make_shared<platform::EntryContents>();
    // A new FormatContext is built for every name. renameMode() is read at each call rather than
    // captured, so it follows the tab selected at that moment. The yield turns the event loop
    // while a name is worked out, so other window events may run during a long read.
    s.formatName = [this, options, partsInUse, pattern](const QString& dir, const QString& name,
                                                        platform::EntryContents& contents) {
        FormatContext c{state_.random};
        c.contents = &contents;
        c.partsInUse = partsInUse;
        c.partsPattern = pattern;
        c.logs = &state_.logs;
        c.media.logError = state_.logs.errorSink();
        c.media.codecNames = &state_.tables.codecNames;
        c.media.waveFormatNames = &state_.tables.waveFormatNames;
        c.media.mpegBytesToRead = state_.settings.mpegBytesToRead;
        c.htmlTitleReadSize = state_.settings.getHtmlTitle_ReadSize;
        c.renameMode = renameMode();
        c.yield = [] { QCoreApplication::processEvents(); };
        return formatFilename(name, dir, options, c);
    };
    s.detectExtension = [this, options](const QString& dir, const QString& name, platform::EntryContents& contents) {
        // mp3Library_ is empty when its creation failed; the raw pointer passed then is null.
        return detectFileType(dir, name, options, state_.tables.fileTypes, mp3Probe(mp3Library_.get()), &contents);
    };
    s.mp3Name = [this, options](const QString& dir, const QString& name,
                                platform::EntryContents& contents) -> std::optional<QString> {
        // An empty new name becomes "no name" (nullopt), so callers never get an empty string as a
        // result.
        const QString n = mp3NewName(mp3Library_.get(), dir, name, options, &contents);
        return n.isEmpty() ? std::nullopt : std::optional<QString>(n);
    };
    return s;
}

// The list is chosen by the file-mode tab's key, not by fileMode_. The options are read once and
// the same copy builds the name services, so the preview and its services agree.
PreviewInputs FrmMain::previewInputs()
{
    PreviewInputs in;
    in.directoryList = TabStripFilemode->selectedKey() == QLatin1String("listview");
    platform::ListView* list = in.directoryList ? lwDirectory : lwDragDrop;
    in.model = list->model();
    in.selection = list->selectionModel();
    // The gate is asked when the preview needs it, not copied now, since the button may change
    // while the preview runs.
    in.executeEnabled = [this] { return cmdExecute->isEnabled(); };
    in.mode = renameMode();
    in.options = readOptions();
    in.onlySelectedActive = state_.files.onlySelectedActive;
    in.selectedCount = state_.files.selectedCount;
    in.alwaysShowDirs = listOptions_.alwaysShowDirs;
    in.services = nameServices(in.options);
    in.yield = platform::throttledYield();
    return in;
}

FileListHost FrmMain::fileListHost()
{
    FileListHost h;
    h.window = this;
    h.ui = &ui;
    h.logs = &state_.logs;
    h.files = &state_.files;
    h.preview = &state_.preview;
    h.options = &listOptions_;
    h.mainWindowReady = &mainWindowReady_;
    h.fileMode = &fileMode_;
    h.executeBusy = &executeBusy_;
    // The list commands keep this host as long as the window lives: the boxes
    // are read when a procedure asks, never copied here.
    h.ticks = [this] { return listTicks(); };
    h.lwDirectory = lwDirectory;
    h.lwDragDrop = lwDragDrop;
    h.treeView = TreeView;
    h.statusBar = StatusBar;
    h.cmdExecute = cmdExecute;
    h.updateExecuteButton = [this] { updateExecuteButton(); };
    h.generateThumbnails = [this] { generateThumbnails(); };
    // A listed path is remembered in the path box. A refused path only recolours the box.
    h.pathListed = [this](const QString& path) { platform::rememberPath(txtPath, path); };
    h.pathRefused = [this] { platform::setPathColour(txtPath, false); };
    h.untickThumbnails = [this] { chkThumbnails->setValue(0); };
    return h;
}

// Takes the boxes and the two texts as they stand at the call; later changes are not seen by the
// copy.
ListTicks FrmMain::listTicks() const
{
    ListTicks t;
    t.files = chkFiles->value();
    t.dirs = chkDirs->value();
    t.sub = chkSub->value();
    t.thumbnails = chkThumbnails->value();
    t.thumbnailsFreeSelect = chkThumbnailsFreeSelect->value();
    t.onlyRenameSelected = chkOnlyRenameSelected->value();
    t.path = txtPath->currentText();
    t.pattern = txtPattern->text();
    return t;
}

// The panel values through the binding table.
RenameOptions FrmMain::readOptions() const
{
    RenameOptions o;
    bindings_.readOptions(o);
    return o;
}

// The entry counts come from the lists at index fileMode_, so they are those of the active list (0
// directory, 1 Free Select).
GateInputs FrmMain::gateInputs() const
{
    GateInputs in;
    in.fileMode = fileMode_;
    in.chkFiles = chkFiles->value();
    in.chkDirs = chkDirs->value();
    in.filesEnabled = chkFiles->isEnabled();
    in.dirsEnabled = chkDirs->isEnabled();
    in.fileEntries = int(state_.files.lstFiles[fileMode_].size());
    in.dirEntries = int(state_.files.lstDirs[fileMode_].size());
    in.chkSub = chkSub->value();
    // Only the stored value 1 counts as unticked at start.
    in.subUncheckedAtStartup = state_.settings.uncheckSubsdirsAtStartup == 1;
    in.mode = renameMode();
    in.onlySelectedActive = state_.files.onlySelectedActive;
    in.selectedCount = state_.files.selectedCount;
    in.batchCount = batchCount();
    in.options = readOptions();
    // A start with /e and /x runs at its first activation and closes.
    in.unattended = exitAfterRun && startModeGiven_;
    return in;
}
