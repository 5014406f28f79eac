// The three project-folder rules.
#include "appbuild/projectfolders.h"

#include "appbuild/buildfiles.h"

namespace {

// withTrailingSeparator is applied twice: once so the name joins the folder after a separator, and
// once so the project folder itself ends in one.
QString projectFolderBelow(const QString& outputFolder, const char* name) {
    return withTrailingSeparator(withTrailingSeparator(outputFolder) + name);
}

}  // namespace

QString androidProjectFolder(const QString& outputFolder) {
    return projectFolderBelow(outputFolder, "vornicmobile_android_project");
}

QString webAssemblyProjectFolder(const QString& outputFolder) {
    return projectFolderBelow(outputFolder, "vornicmobile_webassembly_project");
}

QString windowsProjectFolder(const QString& outputFolder) {
    return projectFolderBelow(outputFolder, "vornicmobile_windows_project");
}
