// GLFW set up once for the process, by whichever part needs it first.
#pragma once

namespace platform {

// Initialises GLFW unless this already did, and terminates it when the process exits. False
// when GLFW cannot start (no display); glfwGetError then says why.
bool startGlfw();

}  // namespace platform
