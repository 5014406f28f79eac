// The system's information sound. Nothing plays until the host installs a player (the IDE
// installs its toolkit's beep), so headless runs stay silent.
#pragma once

#include <functional>

void setInformationBeep(std::function<void()> player);
void informationBeep();
