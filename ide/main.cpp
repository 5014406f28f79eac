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
    // with the unsaved text.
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
        // From here a session's end or a kill ends the IDE as a close does, with what it started.
        QuitSignalWatcher quitSignals;
        QObject::connect(&quitSignals, &QuitSignalWatcher::quitRequested, &editor,
                         &VornicMobileEditor::quitWithoutAsking);
        switch (arguments.command) {
        case ArgumentParser::EditFile:
            editor.openFileFromCommandLine(arguments.filename());
            editor.show();
            break;
        case ArgumentParser::RunFile:
            // A file that cannot be read is not run as an empty program.
            if (editor.openFileFromCommandLine(arguments.filename()))
                editor.compileAndRunFromCommandLine();
            else
                editor.show();
            break;
        default:
            editor.show();
            break;
        }
        return app.exec();
    } catch (const std::exception& e) {
        showMessageBox(std::string("Exception: ") + e.what());
        return 1;
    }
}
