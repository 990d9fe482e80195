// A save that waits for another program's lock on the settings file shows
// that it waits, keeps the event loop turning and can be cancelled; a quick
// wait shows nothing.
#include "platform/settingsfile/settingsstore.h"
#include "platform/widgets/lockwaitdialog.h"
#include "test_support.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLockFile>
#include <QPushButton>

using platform::SettingsStore;

class LockWaitDialogTest : public TempEnv {
protected:
    QString file() const { return SettingsStore().fileName(); }
    const QByteArray old = "[Vexor%20Renamer]\ntxtFind=a\n";
};

TEST_F(LockWaitDialogTest, ALongWaitShowsItsDialogAndBusyPointerAndCancelFailsTheSave)
{
    writeFileBytes(file(), old);
    QLockFile held(file() + ".lock");
    ASSERT_TRUE(held.tryLock(0));
    SettingsStore store;
    store.setValue("txtFind", "b");
    // The event loop turns during the wait: a timer of the program goes on.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QString title, text;
    bool busy = false;
    int ticksBeforeDialog = -1;
    whenModal<QDialog>([&](QDialog* d) {
        ticksBeforeDialog = ticks;
        title = d->windowTitle();
        if (auto* label = d->findChild<QLabel*>())
            text = label->text();
        busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        auto* buttons = d->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    bool written = true;
    {
        const platform::LockWaitDialog lockWait(store, nullptr, QStringLiteral("The Title"));
        written = store.sync();
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(title, "The Title");
    EXPECT_EQ(text, "Waiting for another program to finish writing the settings file " + file() + " (lock file " +
                        file() + ".lock)...");
    EXPECT_TRUE(busy);
    EXPECT_GT(ticksBeforeDialog, 0);
    ASSERT_TRUE(store.writeFailure().has_value());
    EXPECT_EQ(store.writeFailure()->errorText(),
              "Error 75 (Path/File access error: the wait for the lock file " + file() + ".lock was cancelled) ");
    EXPECT_EQ(fileBytes(file()), old);
    // Nothing of it stays: no pointer, no dialog, no watcher of the store.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), platform::LockWaitDialog::dialogName);
    held.unlock();
    EXPECT_TRUE(store.sync());
    EXPECT_EQ(SettingsStore().value("txtFind"), "b");
}

// A lock that comes free within the first moment of the wait shows nothing.
TEST_F(LockWaitDialogTest, AQuickWaitShowsNothing)
{
    writeFileBytes(file(), old);
    QLockFile held(file() + ".lock");
    ASSERT_TRUE(held.tryLock(0));
    SettingsStore store;
    store.setValue("txtFind", "b");
    // Let go at the first turn of the loop the wait gives.
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, [&] { held.unlock(); });
    release.start(0);
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() || QApplication::overrideCursor())
            shown = true;
    });
    poll.start(0);
    {
        const platform::LockWaitDialog lockWait(store, nullptr, QStringLiteral("The Title"));
        EXPECT_TRUE(store.sync());
    }
    EXPECT_FALSE(shown);
    EXPECT_EQ(SettingsStore().value("txtFind"), "b");
}
