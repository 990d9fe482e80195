#include "platform/settingsfile/settingsstore.h"
#include "platform/settingsfile/inisection.h"
#include "platform/settingsfile/stalelock.h"
#include "platform/system/ownfiles.h"
#include "platform/system/quitsignals.h"
#include "platform/system/scratchfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Far beyond any settings file; a larger one is not read into memory, and a
// save never makes one.
constexpr qint64 maxStoreSize = 16 * 1024 * 1024;

// How long a write waits for the lock while a program on this computer that
// lives holds it (another run saving a file of some MB takes seconds), and
// while any other lock stays: one whose holder has ended is taken over within
// it, one held on another computer or naming no holder is reported.
constexpr int liveHolderWaitMs = 60000;
constexpr int otherHolderWaitMs = 3000;
// How long the write that a signal's own close asked for waits for the lock:
// the program was told to end, and ends within about a second.
constexpr int signalledWaitMs = 1000;

// Where QSettings keeps a user-scope INI store of this organisation and name.
QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Taborin/Taborin.ini");
}

// The file as it is now (it may have changed since the store was read);
// empty when there is none.
QByteArray currentContent(const QString& path)
{
    QByteArray data;
    const int err = readOwnFile(QFile::encodeName(path), maxStoreSize, data);
    // As root, a link the read may not follow is named in the failure.
    if (err != 0 && err != ENOENT)
        throw ownFileFailure(err);
    return data;
}

Failure accessFailure(const QString& what)
{
    return Failure(failures::PathFileAccessError,
                   failureDescription(failures::PathFileAccessError) + QStringLiteral(": ") + what);
}

// Thrown where a signal that ends the program stops a write.
struct StoppedBySignal {
    int signalNumber;
};

QString signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    case SIGQUIT:
        return QStringLiteral("SIGQUIT");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}

// Why QSettings had nothing to read the settings from: no folder for a copy
// (each candidate and why), nor a file in memory.
QString noPlaceToRead(const QStringList& scratch, int memoryError)
{
    const QString folders = ScratchFolder::whyNoneFits(scratch);
    return (folders.isEmpty() ? QStringLiteral("no copy of the settings could be made for QSettings")
                              : QStringLiteral("no private folder for a copy of the settings (%1)").arg(folders)) +
           QStringLiteral(", nor a file in memory (%1)")
               .arg(memoryError == ENOENT ? QStringLiteral("/proc/self/fd does not lead to it")
                                          : failureFromErrno(memoryError).description());
}

Failure signalFailure(int signalNumber)
{
    return accessFailure(QStringLiteral("the program was told to end (%1) before the settings were written")
                             .arg(signalName(signalNumber)));
}

} // namespace

// The ending signals as a piece of work found them when it began: one that
// comes in later stops it at the next check.
class SignalWatch {
public:
    explicit SignalWatch(const EndingSignals& atStart) : atStart_(atStart) {}
    void check() const
    {
        const EndingSignals now = endingSignals();
        if (now.count > atStart_.count)
            throw StoppedBySignal{now.first};
    }
    // A round of the lock's wait, which a signal before the start (the save
    // that a signal's close asked for) also ends after a second.
    void checkWait(qint64 waitedMs) const
    {
        check();
        if (atStart_.count > 0 && waitedMs >= signalledWaitMs)
            throw StoppedBySignal{atStart_.first};
    }
    // Any signal that ends the program, also one before the start; 0 for none.
    static int any()
    {
        const EndingSignals now = endingSignals();
        return now.count > 0 ? now.first : 0;
    }

private:
    EndingSignals atStart_;
};

