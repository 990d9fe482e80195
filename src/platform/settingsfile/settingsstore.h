#pragma once
#include "platform/settingsfile/inisection.h"
#include "platform/system/failure.h"

#include <functional>
#include <optional>
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {

struct EndingSignals;

// The per-user settings store: $XDG_CONFIG_HOME/Taborin/Taborin.ini, one section
// per program. Values are texts, read when the store opens by QSettings
// (inisection.h: from a private copy of the section, a line that is not UTF-8
// as Windows-1252). The file is
// written only when the section's values differ from what was read, and then
// only the lines of the keys that changed: other sections, all comments and
// the bytes of other lines stay as they were. So opening a store never creates
// the file, and a run that changes nothing leaves it alone. A store file that
// exists but cannot be read whole (no permission, a read error, or a
// directory, FIFO or device in its place, also behind a link, a size no
// settings file has, a section of more lines than maxIniSectionLines, or no
// way for QSettings to read it) is never written: readError() tells it, it reads as
// empty and every change to it is dropped.
//
// Several programs may write the file while each has it open (runs of the
// renamer at once): the write takes QSettings' lock file (waiting up to a
// minute while a program that lives on this computer holds it), reads the
// file again and merges key by key. A key this store changed since it read the
// file (or last wrote it) takes its value here; any other key keeps the
// value the file holds now. A merge rule given by the caller may decide keys
// of its own, such as counts to add up. A write that would make the file
// larger than the 16 MiB a read accepts, or the section longer than
// maxIniSectionLines, is refused, and the file stays.
//
// A signal that ends the program (quitsignals.h) and comes in during a write
// stops it before the file is replaced, within a tenth of a second in the
// lock's wait: the file stays whole, the old one. The write that such a
// signal itself asked for (the save as the window closes) gets a second to
// find the lock free.
class SignalWatch;

class SettingsStore {
public:
    // The section's three versions at a write: as this store read it (or
    // last wrote it), as it holds it now, and as the file holds it now.
    struct Versions {
        const QMap<QString, QString>& read;
        const QMap<QString, QString>& ours;
        const QMap<QString, QString>& file;
    };
    // Runs under the lock with the key-by-key merge in `merged`, which it may
    // change; what it leaves there is written.
    using MergeRule = std::function<void(const Versions&, QMap<QString, QString>& merged)>;
    // Called at every round (about a tenth of a second) of a write's wait for
    // the lock, with how long it has waited; false cancels the wait, and the
    // write fails.
    using WaitObserver = std::function<bool(const QString& lockName, qint64 waitedMs)>;
    // What opening reads: the section's values, or only whether the file can
    // be read at all, for a caller that only clears the section
    // (clearSection() reads the file again under the lock).
    enum class Reading { Values, FileOnly };

    explicit SettingsStore(const QString& section = QStringLiteral("Vexor Renamer"), Reading reading = Reading::Values);
    // With the folders where QSettings may work on private copies of the
    // section, tried in order (scratchfolder.h); where none can hold one,
    // QSettings reads the section's lines from a file in memory
    // (readIniSectionInMemory), never the settings file itself.
    SettingsStore(const QString& section, QStringList scratch, Reading reading = Reading::Values);
    // Writes pending changes that no sync() has tried yet; a failure is lost,
    // so callers that report one call sync() themselves.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool contains(const QString& key) const;
    // The stored text, or defaultValue when the key is missing.
    QString value(const QString& key, const QString& defaultValue = QString()) const;
    void setValue(const QString& key, const QString& value);
    void remove(const QString& key);
    // Removes the whole section, also the keys another program adds to it
    // before the write; other sections of the file are kept. Keys set again
    // after it are merged as ever.
    void deleteSection();
    QStringList keys() const;
    void setMergeRule(MergeRule rule) { mergeRule_ = std::move(rule); }
    // An empty observer leaves the wait unwatched.
    void setWaitObserver(WaitObserver observer) { waitObserver_ = std::move(observer); }
    // Writes the section when it changed; false when the file could not be
    // written (writeFailure() tells why) or could not be read at the start.
    bool sync();
    // Removes the section from the file at once, but for the keys of `keep`
    // that `keeps` accepts with the value the file holds now: their lines
    // stay as they are, and they are what the store then holds. Changes not
    // yet written are dropped. Under the lock a write takes, and the file is
    // replaced as a write replaces it. QSettings reads only the lines of
    // those keys, so a section of any line count goes (also one that made
    // readError() EOVERFLOW), in about the time a read of the file takes.
    // False, with writeFailure() set, when the file could not be read at the
    // start (but for EOVERFLOW) or could not be written.
    bool clearSection(const QStringList& keep = {}, const IniKeepRule& keeps = {});
    // Why the last sync() could not write the file.
    const std::optional<Failure>& writeFailure() const { return writeFailure_; }
    // The signal that stopped the last sync() (writeFailure() names it), 0
    // when none did.
    int stoppedBySignal() const { return stoppedBy_; }
    QString fileName() const;
    // The errno of a store file that exists but cannot be read (no permission,
    // a directory in its place; ENODEV for a FIFO, socket or device; EFBIG for
    // a file too large to be a settings file; EOVERFLOW for a section of more
    // lines than maxIniSectionLines), found when the store was
    // opened; 0 when it reads or does not exist.
    int readError() const;
    // Why the file could not be read, to follow its name in a message: "is
    // larger than 16 MiB", "holds more than 65536 lines in its section [...],
    // far more than this program writes", "could not be read: <link> is a
    // symbolic link ...; a run as root does not follow it", "could not be
    // read: no private folder for a copy of the settings (...), nor a file in
    // memory (...)", else "could not be read".
    QString readProblem() const;
    // The failure of readError(), naming the link a run as root did not
    // follow, or the missing place to read it, where that was why.
    Failure readFailure() const;

private:
    static QStringList defaultScratch();
    // Stops where an ending signal comes in after `atStart` (quitsignals.h).
    void write(const EndingSignals& atStart);
    // Under the lock, `edit` turns the file as it is now into what is written;
    // stops where `signalWatch` sees an ending signal.
    void rewrite(const SignalWatch& signalWatch, const std::function<QByteArray(const QByteArray& now)>& edit);
    // Runs a write; false, with writeFailure() (and stoppedBySignal()) set,
    // where it failed or a signal stopped it.
    bool attempt(const std::function<void()>& work);
    QMap<QString, QString> merged(const QMap<QString, QString>& file) const;

    QString section_;
    QString path_;
    QStringList scratch_;
    int readError_ = 0;
    // Why the file could not be read where the errno alone does not tell: the
    // link a run as root did not follow, or no place for QSettings to read it.
    QString readWhy_;
    bool pending_ = false;
    bool cleared_ = false; // deleteSection() since the last write
    // The section as read (keys of subsections hold a "/"), and as it is now.
    QMap<QString, QString> read_, values_;
    std::optional<Failure> writeFailure_;
    int stoppedBy_ = 0;
    MergeRule mergeRule_;
    WaitObserver waitObserver_;
};

} // namespace platform
