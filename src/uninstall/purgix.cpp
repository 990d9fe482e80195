#include "uninstall/purgix.h"

#include "platform/settingsfile/settingsstore.h"
#include "platform/system/filemanagerentry.h"
#include "platform/widgets/lockwaitdialog.h"
#include "platform/widgets/uiservice.h"

namespace {

const QString dirsKey = QStringLiteral("totNumberOfDirsRenamedNew");
const QString filesKey = QStringLiteral("totNumberOfFilesRenamedNew");

// The one question the tool asks; Yes is the default answer.
bool askYes(platform::UiService& ui, const QString& title, const QString& text)
{
    return ui.message(nullptr, title, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::Yes) == QMessageBox::Yes;
}

// A statistic stays unless it reads as the number -1, which an absent one
// reads as. A text that is no number cannot equal -1, so it stays as it was.
bool storedStatistic(const QString&, const QString& text)
{
    bool isNumber = false;
    const double value = text.trimmed().toDouble(&isNumber);
    return !isNumber || value != -1.0;
}

// The settings file, but not the section's values: clearing reads what it
// needs under the lock, so a section of any size can go.
platform::SettingsStore openStore()
{
    return platform::SettingsStore(QStringLiteral("Vexor Renamer"), platform::SettingsStore::Reading::FileOnly);
}

// A store that could not be read is left as it is, and the user told so.
bool storeReadable(platform::UiService& ui, const platform::SettingsStore& store)
{
    if (store.readError() == 0)
        return true;
    ui.message(nullptr, QStringLiteral("Vexor Renamer Purgix"),
               QStringLiteral("The settings file %1 %2. The settings were not removed.")
                   .arg(store.fileName(), store.readProblem()),
               QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

// The section goes, but for the statistics of `keep` that were stored; the
// removal reaches the file, or the user is told that it did not. A wait for
// another program's save shows, and can be cancelled.
bool sectionCleared(platform::UiService& ui, platform::SettingsStore& store, const QStringList& keep)
{
    bool cleared = false;
    {
        const platform::LockWaitDialog lockWait(store, nullptr, QStringLiteral("Vexor Renamer Purgix"));
        cleared = store.clearSection(keep, storedStatistic);
    }
    if (cleared)
        return true;
    const QString reason = store.writeFailure() ? store.writeFailure()->errorText().trimmed() : QString();
    ui.message(nullptr, QStringLiteral("Vexor Renamer Purgix"),
               QStringLiteral("The settings file %1 could not be written: %2. The settings were not removed.")
                   .arg(store.fileName(), reason),
               QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

// The file-manager actions would otherwise outlive the renamer and start a
// missing program; one that stays is named with its file, so the user can
// take it out by hand.
bool removeWhatLivesElsewhere(platform::UiService& ui)
{
    const platform::FileManagerFailures failures = platform::removeFileManagerEntries();
    if (failures.empty())
        return true;
    ui.message(
        nullptr, QStringLiteral("Vexor Renamer Purgix"),
        platform::fileManagerFailureText(QStringLiteral("Error deleting keys from file manager entry!"), failures),
        QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

bool askRemove(platform::UiService& ui)
{
    if (!askYes(ui, QStringLiteral("Vexor Renamer Purgix"),
                QStringLiteral("Do you want to remove the Vexor Renamer settings from this computer?")))
        return true;
    platform::SettingsStore store = openStore();
    const bool done = storeReadable(ui, store) && sectionCleared(ui, store, {dirsKey, filesKey});
    const bool entriesGone = removeWhatLivesElsewhere(ui);
    return done && entriesGone;
}

bool askKeep(platform::UiService& ui)
{
    if (askYes(ui, QStringLiteral("Vexor Renamer Uninstall"),
               QStringLiteral("Do you want to keep the Vexor Renamer settings?\n\n"
                              "This is recommended if you are upgrading Vexor Renamer or have other versions "
                              "installed.")))
        return true;
    platform::SettingsStore store = openStore();
    const bool done = storeReadable(ui, store) && sectionCleared(ui, store, {});
    const bool entriesGone = removeWhatLivesElsewhere(ui);
    return done && entriesGone;
}

} // namespace

bool purgixMain(const QStringList& arguments, platform::UiService& ui)
{
    if (arguments.join(QLatin1Char(' ')).contains(QLatin1String("uninst"), Qt::CaseSensitive))
        return askKeep(ui);
    return askRemove(ui);
}
