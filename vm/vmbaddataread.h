// Thrown by VelVM::valueToString when a value leads to a word outside the data memory (a
// dangling or corrupt address): the whole text fails, and the watch says so.
#pragma once

#include <exception>

class vmBadDataRead : public std::exception {
public:
    const char* what() const noexcept override { return "Data read outside the data memory"; }
};
