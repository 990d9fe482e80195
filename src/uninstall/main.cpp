#include "platform/system/display.h"
#include "platform/system/places.h"
#include "platform/system/qtmessages.h"
#include "platform/system/qtruntimefolder.h"
#include "platform/widgets/uiservice.h"
#include "uninstall/purgix.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    platform::ignoreRelativeXdgPlaces();
    // Qt aborts when it finds no display; it falls back on the offscreen
    // platform instead. The question is the user's to answer, so without a
    // display nothing is removed.
    platform::QtMessages qtMessages;
    platform::DisplayChoice display;
    // Qt makes a runtime folder of its own while it starts where the session
    // gives none: it looks into a private one of ours instead.
    platform::QtRuntimeFolder runtimeFolder;
    QApplication app(argc, argv);
    runtimeFolder.end();
    qtMessages.platformChosen();
    if (!display.opened()) {
        std::fprintf(stderr, "purgix: %s; nothing was removed.\n", display.problem().toLocal8Bit().constData());
        return 2;
    }
    platform::QtUiService ui;
    ui.answerWithoutDisplay = true;
    return purgixMain(app.arguments().mid(1), ui) ? 0 : 1;
}
