/*
 * Times formatFilename over 32,767 names with two format strings, next to the cost of one
 * entry-status query per name. It also times getDirInfo on a 32,767-entry tree, next to a find |
 * wc -l pipeline over the same tree. One fixture, built on first use and only read afterwards,
 * holds both trees and the name list for every benchmark.
 */
#include "engine/format.h"
#include "engine/random.h"
#include "engine/renameoptions.h"
#include "mediainfo/dirinfo.h"
#include "platform/system/fileops.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// Both trees come to this count. The flat folder holds it in files; the tree holds 31 folders plus
// 31 × 1056 = 32,736 files, 32,767 in all.
constexpr int EntryCount = 32767;

// One flat folder of 32,767 files for the names, and a tree of 32,767 entries
// (31 folders of 1056 files each) for the directory statistics.
struct Fixture {
    QTemporaryDir root;
    QString flat, tree;
    std::vector<QString> names;

    Fixture()
    {
        flat = root.path() + "/flat";
        tree = root.path() + "/tree";
        QDir().mkpath(flat);
        for (int i = 0; i < EntryCount; ++i) {
            names.push_back(QStringLiteral("Holiday photo %1 - final.jpg").arg(i));
            QFile f(flat + "/" + names.back());
            f.open(QIODevice::WriteOnly);
            // Sizes cycle from 0 to 4999 bytes, so file 7123 holds 2123 bytes and the size field
            // varies between names.
            f.write(QByteArray(i % 5000, 'x'));
        }
        for (int d = 0; d < 31; ++d) {
            const QString sub = tree + QStringLiteral("/folder %1").arg(d);
            QDir().mkpath(sub);
            for (int i = 0; i < 1056; ++i) {
                QFile f(sub + QStringLiteral("/file %1.txt").arg(i));
                f.open(QIODevice::WriteOnly);
                f.write("abc");
            }
        }
    }
};

Fixture& fixture()
{
    // A function-local static, built on the first call, so the two trees are written once per
    // process and only if a benchmark asks for them.
    static Fixture f;
    return f;
}

void runFormat(benchmark::State& state, const QString& format)
{
    Fixture& fx = fixture();
    // Seed 1 gives any random part of a format the same sequence on every run.
    RandomSource random(1);
    FormatContext context{.random = random};
    RenameOptions options;
    options.formatText = format;
    const QString dir = fx.flat + "/";
    for (auto _ : state) {
        for (const QString& name : fx.names)
            benchmark::DoNotOptimize(formatFilename(name, dir, options, context));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(fx.names.size()));
    // The name count, multiplied by iterations, divided by time and then inverted, reads as time
    // per name. For example, 32,767 names in 16 ms show about 490 ns.
    state.counters["ns_per_name"] = benchmark::Counter(
        double(fx.names.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The file-system cost alone: one status query per name.
void BM_StatOnly(benchmark::State& state)
{
    Fixture& fx = fixture();
    const QString dir = fx.flat + "/";
    for (auto _ : state) {
        for (const QString& name : fx.names)
            benchmark::DoNotOptimize(platform::entryInfo(dir + name));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(fx.names.size()));
}
BENCHMARK(BM_StatOnly)->Unit(benchmark::kMillisecond);

void BM_FormatNameSize(benchmark::State& state)
{
    runFormat(state, QStringLiteral("<NAME> (<SIZE>).<EXT>"));
}
BENCHMARK(BM_FormatNameSize)->Unit(benchmark::kMillisecond);

void BM_FormatDate(benchmark::State& state)
{
    runFormat(state, QStringLiteral("<DATE> <TIME> <NAME>.<EXT>"));
}
BENCHMARK(BM_FormatDate)->Unit(benchmark::kMillisecond);

// Statistics of a 32,767-entry tree against the same walk by find(1).
void BM_DirInfoTree(benchmark::State& state)
{
    Fixture& fx = fixture();
    for (auto _ : state) {
        DirInfo info;
        // A fresh DirInfo each iteration keeps the counts of earlier walks from adding up.
        benchmark::DoNotOptimize(getDirInfo(fx.tree, info));
        // The walk must count every folder and file: 31 + 32,736 = EntryCount.
        if (info.treeFiles + info.treeDirs != EntryCount)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_DirInfoTree)->Unit(benchmark::kMillisecond);

void BM_FindWcTree(benchmark::State& state)
{
    Fixture& fx = fixture();
    // The path is single-quoted for the shell. find prints the root and every entry below it, and
    // wc counts the lines.
    const QByteArray command = "find '" + QFile::encodeName(fx.tree) + "' | wc -l";
    for (auto _ : state) {
        FILE* p = ::popen(command.constData(), "r");
        char line[64] = {};
        benchmark::DoNotOptimize(std::fgets(line, sizeof line, p));
        ::pclose(p);
    }
}
// UseRealTime is set because the work runs in child processes, whose CPU time this process's clock
// does not include.
BENCHMARK(BM_FindWcTree)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
