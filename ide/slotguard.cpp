// The end of the application after an exception caught at a slot.
#include "ide/slotguard.h"

#include <QCoreApplication>
#include <string>

#include "base/qt/messagebox.h"

void endAfterException(const std::exception& e) {
    showMessageBox(std::string("Exception: ") + e.what());
    QCoreApplication::exit(1);
}
