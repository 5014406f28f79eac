// The folder each builder makes below its output folder, and deletes before every build:
// output folder + "vornicmobile_<platform>_project/".
#pragma once

#include <QString>

// Each takes the option record's output folder. Example: /home/u/Games/build_Ball gives
// /home/u/Games/build_Ball/vornicmobile_android_project/ .
QString androidProjectFolder(const QString& outputFolder);
QString webAssemblyProjectFolder(const QString& outputFolder);
QString windowsProjectFolder(const QString& outputFolder);
