// The settings store's names.
#include "base/qt/settingsstore.h"

const char* const settingsOrganisation = "vornicmobile.com";
const char* const settingsApplication = "VornicMobile";
