#include "mainwindow/frmmain.h"
#include "mainwindow/quitonsignal.h"
#include "platform/system/arguments.h"
#include "platform/system/quitsignals.h"
#include "platform/widgets/programstart.h"
#include "platform/widgets/uiservice.h"
#include "settings/commandline.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // SIGTERM, SIGINT and SIGHUP end the program through its event loop, as
    // Cancel and the close button would; the status is then 128 + the signal.
    platform::ProgramStart start(argc, argv, platform::ProgramStart::QuitSignalsTaken::ThroughEventLoop);
    if (start.refusedWithoutHome("Vexor Renamer: no home folder: ", "; nothing was done.\n"))
        return 2;
    // An unattended run (from cron or ssh) needs no window: it runs on the
    // offscreen platform, its boxes on stderr. Any other start says why it
    // cannot start.
    const auto unattended = [&] {
        const CommandLine line = scanCommandLine(platform::argumentTexts(argc, argv));
        return line.exitAfterRun != 0 && !line.startMode.isEmpty();
    };
    if (start.refusedWithoutDisplay(
            "Vexor Renamer: ", ".\nStart it from a desktop session, or run it unattended with /e and /x.\n",
            unattended))
        return 2;
    QApplication::setApplicationName(QStringLiteral("Vexor Renamer"));
    platform::QtUiService ui;
    ui.answerWithoutDisplay = true;
    // Qt has taken its own options out of argv by now; the rest are decoded
    // without loss (a path need not be UTF-8).
    FrmMain w(ui, platform::argumentTexts(argc, argv));
    ui.setMainWindow(&w);
    platform::QuitSignals& quitSignals = *start.quitSignals();
    QObject::connect(&quitSignals, &platform::QuitSignals::arrived, new QuitOnSignal(w, ui), &QuitOnSignal::quit);
    w.show();
    const int status = start.application().exec();
    // A signal that came in during the last steps of the loop (the save as
    // the window closed) is still in the pipe: only its number counts now.
    QObject::disconnect(&quitSignals, &platform::QuitSignals::arrived, nullptr, nullptr);
    quitSignals.drain();
    if (quitSignals.received() != 0)
        return platform::signalExitStatus(quitSignals.received());
    return status != 0 ? status : w.exitStatus();
}
