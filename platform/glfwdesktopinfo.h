// The primary screen's size from GLFW's primary monitor (the screen the output window opens on).
#pragma once

#include "platform/idesktopinfo.h"

class GlfwDesktopInfo final : public IDesktopInfo {
public:
    int primaryScreenWidth() override;
    int primaryScreenHeight() override;
};
