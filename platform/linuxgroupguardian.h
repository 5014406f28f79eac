// The guardian that leads a tool's process group: the tool runs in the group as its child;
// whatever the tool leaves running in the group is ended with it; and when the IDE dies,
// however it dies (a kill, a crash, the out-of-memory killer), the guardian ends the whole
// group, the tool's children and their children too.
#pragma once

#include <cstdint>

namespace platform {

// In the child between fork and exec, ide being the pid of the process that forked. The child
// becomes the leader of a new process group and its guardian, and forks the tool into that
// group. Only the tool returns, with default signals and none blocked, to be executed; a child
// that cannot fork returns as the tool itself, unguarded.
//
// The guardian never returns. It executes guardianProgram (a path; empty or failing: it goes on
// in the IDE's copy) as "guardianProgram IDE TOOL" with every signal blocked, so that it holds
// none of the IDE's memory, and that program calls runToolGuardian. Everything called before is
// async-signal-safe.
void guardToolProcessGroup(int64_t ide, const char* guardianProgram);

// The guardian's life, every signal blocked on entry. It ends as the tool ends (with its exit
// code, or by its signal), so that the IDE sees the tool's end in the guardian's; the group
// ends with the tool: members it left running are asked to end first and killed after the
// grace, as endProcessGroup does (a daemon that left the group by setsid is no member, and
// stays). Signals sent to the group reach the tool and leave the guardian waiting for it.
// After the IDE's own SIGTERM (endProcessGroup) it ends only once no other member runs, so
// that the group's output stays heard through the grace. Once the IDE has gone, it ends the
// group itself through platform::endProcessGroup. As a subreaper it adopts every orphan below
// it, so no child left means no member left. The end of the IDE's thread that started the
// tool is not taken for the IDE's. Async-signal-safe.
[[noreturn]] void runToolGuardian(int64_t ide, int64_t tool);

// Whether this process can be the guardian of tool: the leader of its group, tool its child.
bool canGuard(int64_t tool);

}  // namespace platform
