// The ".webassemblyoptions" file: version 1, one value a line.
#include "appbuild/webassemblyappsettings.h"

#include "appbuild/optionfile.h"
#include "base/qt/screenresolutions.h"

namespace {
// load refuses any file whose first number differs, so a change to the fields' order or count
// needs a new version here.
constexpr int fileVersion = 1;
}  // namespace

bool WebAssemblyAppSettings::load(const QString& path) {
    OptionFileReader file;
    if (!file.open(path) || file.number() != fileVersion) return false;
    // Read in exactly the order save writes them: three texts, two numbers, three flags, the built
    // folder, then the assets; neither side can change alone.
    outputFolder = file.text();
    title = file.text();
    fileName = file.text();
    displayMode = file.number();
    resolutionIndex = file.number();
    // A combo box cannot show another index, and the build has no size for it.
    if (resolutionIndex < 0 || resolutionIndex >= screenResolutionCount) resolutionIndex = 0;
    fullscreenAllowed = file.flag();
    fullscreenResize = file.flag();
    fullscreenHideCursor = file.flag();
    builtProjectFolder = file.text();
    assetFiles = file.assetList();
    return true;
}

QString WebAssemblyAppSettings::save(const QString& path) const {
    OptionFileWriter file;
    file.number(fileVersion);
    file.text(outputFolder);
    file.text(title);
    file.text(fileName);
    file.number(displayMode);
    file.number(resolutionIndex);
    file.flag(fullscreenAllowed);
    file.flag(fullscreenResize);
    file.flag(fullscreenHideCursor);
    file.text(builtProjectFolder);
    file.list(assetFiles);
    // The reason the write failed, or empty once written.
    return file.save(path);
}
