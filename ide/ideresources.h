// The IDE's compiled-in resources (icons) live in a static library: register them before use.
#pragma once

void initIdeResources();