namespace {

// Something else than a file in the lock file's place is no lock anyone holds.
void checkLockPlace(const QString& lockName)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(lockName).constData(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return;
    throw accessFailure((S_ISDIR(st.st_mode) ? QStringLiteral("a folder is in the place of the lock file ")
                                             : QStringLiteral("something that is not a file is in the place of "
                                                              "the lock file ")) +
                        lockName);
}

// Who holds the lock as its file names them (see readLockInfo), read once
// per round so that the wait and the failure it ends in speak of the same
// holder.
struct LockHolder {
    bool named = false; // the file could be read and names a holder
    qint64 pid = 0;
    QString host;
    bool here = false;  // on this computer
    bool lives = false; // on this computer, and its pid runs
    bool runs = false;  // and runs the program named (LockInfo::holderRuns)
};

LockHolder readHolder(const QString& lockName)
{
    LockHolder holder;
    if (const std::optional<LockInfo> info = readLockInfo(lockName)) {
        holder.named = true;
        holder.pid = info->pid;
        holder.host = info->host;
        holder.here = info->onThisComputer();
        holder.lives = holder.here && processLives(holder.pid);
        holder.runs = holder.lives && info->holderRuns();
    }
    return holder;
}

// Why a lock that was there for the whole wait could not be taken: another
// program is named as its holder only when the holder the file names lives.
Failure lockFailure(const LockHolder& holder, const QString& lockName)
{
    // Left by a program that has ended: the wait tried to remove it.
    if (!holder.runs && lockHolderEnded(lockName))
        return accessFailure(
            QStringLiteral("the lock file %1, left by a program that has ended, could not be removed: %2")
                .arg(lockName, whyLockStays(lockName)));
    if (!holder.named) {
        const QString unread = whyLockUnread(lockName);
        return accessFailure(QStringLiteral("no program that holds it could be read from the lock file ") + lockName +
                             (unread.isEmpty() ? QString() : QStringLiteral(": ") + unread));
    }
    if (!holder.here)
        return accessFailure(
            QStringLiteral("a program on the computer %1 holds the lock file %2").arg(holder.host, lockName));
    // A holder that lives, or one that has ended while a program it started
    // still holds its lock on the file.
    return accessFailure(QStringLiteral("another program holds the lock file ") + lockName);
}

// The lock, once the holder it names no longer keeps it. A lock file that
// cannot be made at all (a folder we may not write) leaves the write itself
// to succeed or fail.
void takeLock(LockFile& lock, const QString& lockName, const SignalWatch& signalWatch,
              const SettingsStore::WaitObserver& observer)
{
    const QByteArray native = QFile::encodeName(lockName);
    QElapsedTimer waited;
    waited.start();
    // The few seconds any other lock gets count from the start, or from the
    // last round that saw a live holder.
    qint64 liveSeenAt = 0;
    for (;;) {
        if (lock.tryLock(100) != LockFile::Outcome::Held)
            return;
        signalWatch.checkWait(waited.elapsed());
        if (observer && !observer(lockName, waited.elapsed())) {
            // A signal answers an open dialog with its Cancel: then the
            // program ends on the signal, not on the user's wish.
            if (const int signalNumber = SignalWatch::any(); signalNumber != 0)
                throw StoppedBySignal{signalNumber};
            throw accessFailure(QStringLiteral("the wait for the lock file %1 was cancelled").arg(lockName));
        }
        const LockHolder holder = readHolder(lockName);
        const qint64 now = waited.elapsed();
        if (holder.runs)
            liveSeenAt = now;
        // LockFile itself takes over only a lock untouched for 30 seconds;
        // one whose holder has ended, or whose pid runs another program, goes
        // here at once.
        if (!holder.runs && now < liveHolderWaitMs && removeEndedLock(lockName))
            continue;
        // A live pid that runs another program may still hold the file: a
        // process of another user, whose program cannot be looked at, or an
        // older run that named itself otherwise. Its flock, which kept the
        // file from being removed, tells; then it is waited for as any live
        // holder.
        if (holder.lives && !holder.runs && !lockHolderEnded(lockName))
            liveSeenAt = now;
        // A live holder may let go between the try and the read, or another
        // run may have made the file and not yet named itself in it: neither
        // is a lock without a holder while a live one was seen of late.
        struct stat st {};
        const bool gone = !holder.named && ::lstat(native.constData(), &st) != 0 && errno == ENOENT;
        if (now >= liveHolderWaitMs)
            throw gone ? accessFailure(QStringLiteral("another program holds the lock file ") + lockName)
                       : lockFailure(holder, lockName);
        if (!gone && now - liveSeenAt >= otherHolderWaitMs)
            throw lockFailure(holder, lockName);
    }
}

} // namespace

