// A full preview of 32,767 rows in the real row model, against the bare
// transform loop over the same names, and the time to the first five rows.
#include "engine/convertcase.h"
#include "engine/enumerate.h"
#include "engine/findreplace.h"
#include "engine/logs.h"
#include "engine/preview.h"
#include "engine/processpart.h"
#include "engine/random.h"
#include "platform/widgets/listview.h"
#include "platform/widgets/uiservice.h"

#include "qtbenchmain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

constexpr int kRows = 32767;

// A three-column list of 32,767 rows, with logs, a seeded random source and config tables, shared
// by all three benchmarks.
struct Fixture {
    QTemporaryDir dir;
    Logs logs{dir.path()};
    RandomSource random{1};
    ConfigTables tables;
    platform::ListView list;
    PreviewState state;
    Fixture()
    {
        list.addColumn("filename", "Name", 3000);
        list.addColumn("preview", "Preview", 3000);
        list.addColumn("path", "Path", 3000);
        std::vector<platform::ListRow> rows(kRows);
        for (int i = 0; i < kRows; ++i) {
            rows[size_t(i)].cells[0] = QStringLiteral("Holiday photo %1 - beach and sunset.jpg").arg(i);
            // Paths group the rows by thousands: row 2500 lies in /home/user/Pictures/2/.
            rows[size_t(i)].cells[2] = QStringLiteral("/home/user/Pictures/%1/").arg(i / 1000);
        }
        list.setRows(std::move(rows));
    }
    // Builds the inputs generatePreview reads: the list's model and selection, the mode looked up
    // by its key and the options. executeEnabled always answers true.
    PreviewInputs inputs(const QString& mode, const RenameOptions& o)
    {
        PreviewInputs in;
        in.model = list.model();
        in.selection = list.selectionModel();
        in.executeEnabled = [] { return true; };
        in.mode = modeFromKey(mode).value();
        in.options = o;
        in.services = {&logs, &random, &tables, {}, {}, {}};
        // The default yield. BM_FirstFiveRows replaces it to stop early.
        in.yield = platform::throttledYield();
        return in;
    }
};

Fixture& fixture()
{
    // The fixture is never freed, so no widget destructor runs during static teardown.
    static Fixture* f = new Fixture; // outlives the application object on purpose
    return *f;
}

RenameOptions optionsFor(int mode)
{
    RenameOptions o;
    o.findText = "photo";
    o.replaceText = "picture";
    o.enumAutoDigits = 1;
    return o;
}

// Indexes 0 to 2 choose the mode, and DenseRange(0, 2) runs each one.
const char* kModes[] = {"Replace", "Case", "Enum"};

void BM_Preview(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString mode = QString::fromLatin1(kModes[state.range(0)]);
    const RenameOptions o = optionsFor(int(state.range(0)));
    for (auto _ : state)
        generatePreview(f.state, f.inputs(mode, o), f.random, f.logs);
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetLabel(mode.toStdString());
}

// The same names through the bare transform, nothing else.
void BM_BareTransform(benchmark::State& state)
{
    Fixture& f = fixture();
    const RenameOptions o = optionsFor(int(state.range(0)));
    const EnumContext context{false, 0, kRows};
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            // Names are read back from the list's first column, so both benchmarks see the same
            // strings.
            const QString& name = f.list.text(i);
            QString out;
            switch (state.range(0)) {
            case 0: {
                // Replace works only on the split part and then joins it back with the rest. Case
                // and Enum take the whole name.
                const ProcessPart split = splitProcessPart(name, o);
                out = joinProcessPart(replaceSingle(split.part, o, f.logs), split);
                break;
            }
            case 1:
                out = convertCase(name, o, f.tables.exceptionWords, f.random);
                break;
            default:
                // Enumeration numbers start at 1: row 0 is numbered 1.
                out = enumerateName(name, i + 1, o, context);
                break;
            }
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.SetLabel(kModes[state.range(0)]);
}

// From an option change (a new request) to the first five rows written.
void BM_FirstFiveRows(benchmark::State& state)
{
    Fixture& f = fixture();
    const RenameOptions o = optionsFor(0);
    for (auto _ : state) {
        QElapsedTimer clock;
        PreviewInputs in = f.inputs("Replace", o);
        qint64 firstYield = -1;
        // Called from inside generatePreview. The first call records the elapsed time, and every
        // call sets previewRequested to -1.
        in.yield = [&] {
            if (firstYield < 0)
                firstYield = clock.nsecsElapsed();
            f.state.previewRequested = -1; // stop: only the first rows are timed
        };
        clock.start();
        generatePreview(f.state, in, f.random, f.logs);
        // previewRequested is set back to 0, so the stop does not carry into the next iteration.
        f.state.previewRequested = 0;
        // Reports only the time to the first yield: 40,000 ns reports as 40 µs.
        state.SetIterationTime(double(firstYield) / 1e9);
    }
}

} // namespace

BENCHMARK(BM_Preview)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTransform)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// UseManualTime makes the library use SetIterationTime rather than the wall time of the whole
// call.
BENCHMARK(BM_FirstFiveRows)->UseManualTime()->Unit(benchmark::kMicrosecond);

VEXORREN_QT_BENCHMARK_MAIN()
