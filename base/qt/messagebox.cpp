// Message boxes, with the headless seam the tests answer through.
#include "base/qt/messagebox.h"

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/qt/qtstrings.h"

namespace {
// This hook serves only showMessageBox; the dialogs in idedialogs.cpp have their own.
MessageBoxHook messageBoxHook;
}

void setMessageBoxHook(MessageBoxHook hook) { messageBoxHook = std::move(hook); }

bool headlessDialogs() {
    // Only the exact value "1" turns headless mode on; "true" or "01" does not.
    const char* value = std::getenv("VORNIC_HEADLESS_DIALOGS");
    return value && std::strcmp(value, "1") == 0;
}

void showMessageBox(const std::string& text) {
    if (messageBoxHook) {
        messageBoxHook(text);
        return;
    }
    if (headlessDialogs()) {
        // The Latin-1 text is re-encoded as UTF-8, so standard error carries the same characters
        // the box would show.
        std::fprintf(stderr, "MESSAGEBOX: %s\n", fromStdStringLatin1(text).toUtf8().constData());
        std::fflush(stderr);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), fromStdStringLatin1(text), QMessageBox::Ok);
    box.exec();
}
