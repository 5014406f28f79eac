// The Windows player's header from the options.
#include "appbuild/windowsstandaloneheader.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "appbuild/windowsappsettings.h"
#include "base/qt/qtstrings.h"
#include "base/qt/screenresolutions.h"
#include "vm/vmstreamwriter.h"

// The field is zeroed first and at most 255 bytes are copied, so the last byte stays zero and the
// bytes after the text are zero too.
void copyToFixedBuffer(char (&field)[WindowsStandaloneHeader::textFieldSize], const QString& value) {
    std::memset(field, 0, sizeof field);
    const std::string text = toStdStringLatin1(value.left(WindowsStandaloneHeader::textFieldSize - 1));
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

WindowsStandaloneHeader WindowsStandaloneHeader::fromOptions(const WindowsAppSettings& options) {
    const int index = options.resolutionIndex;
    // Checked before screenResolutions is indexed with index - 1, which is valid only for 1 to 16.
    if (index < WindowsAppSettings::desktopResolution || index > WindowsAppSettings::lastResolutionIndex)
        throw std::runtime_error("Invalid resolution: " + std::to_string(index));
    WindowsStandaloneHeader header;
    copyToFixedBuffer(header.title, options.title);
    copyToFixedBuffer(header.programName, QFileInfo(options.fileName).completeBaseName());
    header.useDesktopResolution = index == WindowsAppSettings::desktopResolution;
    if (index != WindowsAppSettings::desktopResolution) {
        const ScreenResolution& r = screenResolutions[size_t(index - 1)];
        // Width and height are swapped only in a window: index 3 (1024x768) in portrait gives
        // width 768 and height 1024, but full screen keeps 1024x768.
        const bool swap = options.portrait && !options.fullScreen;
        header.width = swap ? r.height : r.width;
        header.height = swap ? r.width : r.height;
    }
    // The chosen depth applies only in full screen; a window is written with 0, the desktop's
    // depth.
    header.colourDepth = uint8_t(options.fullScreen ? options.colourDepth : 0);
    header.fullScreen = options.fullScreen;
    header.border = options.border && !options.fullScreen;
    header.allowResizing = options.allowResizing && header.border;
    header.createWindowAtStart = options.createWindowAtStart;
    // The modes are narrowed to a byte unchecked here; load keeps them within their ranges.
    header.finishMode = uint8_t(options.finishMode);
    header.errorMode = uint8_t(options.errorMode);
    header.escQuits = options.escQuits;
    return header;
}

// Each field is written on its own in the player's order, so no struct padding reaches the stream:
// 4 + 256 + 256 + 1 + 4 + 4 + 8 bytes = 533.
void WindowsStandaloneHeader::write(std::ostream& out) const {
    vmStreamWriter w(out);
    w.i32(version);
    out.write(title, textFieldSize);
    out.write(programName, textFieldSize);
    w.u8(useDesktopResolution);
    w.i32(width);
    w.i32(height);
    for (uint8_t flag : {colourDepth, fullScreen, border, allowResizing, createWindowAtStart, finishMode, errorMode, escQuits})
        w.u8(flag);
}
