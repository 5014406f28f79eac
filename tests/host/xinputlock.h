// The X server's pointer and input focus are shared by every test process running at once on
// it: a test that moves them or opens a window that takes the focus holds this lock.
#pragma once

class XInputLock {
public:
    XInputLock();  // waits for the lock
    ~XInputLock();
    XInputLock(const XInputLock&) = delete;
    XInputLock& operator=(const XInputLock&) = delete;

private:
    int fd = -1;
};
