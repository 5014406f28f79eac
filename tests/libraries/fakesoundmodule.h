// A recording sound module for the sound library's tests: a shared module with the thirteen
// functions, which logs each call with its arguments and answers as the test scripts it.
// The test links it and the library loads the same file, so both see one state.
#pragma once

#include <string>
#include <vector>

struct FakeSoundModule {
    std::vector<std::string> calls;  // "Init(10)", "LoadSound(/folder/a.wav)", ...
    int nextSound = 100;             // LoadSound's answer, counting up; 0: every load fails
    int voice = 7;                   // DoPlaySound's answer
    bool musicPlaying = false;
    std::string error;               // what GetError writes
    bool unterminatedError = false;  // GetError fills the whole buffer and writes no NUL
};

FakeSoundModule& fakeSoundModule();
