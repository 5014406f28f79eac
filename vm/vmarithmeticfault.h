// Thrown out of VelVM::run by INT division or remainder by 0, before any register changes
// and with ip still on the instruction. Callers skip the instruction (ip + 1) and treat the
// run as ended normally.
#pragma once

#include <exception>

class vmArithmeticFault : public std::exception {
public:
    const char* what() const noexcept override { return "Integer division fault"; }
};
