// What the machine tells its owner when a long-running function ends or is dropped, so an
// idle timer stopped while it waited can start again.
#pragma once

class IVMLongRunningFnDoneNotified {
public:
    // dropped: true when the call was cancelled (new call, restart, new program), false when
    // it finished.
    virtual void longRunningFnDone(bool dropped) = 0;

protected:
    ~IVMLongRunningFnDoneNotified() = default;
};
