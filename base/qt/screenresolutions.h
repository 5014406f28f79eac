// The sixteen output-window resolutions, indexed by the screen mode and by the app builders.
#pragma once

#include <array>

class QComboBox;

struct ScreenResolution {
    int height;
    int width;
};

constexpr int screenResolutionCount = 16;
constexpr int defaultScreenMode = 3;  // 1152x864

// Landscape sizes; portrait swaps them where they are used.
inline constexpr std::array<ScreenResolution, screenResolutionCount> screenResolutions{{
    {480, 640},    {600, 800},    {768, 1024},   {864, 1152},
    {1200, 1600},  {720, 1280},   {768, 1366},   {900, 1600},
    {1080, 1920},  {1440, 2560},  {2160, 3840},  {800, 1280},
    {900, 1440},   {1050, 1680},  {1200, 1920},  {1600, 2560},
}};

// Appends one "WxH (a:b)" item per resolution, in index order, then makes item 3 current
// (whatever the combo held before).
void fillResolutionCombo(QComboBox* combo);
