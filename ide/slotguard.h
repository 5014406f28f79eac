// Exceptions must not unwind through Qt's event loop: a slot that fails ends the application
// the way a failure at start-up does, with the "Exception: " box and exit code 1.
#pragma once

#include <exception>

void endAfterException(const std::exception& e);

template <typename Body>
void guardSlot(Body body) {
    try {
        body();
    } catch (const std::exception& e) {
        endAfterException(e);
    }
}
