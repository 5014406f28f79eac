// A library call that must wait (sleeping, timer waits, line input): it stays pending in the
// machine across time slices until it reports that it is done.
#pragma once

// Contract for implementers:
// - Capture everything needed from the call's parameters when the object is created, inside
//   the library function: the arguments are gone from the value stack by the time poll runs.
// - The object may be deleted inside endLongRunningFunction, so a poll that finishes calls it
//   as its very last action; cancel may be followed by deletion at once.
// - endLongRunningFunction takes no argument: an object that was dropped (cancelled) must not
//   call it afterwards, or it would complete the next pending call.
class IDLL_Vornic_LongRunningFunction {
public:
    virtual ~IDLL_Vornic_LongRunningFunction() = default;
    // true: the machine polls at every time slice instead of running instructions; false:
    // the object finishes on its own (from events) and the IDE waits for the notification.
    virtual bool needsPolling() = 0;
    // true: the machine deletes the object when it ends or is dropped.
    virtual bool deleteWhenDone() = 0;
    virtual void poll() = 0;     // one step of the work
    virtual void cancel() = 0;   // the call is dropped before it finished
};
