// Ending a waited-for tool as a user can, for the builder dialogs' tests.
#include "tests/appbuild/kit/toolending.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "appbuild/appdialogbase.h"
#include "appbuild/runprocess.h"
#include "tests/appbuild/kit/buildlog.h"
#include "tests/appbuild/kit/standintools.h"

// Gives the text a test prints in its trace for each ending.
const char* toolEndingName(ToolEnding ending) {
    switch (ending) {
    case ToolEnding::ByClose: return "Close";
    case ToolEnding::ByQuit: return "a quit signal";
    case ToolEnding::ByCancelledQuit: return "a quit signal, then Cancel";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

void endWaitedForTool(ToolEnding ending, AppDialogBase* dialog, const std::vector<long>& pids) {
    switch (ending) {
    case ToolEnding::ByClose:
        // Finds the child named "buttonBox" and clicks its Close button, as a user would.
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Close)->click();
        return;
    case ToolEnding::ByQuit:
        // stopTools runs before the dialog's endForQuit, and QCoreApplication::quit comes last to
        // end the event loop.
        stopTools();
        dialog->endForQuit();
        QCoreApplication::quit();
        return;
    case ToolEnding::ByCancelledQuit:
        stopTools();
        // Waits up to 2000 ms until no pid in pids is alive, zombies counting as gone, and only
        // then calls allowToolsAgain.
        waitUntil(
            [&] {
                for (long pid : pids)
                    if (processAlive(pid)) return false;
                return true;
            },
            2000);
        allowToolsAgain();
        return;
    }
}

// The expected last log line for each ending: tool "adb" with ByClose gives "adb was stopped".
QString stoppedToolLineFor(const QString& tool, ToolEnding ending) {
    switch (ending) {
    case ToolEnding::ByClose: return tool + " was stopped";
    case ToolEnding::ByQuit: return tool + " was stopped: Vornic Mobile was asked to quit";
    case ToolEnding::ByCancelledQuit:
        return tool + " was stopped when Vornic Mobile was asked to quit; the quit was cancelled";
    }
    return QString();
}
