// Scripted answers to every dialog a builder can show: message boxes, questions, file and
// folder choosers, Explorer, the desktop's opener and detached starts are recorded in order,
// and questions and choosers take their answers from a script. Lives for one test; the hooks
// go with it.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/qt/idedialogs.h"

class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Given to questions and choosers in turn: "OK", "Cancel", "Yes", "No", a path, several
    // paths one a line. When none is left, questions are cancelled and choosers give "".
    std::deque<QString> answers;
    // Called with each message box's text once it is recorded (for example to act while a
    // dialog's modal loop runs).
    std::function<void(const std::string& text)> onMessage;

    std::vector<std::string> messages;         // showMessageBox texts
    std::vector<IdeDialogRequest> dialogs;     // questions, error boxes and choosers
    QStringList shownInExplorer;               // showInExplorer paths
    struct DetachedStart {
        QString program;
        QString folder;
        QStringList arguments;
    };
    std::vector<DetachedStart> detachedStarts;
    // URLs handed to the desktop's opener (a page to show in the browser); none reaches the
    // real one. onOpen, when set, acts as the opener and answers whether it could.
    std::vector<QUrl> openedUrls;
    std::function<bool(const QUrl& url)> onOpen;
};