SettingsStore::SettingsStore(const QString& section, Reading reading)
    : SettingsStore(section, defaultScratch(), reading)
{
}

SettingsStore::SettingsStore(const QString& section, QStringList scratch, Reading reading)
    : section_(section), path_(storePath()), scratch_(std::move(scratch))
{
    // Read through our own bounded reader: a FIFO in the file's place would
    // block a plain read, and a file of a GB would be held in memory at once.
    // A read that fails part-way is a file that cannot be read, never a
    // shorter one.
    QByteArray data;
    const int err = readOwnFile(QFile::encodeName(path_), maxStoreSize, data);
    if (err == ENOENT || err == ENOTDIR)
        return; // no store file: the defaults
    if (err != 0) {
        readError_ = err;
        readWhy_ = refusedLinkText(err);
        return;
    }
    if (reading == Reading::FileOnly)
        return;
    int error = 0;
    std::optional<QMap<QString, QString>> values = readIniSection(data, section_, scratch_, error);
    if (!values && error != EOVERFLOW) {
        // No folder holds a copy: QSettings reads the bytes read above from
        // memory. The file is never opened again by its path, where another
        // user (of a run as root) may have put something else meanwhile.
        int memoryError = 0;
        values = readIniSectionInMemory(data, section_, memoryError);
        if (!values)
            readWhy_ = noPlaceToRead(scratch_, memoryError);
    }
    if (!values) {
        readError_ = error;
        return;
    }
    read_ = *values;
    values_ = read_;
}

QStringList SettingsStore::defaultScratch()
{
    // The temporary folder first; where it cannot be used, the store's own
    // folder, where the save writes anyway.
    return ScratchFolder::defaultCandidates({QFileInfo(storePath()).path()});
}

SettingsStore::~SettingsStore()
{
    if (pending_)
        sync();
}

bool SettingsStore::contains(const QString& key) const
{
    return values_.contains(key);
}

QString SettingsStore::value(const QString& key, const QString& defaultValue) const
{
    return values_.value(key, defaultValue);
}

void SettingsStore::setValue(const QString& key, const QString& value)
{
    values_.insert(key, value);
    pending_ = true;
}

void SettingsStore::remove(const QString& key)
{
    const QString below = key + QLatin1Char('/');
    for (auto it = values_.begin(); it != values_.end();)
        it = it.key() == key || it.key().startsWith(below) ? values_.erase(it) : std::next(it);
    pending_ = true;
}

void SettingsStore::deleteSection()
{
    values_.clear();
    cleared_ = true;
    pending_ = true;
}

QStringList SettingsStore::keys() const
{
    QStringList k;
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        if (!it.key().contains(QLatin1Char('/')))
            k.append(it.key());
    return k;
}

bool SettingsStore::sync()
{
    const EndingSignals atStart = endingSignals();
    pending_ = false;
    writeFailure_.reset();
    stoppedBy_ = 0;
    if (readError_ != 0) {
        writeFailure_ = readFailure();
        return false;
    }
    if (values_ == read_) {
        cleared_ = false;
        return true;
    }
    if (!attempt([&] { write(atStart); }))
        return false;
    // The next write merges what changed after this one.
    read_ = values_;
    cleared_ = false;
    return true;
}

bool SettingsStore::attempt(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const Failure& failure) {
        writeFailure_ = failure;
    } catch (const StoppedBySignal& stop) {
        stoppedBy_ = stop.signalNumber;
        writeFailure_ = signalFailure(stop.signalNumber);
    }
    return false;
}

QMap<QString, QString> SettingsStore::merged(const QMap<QString, QString>& file) const
{
    QMap<QString, QString> result = file;
    if (cleared_)
        result.removeIf([&](const auto& it) { return !values_.contains(it.key()); });
    QStringList keys = read_.keys() + values_.keys();
    keys.removeDuplicates();
    for (const QString& key : std::as_const(keys)) {
        const auto read = read_.constFind(key);
        const auto ours = values_.constFind(key);
        const bool hadIt = read != read_.cend(), hasIt = ours != values_.cend();
        if (hadIt == hasIt && (!hasIt || *read == *ours))
            continue; // not changed here: the file's stays
        if (hasIt)
            result.insert(key, *ours);
        else
            result.remove(key);
    }
    if (mergeRule_)
        mergeRule_(Versions{read_, values_, file}, result);
    return result;
}

