// The ".windowsoptions" file, version 1.
#include "appbuild/windowsappsettings.h"

#include <QFileInfo>

#include "appbuild/optionfile.h"
#include "appbuild/projectfolders.h"

namespace {

constexpr int fileVersion = 1;

// Both bounds are inclusive, and anything else takes the fallback: inRange(5, 0, 2, 1) is 1.
int inRange(int value, int first, int last, int fallback) { return value >= first && value <= last ? value : fallback; }

}  // namespace

bool WindowsAppSettings::load(const QString& path) {
    OptionFileReader in;
    // A file that cannot be opened or has another version changes no field; past this point the
    // fields are overwritten in the order save writes them.
    if (!in.open(path) || in.number() != fileVersion) return false;
    outputFolder = in.text();
    title = in.text();
    fileName = in.text();
    resolutionIndex = inRange(in.number(), desktopResolution, lastResolutionIndex, defaultResolutionIndex);
    portrait = in.flag();
    colourDepth = inRange(in.number(), DEPTH_DESKTOP, DEPTH_32, DEPTH_DESKTOP);
    stencil = in.flag();
    fullScreen = in.flag();
    border = in.flag();
    allowResizing = in.flag();
    createWindowAtStart = in.flag();
    // Unlike the other ranges, an out-of-range finish mode falls back to FINISH_WAIT_KEY, not to
    // the first value of the range.
    finishMode = inRange(in.number(), FINISH_CLOSE, FINISH_WAIT_CLOSE, FINISH_WAIT_KEY);
    errorMode = inRange(in.number(), ERROR_JUST_CLOSE, ERROR_WITH_LINE, ERROR_JUST_CLOSE);
    escQuits = in.flag();
    exeFile = in.text();
    assetFiles = in.assetList();
    return true;
}

QString WindowsAppSettings::save(const QString& path) const {
    OptionFileWriter out;
    // Fields are written in exactly the order load reads them; moving or adding one on only one
    // side shifts every field after it.
    out.number(fileVersion);
    out.text(outputFolder);
    out.text(title);
    out.text(fileName);
    out.number(resolutionIndex);
    out.flag(portrait);
    out.number(colourDepth);
    out.flag(stencil);
    out.flag(fullScreen);
    out.flag(border);
    out.flag(allowResizing);
    out.flag(createWindowAtStart);
    out.number(finishMode);
    out.number(errorMode);
    out.flag(escQuits);
    out.text(exeFile);
    out.list(assetFiles);
    return out.save(path);
}

// completeBaseName drops only the last suffix: "my.game.txt" gives "my.game.exe", and "game" gives
// "game.exe".
QString WindowsAppSettings::programFileName() const { return QFileInfo(fileName).completeBaseName() + ".exe"; }

QString WindowsAppSettings::distributedFolder() const { return windowsProjectFolder(outputFolder) + "distributed/"; }
