// The settings store's names, and writing a record's changed keys to it.
#include "base/qt/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

#include "base/qt/qtstrings.h"
#include "platform/linuxfiles.h"

const char* const settingsOrganisation = "vornicmobile.com";
const char* const settingsApplication = "VornicMobile";

QString writeChangedSettings(SettingValues& read, const SettingValues& now) {
    QSettings store(settingsOrganisation, settingsApplication);
    bool changed = false;
    for (size_t i = 0; i < now.size(); ++i) {
        if (i < read.size() && now[i].second == read[i].second) continue;
        store.setValue(now[i].first, now[i].second);
        changed = true;
    }
    if (!changed) return QString();
    store.sync();
    if (store.status() == QSettings::NoError) {
        read = now;
        return QString();
    }
    // Qt tells only that it failed: the file's place says why.
    const QString file = store.fileName();
    const std::string osFile = toStdStringPath(file);
    std::string reason = platform::whyFileCannotBeReplaced(osFile);
    if (reason.empty())
        reason = store.status() == QSettings::FormatError ? "its text is not in the settings' form"
                                                          : "it could not be written";
    // A link's own folder may well take files: the file it leads to is named too, as the
    // system finds it, or, where nothing is there (a dangling link), as the link says.
    QString target = QFileInfo(file).canonicalFilePath();
    if (const std::string end = platform::linkEnd(osFile); target.isEmpty() && end != osFile)
        target = QDir::cleanPath(fromStdStringPath(end));
    const QString linked = !target.isEmpty() && target != file ? " (a link to " + target + ")" : QString();
    return "Could not save the settings to " + file + linked + ": " + QString::fromLocal8Bit(reason.c_str());
}

void tellSettingsFailure(const QString& failed) {
    if (!failed.isEmpty()) std::fprintf(stderr, "%s\n", failed.toLocal8Bit().constData());
}
