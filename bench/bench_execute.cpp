// A Replace run of "Rename!" inside the program (re-reads, pass, log window,
// activity log, restore steps) against the bare file-system work it does:
// renameat2 plus one appended log line per file.
#include "execute/frmexecute.h"
#include "execute/runrename.h"
#include "mainwindow/frmmain.h"
#include "platform/widgets/uiservice.h"

#include "qtbenchmain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A run that logged an error ends with a message box; the benchmark must not wait on it.
class SilentUi : public platform::QtUiService {
public:
    // Every button set and default is ignored; Ok comes back at once, whatever the box would have
    // asked.
    QMessageBox::StandardButton message(QWidget*, const QString&, const QString&, QMessageBox::Icon,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        return QMessageBox::Ok;
    }
};

// Removes and recreates dir each time, so every iteration starts from exactly n unrenamed empty
// files. Names are zero-padded to five digits, so i = 7 gives file_00007.txt and 32767 still fits.
// Each QFile closes when it leaves scope.
void makeFiles(const QString& dir, int n)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (int i = 1; i <= n; ++i) {
        QFile f(dir + QStringLiteral("/file_%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
    }
}

void BM_RunReplace(benchmark::State& state)
{
    QTemporaryDir tmp;
    // Points the program's home at the temporary directory, so what the window keeps under its
    // home goes there and is removed with it.
    qputenv("VEXORREN_HOME", tmp.path().toLocal8Bit());
    const QString dir = tmp.path() + QStringLiteral("/files");
    const int n = int(state.range(0));
    SilentUi ui;
    // Only cmdExecute_Click is timed. Building the window, reading the directory and filling in
    // the Replace fields all happen with the timer paused.
    for (auto _ : state) {
        state.PauseTiming();
        makeFiles(dir, n);
        auto w = std::make_unique<FrmMain>(ui, QStringList());
        w->show();
        w->Form_Activate();
        w->findChild<platform::CheckBox*>(QStringLiteral("chkPreview"))->setValue(0);
        w->findChild<QComboBox*>(QStringLiteral("txtPath"))->setEditText(dir);
        w->readDirectory();
        w->updateFileViews();
        w->findChild<platform::TabStrip*>(QStringLiteral("TabStrip"))->selectKey(QStringLiteral("Replace"));
        // A single replace of "file" by "item" turns file_00001.txt into item_00001.txt.
        // BM_PlainRename does the same substitution by hand.
        w->findChild<platform::OptionButton*>(QStringLiteral("optReplaceSingle"))->select();
        w->findChild<platform::TextBox*>(QStringLiteral("txtFind"))->setText(QStringLiteral("file"));
        w->findChild<platform::TextBox*>(QStringLiteral("txtReplace"))->setText(QStringLiteral("item"));
        state.ResumeTiming();
        w->cmdExecute_Click();
        state.PauseTiming();
        // filesDone must equal n. Any file that was not renamed marks the run as an error instead
        // of letting it pass as a faster time.
        if (w->executeState().run.filesDone != n)
            state.SkipWithError("not every file was renamed");
        // The window is marked exited and destroyed while the timer is paused, so teardown is not
        // counted.
        w->setExited();
        w.reset();
        state.ResumeTiming();
    }
    // Items are renamed files: with Iterations(2) and n = 1000, that is 2000 items.
    state.SetItemsProcessed(state.iterations() * n);
}
// Two sizes, 1000 and 32767 files. Each size runs exactly twice, because every iteration rebuilds
// the whole folder.
BENCHMARK(BM_RunReplace)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(2);

// The baseline uses the same names and the same substitution, but only renameat2 and one log
// append per file, with no window.
void BM_PlainRename(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/files");
    const QByteArray log = (tmp.path() + QStringLiteral("/log.txt")).toLocal8Bit();
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        makeFiles(dir, n);
        // entryList returns bare names sorted by name. They are listed before timing resumes.
        const QStringList names = QDir(dir).entryList(QDir::Files);
        state.ResumeTiming();
        for (const QString& name : names) {
            QString target = name;
            target.replace(QStringLiteral("file"), QStringLiteral("item"));
            const QByteArray from = (dir + QLatin1Char('/') + name).toLocal8Bit();
            const QByteArray to = (dir + QLatin1Char('/') + target).toLocal8Bit();
            // RENAME_NOREPLACE makes the call fail rather than overwrite an existing target. A
            // failed rename is skipped and logs nothing.
            if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
                continue;
            const QByteArray line = "(now) File Renamed: " + from + " --> " + to + "\n";
            // The log is opened, appended and closed for each file, so every rename pays for its
            // own log line.
            const int fd = ::open(log.constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            if (fd >= 0) {
                // DoNotOptimize keeps the write's result alive, so the call cannot be dropped.
                benchmark::DoNotOptimize(::write(fd, line.constData(), size_t(line.size())));
                ::close(fd);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainRename)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

VEXORREN_QT_BENCHMARK_MAIN()
