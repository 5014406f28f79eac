// The hooks the scripted dialogs install.
#include "tests/appbuild/kit/scripteddialogs.h"

#include "base/qt/messagebox.h"
#include "base/qt/shellopener.h"

ScriptedDialogs::ScriptedDialogs() {
    // Each text is recorded before onMessage runs, so the callback already finds it in messages.
    setMessageBoxHook([this](const std::string& text) {
        messages.push_back(text);
        if (onMessage) onMessage(text);
    });
    setIdeDialogHook([this](const IdeDialogRequest& request) {
        dialogs.push_back(request);
        // The request is recorded first. With no scripted answer left, a Question or
        // OkCancelQuestion gets "Cancel" and every other kind gets an empty string; otherwise the
        // front answer is used and removed, in the order the requests come.
        if (answers.empty()) {
            bool question = request.kind == IdeDialogKind::Question ||
                            request.kind == IdeDialogKind::OkCancelQuestion;
            return question ? QString("Cancel") : QString();
        }
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    });
    setShowInExplorerHook([this](const QString& path) { shownInExplorer << path; });
    setShellOpenHook([this](const QUrl& url) {
        openedUrls.push_back(url);
        // Without onOpen, every URL counts as opened.
        return onOpen ? onOpen(url) : true;
    });
    setStartDetachedHook([this](const QString& program, const QString& folder, const QStringList& arguments) {
        detachedStarts.push_back({program, folder, arguments});
        return true;
    });
}

// Every hook the constructor set is reset to nullptr, because each installed lambda captures this.
ScriptedDialogs::~ScriptedDialogs() {
    setStartDetachedHook(nullptr);
    setShellOpenHook(nullptr);
    setShowInExplorerHook(nullptr);
    setIdeDialogHook(nullptr);
    setMessageBoxHook(nullptr);
}
