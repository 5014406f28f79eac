// The settings store's names, and writing a record's changed keys to it.
#include "base/qt/settingsstore.h"

#include <QFile>
#include <QSettings>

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
    std::string reason = platform::whyFileCannotBeReplaced(QFile::encodeName(store.fileName()).toStdString());
    if (reason.empty())
        reason = store.status() == QSettings::FormatError ? "its text is not in the settings' form"
                                                          : "it could not be written";
    return "Could not save the settings to " + store.fileName() + ": " + QString::fromLocal8Bit(reason.c_str());
}
