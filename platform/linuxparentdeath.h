// A child that ends with the process that started it, however that process ends (a kill
// too): the kernel sends the child SIGTERM when its parent goes.
#pragma once

#include <cstdint>

namespace platform {

// In the child between fork and exec, parent being the pid of the process that forked. The
// kernel watches the thread that forked, not the whole process: call it only in children
// whose starting thread outlives them. A child whose parent went before the request took
// hold ends at once.
void endWithParent(int64_t parent);

}  // namespace platform
