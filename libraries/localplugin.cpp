// The built-in libraries' shared base: the error text copy and the REAL to INT conversion.
#include "libraries/localplugin.h"

#include <algorithm>
#include <climits>
#include <cstring>

int LocalPlugin::getError(char* buffer) {
    std::size_t n = std::min<std::size_t>(errorText.size(), DLL_ERROR_BUFFER_SIZE - 1);
    std::memcpy(buffer, errorText.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int truncateToInt(double value) {
    // The comparison is false for NaN, which lands on the indefinite value too.
    if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int>(value);
    return INT_MIN;
}

int truncateToInt(float value) { return truncateToInt(static_cast<double>(value)); }
