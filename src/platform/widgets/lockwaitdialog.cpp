#include "platform/widgets/lockwaitdialog.h"
#include "platform/settingsfile/settingsstore.h"
#include "platform/system/arguments.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace platform {

LockWaitDialog::LockWaitDialog(SettingsStore& store, QWidget* parent, const QString& title)
    : store_(store), parent_(parent), title_(title)
{
    store_.setWaitObserver([this](const QString& lockName, qint64 waitedMs) { return waitRound(lockName, waitedMs); });
}

LockWaitDialog::~LockWaitDialog()
{
    store_.setWaitObserver({});
    delete dialog_.data();
    if (busyPointer_)
        QApplication::restoreOverrideCursor();
}

bool LockWaitDialog::waitRound(const QString& lockName, qint64 waitedMs)
{
    if (!shown_ && waitedMs >= showAfterMs && qobject_cast<QApplication*>(QCoreApplication::instance()))
        showDialog(lockName);
    // Before the dialog, input waits: the window behind it takes no click
    // while its save runs. The dialog, being modal, takes it from then on.
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !cancelled_;
}

void LockWaitDialog::showDialog(const QString& lockName)
{
    shown_ = true;
    auto* dialog = new QDialog(parent_);
    dialog->setObjectName(QString::fromLatin1(dialogName));
    dialog->setWindowTitle(title_);
    dialog->setModal(true);
    // Names from the environment may hold anything: shown as one printable line each.
    auto* text = new QLabel(
        QStringLiteral("Waiting for another program to finish writing the settings file %1 (lock file %2)...")
            .arg(printableText(store_.fileName()), printableText(lockName)),
        dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Cancel, Escape, the close button, or a signal's answer to open dialogs.
    connect(dialog, &QDialog::rejected, this, [this] { cancelled_ = true; });
    dialog_ = dialog;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    busyPointer_ = true;
    dialog->show();
}

} // namespace platform