bool SettingsStore::clearSection(const QStringList& keep, const IniKeepRule& keeps)
{
    const SignalWatch signalWatch(endingSignals());
    pending_ = false;
    writeFailure_.reset();
    stoppedBy_ = 0;
    if (readError_ != 0 && readError_ != EOVERFLOW) {
        writeFailure_ = readFailure();
        return false;
    }
    QMap<QString, QString> kept;
    // No folder is made: with no file there is nothing to clear.
    const bool cleared = attempt([&] {
        rewrite(signalWatch, [&](const QByteArray& now) {
            return withIniSectionCleared(now, section_, keep, keeps, scratch_, &kept);
        });
    });
    if (!cleared)
        return false;
    readError_ = 0;
    readWhy_.clear();
    read_ = values_ = kept;
    cleared_ = false;
    return true;
}

void SettingsStore::write(const EndingSignals& atStart)
{
    const SignalWatch signalWatch(atStart);
    makeOwnFoldersToWrite(QFileInfo(path_).path());
    rewrite(signalWatch, [&](const QByteArray& before) {
        int error = 0;
        const std::optional<QMap<QString, QString>> file = readIniSection(before, section_, scratch_, error);
        if (!file && error == EOVERFLOW)
            throw iniSectionTooLong();
        if (!file)
            throw noCopyFailure(error, scratch_);
        signalWatch.check();
        return withIniSection(before, section_, merged(*file), scratch_, &*file);
    });
}

void SettingsStore::rewrite(const SignalWatch& signalWatch,
                            const std::function<QByteArray(const QByteArray& now)>& edit)
{
    // The lock QSettings takes for its writes, so that a write by another
    // program of the file is never lost between our read and our write. A lock
    // file that cannot be made (a folder we may not write) leaves the write
    // itself to succeed or fail; only a lock that stays for seconds stops it.
    // As root, a link on the way that the run may not follow stops the write
    // before the lock file is made: it would be made through a folder link.
    if (const int err = checkWritePath(QFile::encodeName(path_)))
        throw ownFileFailure(err);
    const QString lockName = path_ + QStringLiteral(".lock");
    checkLockPlace(lockName);
    LockFile lock(lockName);
    takeLock(lock, lockName, signalWatch, waitObserver_);
    signalWatch.check();
    const QByteArray before = currentContent(path_);
    const QByteArray native = QFile::encodeName(path_);
    // A settings file the user made read-only is left alone, as QSettings did.
    if (::access(native.constData(), F_OK) == 0 && ::access(native.constData(), W_OK) != 0)
        throw failureFromErrno(errno);
    const QByteArray after = edit(before);
    if (after == before)
        return;
    // The next start would refuse a larger file: it is not written at all.
    if (after.size() > maxStoreSize)
        throw accessFailure(
            QStringLiteral("the settings file would be larger than %1 MiB").arg(maxStoreSize / (1024 * 1024)));
    // QSettings (in another program that shares the file) keeps each file it
    // read and reads it again only when its size or time changed: a rewrite
    // within the same millisecond must still show.
    signalWatch.check();
    replaceOwnFile(path_, after, true);
}

QString SettingsStore::fileName() const
{
    return path_;
}

int SettingsStore::readError() const
{
    return readError_;
}

QString SettingsStore::readProblem() const
{
    if (readError_ == EFBIG)
        return QStringLiteral("is larger than %1 MiB").arg(maxStoreSize / (1024 * 1024));
    if (readError_ == EOVERFLOW)
        return QStringLiteral("holds more than %1 lines in its section [%2], far more than this program writes")
            .arg(maxIniSectionLines)
            .arg(section_);
    if (!readWhy_.isEmpty())
        return QStringLiteral("could not be read: ") + readWhy_;
    return QStringLiteral("could not be read");
}

Failure SettingsStore::readFailure() const
{
    return ownFileFailure(readError_, readWhy_);
}

} // namespace platform
