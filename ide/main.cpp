// The entry: the command line decides whether the IDE shows, opens a file or runs one.
#include <QApplication>
#include <csignal>
#include <exception>
#include <string>

#include "base/qt/messagebox.h"
#include "ide/argumentparser.h"
#include "ide/ideresources.h"
#include "ide/quitsignalwatcher.h"
#include "ide/vornicmobileeditor.h"

int main(int argc, char** argv) {
    // Past a file-size limit a save fails with "File too large" instead of ending the IDE
    // with the unsaved text. What the IDE starts gets the default back.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    initIdeResources();

    ArgumentParser arguments;
    if (arguments.error) {
        showMessageBox(arguments.getError());
        return 1;
    }
    try {
        VornicMobileEditor editor;
        // From here a kill, a session's end or Ctrl+C closes the IDE as its close button does,
        // after ending what it started; whenever it comes, a box of the start-up's open included.
        bool closedBySignal = false;
        QuitSignalWatcher quitSignals;
        QObject::connect(&quitSignals, &QuitSignalWatcher::quitRequested, &editor, [&] {
            if (!editor.closeForQuitSignal()) return;
            closedBySignal = true;
            QCoreApplication::quit();  // every loop that runs ends, a box's too
        });
        bool show = true;
        switch (arguments.command) {
        case ArgumentParser::EditFile:
            editor.openFileFromCommandLine(arguments.filename());
            break;
        case ArgumentParser::RunFile:
            // A file that cannot be read is not run as an empty program, nor one whose kept
            // text the user chose to see: the IDE shows both instead.
            if (editor.openFileFromCommandLine(arguments.filename())) {
                editor.compileAndRunFromCommandLine();
                show = false;
            }
            break;
        default:
            break;
        }
        // Ended during the start-up: no loop would take a quit any more.
        if (closedBySignal) return 0;
        if (show) editor.show();
        return app.exec();
    } catch (const std::exception& e) {
        showMessageBox(std::string("Exception: ") + e.what());
        return 1;
    }
}
