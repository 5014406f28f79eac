// vornic-tool-guardian IDE TOOL: the guardian of one tool's process group, executed by the
// IDE's tool start in place of the IDE's copy, so that it holds none of the IDE's memory for as
// long as the tool runs (platform/linuxgroupguardian.h).
#include <cstdlib>

#include "platform/linuxgroupguardian.h"

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    char* end = nullptr;
    const long long ide = std::strtoll(argv[1], &end, 10);
    if (*end || ide <= 0) return 64;
    const long long tool = std::strtoll(argv[2], &end, 10);
    // Started by hand, it would end the group of whoever started it.
    if (*end || !platform::canGuard(tool)) return 64;
    platform::runToolGuardian(ide, tool);
}
