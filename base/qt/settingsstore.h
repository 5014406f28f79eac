// The settings store's names: the IDE's settings and the app builders' tool paths live under
// the same organisation and application.
#pragma once

extern const char* const settingsOrganisation;
extern const char* const settingsApplication;
