// One lock file for each X display, held with flock.
#include "xinputlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

XInputLock::XInputLock() {
    const char* display = std::getenv("DISPLAY");
    std::string name = "/tmp/vornic-xinput";
    for (const char* p = display ? display : ""; *p; ++p)
        name += (*p == ':' || *p == '/' || *p == '.') ? '-' : *p;
    fd = open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        flock(fd, LOCK_EX);
}

XInputLock::~XInputLock() {
    if (fd >= 0)
        close(fd);  // releases the lock
}
