// Directory read and view rebuild against a plain readdir + lstat walk of the
// same tree, at the entry limit: one directory of 32,767 files, and 32,767
// entries spread over 1,000 directories. Each run prints both times and their
// ratio (the goal is at most 2 with the default columns, at most 3 with every
// detail column and the tree). Each figure is the fastest of ten runs.
#include "engine/logs.h"
#include "engine/previewstate.h"
#include "filelist/fileviews.h"
#include "filelist/host.h"
#include "filelist/readdirectory.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/listview.h"
#include "platform/widgets/uiservice.h"

#include "barewindow.h"
#include "qtbenchmain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void touch(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0)
        ::close(fd);
}

// 32,767 files in one directory.
void makeFlat(const QString& root)
{
    for (int i = 0; i < 32767; ++i)
        touch(QStringLiteral("%1/file %2.txt").arg(root).arg(i));
}

// 1,000 directories (10 with 99 below each) holding 31,767 files between them.
void makeSpread(const QString& root)
{
    QStringList dirs;
    for (int t = 0; t < 10; ++t) {
        const QString top = QStringLiteral("%1/top %2").arg(root).arg(t);
        dirs << top;
        for (int s = 0; s < 99; ++s)
            dirs << QStringLiteral("%1/sub %2").arg(top).arg(s);
    }
    for (const QString& d : dirs)
        QDir().mkpath(d);
    const int files = 32767 - int(dirs.size());
    for (int i = 0; i < files; ++i)
        touch(QStringLiteral("%1/file %2.dat").arg(dirs[i % dirs.size()]).arg(i));
}

// The plain walk: every name read, every entry lstat'ed, directories walked.
long plainWalk(const std::string& dir)
{
    long n = 0;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return 0;
    std::vector<std::string> subdirs;
    while (const dirent* e = ::readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        const std::string p = dir + "/" + e->d_name;
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0)
            continue;
        ++n;
        if (S_ISDIR(st.st_mode))
            subdirs.push_back(p);
    }
    ::closedir(d);
    for (const std::string& s : subdirs)
        n += plainWalk(s);
    return n;
}

using Window = BareFileListWindow;

struct Trees {
    QTemporaryDir flat, spread;
    Trees()
    {
        makeFlat(flat.path());
        makeSpread(spread.path());
    }
};

Trees& trees()
{
    static Trees t; // made once for all benchmarks of this run
    return t;
}

void compare(benchmark::State& state, const char* name, const QString& root, bool detail)
{
    Window w(detail);
    const std::string native = QFile::encodeName(root).toStdString();
    const QString path = root + QLatin1Char('/');
    // The fastest of the runs of each: the least disturbed by other work on the machine.
    double plainNs = 1e18, oursNs = 1e18, readNs = 1e18;
    long entries = 0;
    plainWalk(native); // warm the caches for both
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        entries = plainWalk(native);
        plainNs = std::min(plainNs, double(t.nsecsElapsed()));
        t.restart();
        w.ticks.path = path;
        readDirectory(w.host);
        const double read = double(t.nsecsElapsed());
        updateFileViews(w.host);
        const double both = double(t.nsecsElapsed());
        if (both < oursNs) {
            oursNs = both;
            readNs = read;
        }
    }
    const long listed = long(w.files.lstFiles[0].size() + w.files.lstDirs[0].size());
    state.counters["plain_ms"] = plainNs / 1e6;
    state.counters["ours_ms"] = oursNs / 1e6;
    state.counters["ratio"] = oursNs / plainNs;
    state.counters["read_ms"] = readNs / 1e6;
    state.counters["entries"] = double(listed);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
    std::printf("%s: plain readdir+lstat %.1f ms, readDirectory+updateFileViews %.1f ms (read %.1f ms), "
                "ratio %.2f (%ld entries, %ld listed, %d rows, peak RSS %.0f MB)\n",
                name, plainNs / 1e6, oursNs / 1e6, readNs / 1e6, oursNs / plainNs, entries, listed, w.lw->count(),
                double(usage.ru_maxrss) / 1024.0);
}

void BM_Flat(benchmark::State& s)
{
    compare(s, "32767 files in one directory", trees().flat.path(), false);
}
void BM_Spread(benchmark::State& s)
{
    compare(s, "32767 entries in 1000 directories", trees().spread.path(), false);
}
void BM_FlatDetailAndTree(benchmark::State& s)
{
    compare(s, "one directory, detail columns and tree", trees().flat.path(), true);
}
void BM_SpreadDetailAndTree(benchmark::State& s)
{
    compare(s, "1000 directories, detail columns and tree", trees().spread.path(), true);
}

} // namespace

BENCHMARK(BM_Flat)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Spread)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FlatDetailAndTree)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SpreadDetailAndTree)->Unit(benchmark::kMillisecond)->Iterations(10);

VEXORREN_QT_BENCHMARK_MAIN()
