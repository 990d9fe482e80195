#pragma once
#include <QString>
#include <QStringList>

#include <array>
#include <csignal>

namespace platform {

// A folder of our own for files that must exist only for a moment (QSettings
// reads and writes files, never bytes in memory): made with a name nobody can
// guess and a mode only its owner may enter, in the first of the candidates
// where one can be made, and removed with everything in it when this object
// goes. While it exists the signals that end the program (SIGHUP, SIGINT,
// SIGQUIT, SIGTERM) are only noted, whichever of the program's threads takes
// one (Qt starts threads of its own), so a signal never leaves the folder
// behind: once it is gone, the first one noted is raised again and handled as
// it would have been. A signal the program ignores stays ignored. One scratch
// folder at a time, made and removed by one thread.
class ScratchFolder {
public:
    explicit ScratchFolder(const QStringList& candidates);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // False when no candidate would hold one; error() tells why.
    bool isValid() const { return !path_.isEmpty(); }
    // The errno of the last candidate tried, 0 when a folder was made.
    int error() const { return error_; }
    QString path() const { return path_; }
    // The name of a file in the folder.
    QString filePath(const QString& name) const { return path_ + u'/' + name; }

    // The temporary folder, then $XDG_RUNTIME_DIR: the candidates for a
    // program that has no folder of its own to add.
    static QStringList defaultCandidates();

private:
    static constexpr std::array<int, 4> kEndingSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
    void restoreSignals();

    QString path_;
    int error_ = 0;
    std::array<struct sigaction, kEndingSignals.size()> previous_{};
    std::array<bool, kEndingSignals.size()> replaced_{};
};

// The ending signal noted while a scratch folder exists and not yet raised
// again; 0 for none.
int scratchFolderHeldSignal();

} // namespace platform
