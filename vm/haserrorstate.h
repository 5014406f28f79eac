// The error base of every component that can fail: an error flag and the last error text.
#pragma once

#include <string>

class HasErrorState {
public:
    bool error = false;     // cleared by writing false; the old text stays readable
    std::string errorText;

    virtual void setError(const std::string& text) {
        error = true;
        errorText = text;
    }
    virtual ~HasErrorState() = default;

    std::string getError() const { return errorText; }
};
