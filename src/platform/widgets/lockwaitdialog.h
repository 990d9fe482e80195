#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

namespace platform {

class SettingsStore;

// Shows that a save waits for another program to let go of the settings
// file's lock, and lets the user give up waiting. From a moment into the wait
// on (a quick wait shows nothing) the pointer is busy and a small modal dialog
// names the file and its lock file, with a Cancel button that fails the save.
// The event loop turns at every round of the wait, so the windows repaint and
// a signal that ends the program is served; until the dialog shows, clicks
// and keys wait, so none of them starts anything while the save runs.
// Watches the store's waits while it lives; the store must outlive it.
class LockWaitDialog : public QObject {
    Q_OBJECT
public:
    // The dialog opens over `parent` (none: a window of its own) with this title.
    LockWaitDialog(SettingsStore& store, QWidget* parent, const QString& title);
    ~LockWaitDialog() override;
    LockWaitDialog(const LockWaitDialog&) = delete;
    LockWaitDialog& operator=(const LockWaitDialog&) = delete;

    // How long a wait goes on before the dialog shows.
    static constexpr int showAfterMs = 400;
    // The dialog's object name, for code that looks for it.
    static constexpr const char* dialogName = "lockWaitDialog";

private:
    bool waitRound(const QString& lockName, qint64 waitedMs);
    void showDialog(const QString& lockName);

    SettingsStore& store_;
    QPointer<QWidget> parent_;
    QString title_;
    QPointer<QDialog> dialog_;
    bool shown_ = false;
    bool cancelled_ = false;
    bool busyPointer_ = false;
};

} // namespace platform
