// The settings store's names: the IDE's settings and the app builders' tool paths live under
// the same organisation and application. And the one way a record writes its keys back.
#pragma once

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

extern const char* const settingsOrganisation;
extern const char* const settingsApplication;

// A record's keys with their values, in the store's order.
using SettingValues = std::vector<std::pair<const char*, QVariant>>;

// Sets in the store only the keys whose values differ from those the record read (the same
// keys, in the same order), then writes the store: a value another IDE wrote meanwhile stays
// as it wrote it, since the store merges what is set into its file as it is on disk. Why the
// store could not be written ("Could not save the settings to FILE: REASON", the file a link
// leads to named too, also when nothing is there), or empty; on empty read becomes now.
QString writeChangedSettings(SettingValues& read, const SettingValues& now);
// A failure it answered, on standard error: the records are written as the IDE closes, when
// no box could be seen.
void tellSettingsFailure(const QString& failed);
