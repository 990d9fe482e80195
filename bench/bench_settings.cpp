// Opening the settings store on the largest files a start accepts: 16 MiB of
// short keys in our section (far more lines than the program writes: refused
// at once), and the most lines it reads, with values that fill 16 MiB. Each
// must take about as long as any 16 MiB (well within 2 s) and hold well
// under 300 MB.
#include "platform/settingsfile/inisection.h"
#include "platform/settingsfile/settingsstore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

void writeStore(const QByteArray& content)
{
    const QString file = platform::SettingsStore().fileName();
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size())
        qFatal("the settings file could not be written");
}

void open(benchmark::State& state, const QByteArray& content, bool refused)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    writeStore(content);
    for (auto _ : state) {
        platform::SettingsStore store;
        if ((store.readError() != 0) != refused)
            state.SkipWithError("the store was not read as it should be");
        benchmark::DoNotOptimize(store.keys().size());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["file_mib"] = double(content.size()) / (1024 * 1024);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}

} // namespace

static void BM_OpenSectionOfShortKeys(benchmark::State& state)
{
    QByteArray content = "[Vexor%20Renamer]\n";
    for (int i = 0; content.size() < 16 * 1024 * 1024 - 20; ++i)
        content += "k" + QByteArray::number(i) + "=1\n";
    open(state, content, true);
}
BENCHMARK(BM_OpenSectionOfShortKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_OpenMostLinesRead(benchmark::State& state)
{
    const int keys = int(platform::maxIniSectionLines) - 1;
    const QByteArray value((16 * 1024 * 1024 - 100) / keys - 12, 'v');
    QByteArray content = "[Vexor%20Renamer]\n";
    for (int i = 0; i < keys; ++i)
        content += "k" + QByteArray::number(i) + "=" + value + "\n";
    open(state, content, false);
}
BENCHMARK(BM_OpenMostLinesRead)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
