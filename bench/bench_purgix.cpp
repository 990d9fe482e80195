// purgix on the largest settings files a start reads: 16 MiB of short keys in
// our section (far more lines than the renamer reads, which it refuses), and
// the most lines the renamer reads, with values that fill 16 MiB. The
// statistics stand in the middle and at the end of the section. Removing the
// section, keeping them, must take well under 2 s, start to end of the real
// program, and the clearing itself add well under 100 MB to what the process
// held before (the peak, read from /proc/self/status).
#include "platform/settingsfile/settingsstore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString dirsKey = QStringLiteral("totNumberOfDirsRenamedNew");
const QString filesKey = QStringLiteral("totNumberOfFilesRenamedNew");

const QByteArray head = "; shared\n[Other]\nk=1\n\n[Vexor%20Renamer]\n";
const QByteArray tail = "\n; about Third\n[Third]\nz=1\n";
const QByteArray cleared = head + "totNumberOfDirsRenamedNew=12\ntotNumberOfFilesRenamedNew=345\n" + tail;

QByteArray withStatistics(const QByteArray& lines)
{
    const qsizetype middle = lines.indexOf('\n', lines.size() / 2) + 1;
    return head + lines.left(middle) + "totNumberOfDirsRenamedNew=12\n" + lines.mid(middle) +
           "totNumberOfFilesRenamedNew=345\n" + tail;
}

QByteArray shortKeys()
{
    QByteArray lines;
    for (int i = 0; lines.size() < 16 * 1024 * 1024 - 200; ++i)
        lines += "k" + QByteArray::number(i) + "=1\n";
    return withStatistics(lines);
}

QByteArray mostLinesRead()
{
    const int keys = 65536 - 4;
    const QByteArray value((16 * 1024 * 1024 - 300) / keys - 12, 'v');
    QByteArray lines;
    for (int i = 0; i < keys; ++i)
        lines += "k" + QByteArray::number(i) + "=" + value + "\n";
    return withStatistics(lines);
}

QString storeFile()
{
    return platform::SettingsStore(QStringLiteral("Vexor Renamer"), platform::SettingsStore::Reading::FileOnly)
        .fileName();
}

void writeStore(const QByteArray& content)
{
    const QString file = storeFile();
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size())
        qFatal("the settings file could not be written");
}

bool leftCleared()
{
    QFile f(storeFile());
    return f.open(QIODevice::ReadOnly) && f.readAll() == cleared;
}

bool notMinusOne(const QString&, const QString& value)
{
    return value != "-1";
}

// A line of /proc/self/status in MB: "VmRSS" resident now, "VmHWM" the peak
// since the last reset.
double statusMb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Starts the peak anew at what is resident now, which it gives.
double resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusMb("VmRSS");
}

// What purgix does with the file, in this process, so that its memory shows:
// how far the resident memory grows over what was there before.
void clearing(benchmark::State& state, const QByteArray& content)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeStore(content);
        const double before = resetPeak();
        state.ResumeTiming();
        platform::SettingsStore store(QStringLiteral("Vexor Renamer"), platform::SettingsStore::Reading::FileOnly);
        if (!store.clearSection({dirsKey, filesKey}, notMinusOne))
            state.SkipWithError("the section was not cleared");
        state.PauseTiming();
        grown = std::max(grown, statusMb("VmHWM") - before);
        if (!leftCleared())
            state.SkipWithError("the file is not the one it should be");
        state.ResumeTiming();
    }
    state.counters["file_mib"] = double(content.size()) / (1024 * 1024);
    state.counters["peak_growth_mb"] = grown;
}

// The real program on the offscreen platform, where its question takes the
// default answer: remove, keeping the statistics.
void program(benchmark::State& state, const QByteArray& content)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("HOME"), home.path());
    const QString purgix = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/purgix");
    for (auto _ : state) {
        state.PauseTiming();
        writeStore(content);
        state.ResumeTiming();
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(purgix, {});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            state.SkipWithError("purgix did not end well");
        state.PauseTiming();
        if (!leftCleared())
            state.SkipWithError("the file is not the one it should be");
        state.ResumeTiming();
    }
    state.counters["file_mib"] = double(content.size()) / (1024 * 1024);
}

} // namespace

static void BM_ClearSectionOfShortKeys(benchmark::State& state)
{
    clearing(state, shortKeys());
}
BENCHMARK(BM_ClearSectionOfShortKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ClearMostLinesRead(benchmark::State& state)
{
    clearing(state, mostLinesRead());
}
BENCHMARK(BM_ClearMostLinesRead)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_PurgixRemovesSectionOfShortKeys(benchmark::State& state)
{
    program(state, shortKeys());
}
BENCHMARK(BM_PurgixRemovesSectionOfShortKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_PurgixRemovesMostLinesRead(benchmark::State& state)
{
    program(state, mostLinesRead());
}
BENCHMARK(BM_PurgixRemovesMostLinesRead)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
