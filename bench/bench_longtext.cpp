// A 2 MiB text in each mode that can make a long name (as a stored setting
// can hold one), over 100 files: the preview and a real "Rename!" run inside
// the program, with each file refused as too long. Prints the preview's and
// the run's time, the process's peak memory so far (ru_maxrss) and the size
// of log.txt. Targets: the run within 10 s and 600 MB, log.txt under 1 MiB.
#include "execute/frmexecute.h"
#include "execute/runrename.h"
#include "mainwindow/frmmain.h"
#include "platform/widgets/uiservice.h"

#include "qtbenchmain.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

constexpr int kFiles = 100;

// A run with warnings ends with no box, but an error would ask: never wait.
class SilentUi : public platform::QtUiService {
public:
    // Returns Ok for every box without showing it, whatever buttons the box offers.
    QMessageBox::StandardButton message(QWidget*, const QString&, const QString&, QMessageBox::Icon,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        return QMessageBox::Ok;
    }
};

// 2 MiB of UTF-16.
QString hugeText()
{
    // 1,048,576 copies of 'x', two bytes each in QString, make the 2 MiB.
    return QString(1024 * 1024, QLatin1Char('x'));
}

// An MPEG frame run with an ID3v1 tag: the tag formats read it.
QByteArray mp3Bytes()
{
    // A 417-byte frame with its first four bytes set and the rest zero. Five copies plus the
    // 128-byte tag make 5 × 417 + 128 = 2213 bytes per file.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    QByteArray tag(128, '\0');
    // Each replace overwrites exactly as many bytes as it inserts (3, 5 and 6), so the tag stays
    // 128 bytes long.
    tag.replace(0, 3, "TAG");
    tag.replace(3, 5, "Title");
    tag.replace(33, 6, "Artist");
    tag[127] = char(255);
    return frame.repeated(5) + tag;
}

