#include "mainwindow/frmmain.h"
#include "mainwindow/quitonsignal.h"
#include "platform/system/arguments.h"
#include "platform/system/display.h"
#include "platform/system/places.h"
#include "platform/system/qtmessages.h"
#include "platform/system/qtruntimefolder.h"
#include "platform/system/quitsignals.h"
#include "platform/widgets/uiservice.h"
#include "settings/commandline.h"

#include <csignal>
#include <cstdio>
#include <QApplication>

int main(int argc, char** argv)
{
    platform::ignoreRelativeXdgPlaces();
    // Qt aborts when it can open no platform to show a window on; it falls back
    // on the offscreen one instead. An unattended run (from cron or ssh) needs
    // no window: it runs there, its boxes on stderr. Any other start says why
    // it cannot start.
    platform::QtMessages qtMessages;
    platform::DisplayChoice display;
    // Qt makes a runtime folder of its own while it starts where the session
    // gives none: it looks into a private one of ours instead.
    platform::QtRuntimeFolder runtimeFolder;
    QApplication app(argc, argv);
    runtimeFolder.end();
    qtMessages.platformChosen();
    // SIGTERM, SIGINT and SIGHUP end the program through its event loop, as
    // Cancel and the close button would; the status is then 128 + the signal.
    platform::QuitSignals quitSignals;
    // A standard error whose reader has gone (a closed pipe) must not end the
    // program between a rename and its log line: the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    if (!display.opened()) {
        const CommandLine line = scanCommandLine(platform::argumentTexts(argc, argv));
        if (line.exitAfterRun == 0 || line.startMode.isEmpty()) {
            std::fprintf(stderr,
                         "Vexor Renamer: %s.\n"
                         "Start it from a desktop session, or run it unattended with /e and /x.\n",
                         display.problem().toLocal8Bit().constData());
            return 2;
        }
    }
    QApplication::setApplicationName(QStringLiteral("Vexor Renamer"));
    platform::QtUiService ui;
    ui.answerWithoutDisplay = true;
    // Qt has taken its own options out of argv by now; the rest are decoded
    // without loss (a path need not be UTF-8).
    FrmMain w(ui, platform::argumentTexts(argc, argv));
    ui.setMainWindow(&w);
    QObject::connect(&quitSignals, &platform::QuitSignals::arrived, new QuitOnSignal(w, ui), &QuitOnSignal::quit);
    w.show();
    const int status = app.exec();
    // A signal that came in during the last steps of the loop (the save as
    // the window closed) is still in the pipe: only its number counts now.
    QObject::disconnect(&quitSignals, &platform::QuitSignals::arrived, nullptr, nullptr);
    quitSignals.drain();
    if (quitSignals.received() != 0)
        return platform::signalExitStatus(quitSignals.received());
    return status != 0 ? status : w.exitStatus();
}
