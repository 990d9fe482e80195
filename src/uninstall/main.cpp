#include "platform/widgets/programstart.h"
#include "platform/widgets/uiservice.h"
#include "uninstall/purgix.h"

#include <QApplication>

int main(int argc, char** argv)
{
    platform::ProgramStart start(argc, argv, platform::ProgramStart::QuitSignalsTaken::AsTheSystemDoes);
    if (start.refusedWithoutHome("purgix: no home folder: ", "; nothing was removed.\n"))
        return 2;
    // The question is the user's to answer, so without a display nothing is
    // removed.
    if (start.refusedWithoutDisplay("purgix: ", "; nothing was removed.\n"))
        return 2;
    platform::QtUiService ui;
    ui.answerWithoutDisplay = true;
    return purgixMain(start.application().arguments().mid(1), ui) ? 0 : 1;
}