void makeFiles(const QString& dir)
{
    // The folder is rebuilt each iteration, so every run sees the same 100 files and none renamed
    // by an earlier run.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QByteArray content = mp3Bytes();
    for (int i = 1; i <= kFiles; ++i) {
        // Names run from song_001.mp3 to song_100.mp3. Their "song" is the text the Replace modes
        // look for.
        QFile f(dir + QStringLiteral("/song_%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
}

// Looks a widget up by object name through findChild, which returns null when no child of type T
// has that name.
template <typename T> T* child(FrmMain& w, const char* name)
{
    return w.findChild<T*>(QString::fromLatin1(name));
}

double peakMegabytes()
{
    rusage use{};
    // On Linux, ru_maxrss is the process's peak resident size in kilobytes, so dividing by 1024
    // gives megabytes.
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_maxrss) / 1024.0;
}

using ModeSetup = std::function<void(FrmMain&, const QString& text)>;

void runMode(benchmark::State& state, const char* mode, const ModeSetup& setUp)
{
    QTemporaryDir tmp;
    // The home is tmp/program, which is why the log is looked for at tmp/program/log.txt.
    qputenv("VEXORREN_HOME", (tmp.path() + QStringLiteral("/program")).toLocal8Bit());
    const QString dir = tmp.path() + QStringLiteral("/files");
    const QString log = tmp.path() + QStringLiteral("/program/log.txt");
    SilentUi ui;
    const QString text = hugeText();
    for (auto _ : state) {
        state.PauseTiming();
        makeFiles(dir);
        // log.txt is removed before each run, so its size covers only this run's lines.
        QFile::remove(log);
        auto w = std::make_unique<FrmMain>(ui, QStringList());
        w->show();
        w->Form_Activate();
        child<QComboBox>(*w, "txtPath")->setEditText(dir);
        w->readDirectory();
        w->updateFileViews();
        // setUp fills in the mode's fields with the long text after the directory read, so both
        // the preview and the run see the 100 files.
        setUp(*w, text);
        // The preview is timed by its own clock while the benchmark timer is paused. Only the run
        // counts toward the benchmark time.
        QElapsedTimer clock;
        clock.start();
        w->state().preview.previewRequested = -1;
        w->tmrPreview_Timer();
        const double previewMs = double(clock.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
        clock.restart();
        w->cmdExecute_Click();
        const double runMs = double(clock.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        // The warning count and log size are read with the timer paused again.
        const int warned = w->executeState().run.warningCount;
        const qint64 logBytes = QFileInfo(log).size();
        std::printf("%-16s preview %8.1f ms  run %8.1f ms  peak %7.1f MB  log.txt %8lld bytes  %d warnings\n", mode,
                    previewMs, runMs, peakMegabytes(), static_cast<long long>(logBytes), warned);
        state.counters["preview_ms"] = previewMs;
        // ru_maxrss is a process-wide peak. It includes the preview, the run and anything earlier
        // in this process, including earlier benchmarks.
        state.counters["peak_MB"] = peakMegabytes();
        state.counters["log_bytes"] = double(logBytes);
        // Every file must warn and none may be renamed: 100 warnings and a filesDone of 0.
        const bool allRefused = warned == kFiles && w->executeState().run.filesDone == 0;
        w->setExited();
        w.reset();
        state.ResumeTiming();
        // The check runs after the window is destroyed, so breaking out never leaves a window
        // behind.
        if (!allRefused) {
            state.SkipWithError("not every file was refused as too long");
            break;
        }
    }
}

// Switches the tab by its key and, when option is non-null, selects that option button. With
// nullptr, the tab keeps its current choice.
void select(FrmMain& w, const char* tab, const char* option)
{
    child<platform::TabStrip>(w, "TabStrip")->selectKey(QString::fromLatin1(tab));
    if (option)
        child<platform::OptionButton>(w, option)->select();
}

void BM_LongAdd(benchmark::State& state)
{
    runMode(state, "Add", [](FrmMain& w, const QString& text) {
        select(w, "AddCrop", "optAdd");
        child<platform::TextBox>(w, "txtAdd")->setText(text);
    });
}

void BM_LongReplace(benchmark::State& state)
{
    runMode(state, "Replace", [](FrmMain& w, const QString& text) {
        select(w, "Replace", "optReplaceSingle");
        child<platform::TextBox>(w, "txtFind")->setText(QStringLiteral("song"));
        child<platform::TextBox>(w, "txtReplace")->setText(text);
    });
}

void BM_LongReplaceSwap(benchmark::State& state)
{
    // Swapped roles: the long text becomes the find string and "song" the replacement, with
    // chkReplaceMode ticked.
    runMode(state, "Replace swap", [](FrmMain& w, const QString& text) {
        select(w, "Replace", "optReplaceSingle");
        child<platform::TextBox>(w, "txtFind")->setText(text);
        child<platform::TextBox>(w, "txtReplace")->setText(QStringLiteral("song"));
        child<platform::CheckBox>(w, "chkReplaceMode")->setValue(1);
    });
}

void BM_LongBatchReplace(benchmark::State& state)
{
    runMode(state, "Batch replace", [](FrmMain& w, const QString& text) {
        // One batch item pairs "song" with the long text, mirroring BM_LongReplace. It is stored
        // in the window state before the tab is selected.
        w.state().tables.batchReplaceList = {BatchReplaceItem{QStringLiteral("song"), text, 0, 0, 0, 0}};
        select(w, "Replace", "optReplaceBatch");
    });
}

void BM_LongEnumerate(benchmark::State& state)
{
    runMode(state, "Enumerate", [](FrmMain& w, const QString& text) {
        select(w, "Enum", "chkEnumTab_Enum");
        // The format keeps the <ENUM> tag ahead of the 1,048,576 added characters.
        child<platform::TextBox>(w, "txtEnumFormat")->setText(QStringLiteral("<ENUM>") + text);
    });
}

void BM_LongFormat(benchmark::State& state)
{
    runMode(state, "Format", [](FrmMain& w, const QString& text) {
        select(w, "Format", "chkFormatTab_Format");
        child<platform::TextBox>(w, "txtFormat")->setText(QStringLiteral("<NAME>") + text);
    });
}

void BM_LongFormatParts(benchmark::State& state)
{
    runMode(state, "Format parts", [](FrmMain& w, const QString& text) {
        select(w, "Format", "chkFormatTab_Format");
        child<platform::TextBox>(w, "txtFormatParts")->setText(QStringLiteral("<%1>_<%2>") + text);
        child<platform::TextBox>(w, "txtFormat")->setText(QStringLiteral("<%1>") + text);
    });
}

void BM_LongMp3Tags(benchmark::State& state)
{
    runMode(state, "Mp3 tags", [](FrmMain& w, const QString& text) {
        select(w, "Mp3", nullptr);
        // The only tag used is <ARTIST>, read from the tag that mp3Bytes wrote into each file,
        // with the long text after it.
        child<platform::TextBox>(w, "txtMp3Format")->setText(QStringLiteral("<ARTIST>") + text);
    });
}

// One iteration per mode: each is a single full run over 100 files, and its figures are printed as
// well as counted.
BENCHMARK(BM_LongAdd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongReplace)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongReplaceSwap)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongBatchReplace)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongEnumerate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongFormat)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongFormatParts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongMp3Tags)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

VEXORREN_QT_BENCHMARK_MAIN()
