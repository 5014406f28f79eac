// The 533 bytes of display and start-up options the Windows player reads ahead of the
// program in its resource "BIN" 101: packed, little-endian, in the order of the fields.
#pragma once

#include <QString>
#include <cstdint>
#include <ostream>

struct WindowsAppSettings;

struct WindowsStandaloneHeader {
    static constexpr int size = 533;
    static constexpr int textFieldSize = 256;

    int32_t version = 1;
    char title[textFieldSize] = {};
    char programName[textFieldSize] = {};  // the program file's name without ".exe"
    uint8_t useDesktopResolution = 0;
    int32_t width = 0;                     // 0 with the desktop's resolution
    int32_t height = 0;
    uint8_t colourDepth = 0;               // the chosen depth in full screen, else 0 (desktop)
    uint8_t fullScreen = 0;
    uint8_t border = 0;                    // never in full screen
    uint8_t allowResizing = 0;             // only with a border
    uint8_t createWindowAtStart = 0;
    uint8_t finishMode = 0;
    uint8_t errorMode = 0;
    uint8_t escQuits = 0;

    // Throws std::runtime_error "Invalid resolution: " + the index for an index outside 0 to 16.
    static WindowsStandaloneHeader fromOptions(const WindowsAppSettings& options);
    void write(std::ostream& out) const;
};

// Zeros the field, then copies the Latin-1 form of the value's first 255 characters (up to a
// NUL in it; '?' for characters outside Latin-1), so the field always ends in a zero.
void copyToFixedBuffer(char (&field)[WindowsStandaloneHeader::textFieldSize], const QString& value);
