// The one way the system shows a plain message box.
#pragma once

#include <functional>
#include <string>

// Modal, without parent and title, the text read as Latin-1, a single OK button.
void showMessageBox(const std::string& text);

// Test scaffolding: a hook that receives the text instead of showing a box. With the
// environment variable VORNIC_HEADLESS_DIALOGS=1 the text is written to standard error as
// "MESSAGEBOX: <text>" and the box is answered at once. An empty hook restores the box.
using MessageBoxHook = std::function<void(const std::string& text)>;
void setMessageBoxHook(MessageBoxHook hook);
bool headlessDialogs();
