#pragma once
#include <cstddef>

// What a file read looks at while it runs long or waits for input: the session's signals and the
// caller's line. The floors that read files know neither, so the floors that do hand it down.
class InputWatch {
public:
    virtual ~InputWatch() = default;
    // After `inputBytes` more bytes of input; called at least every 64 KiB. It throws to end the
    // read by a way out of the session, and is cheap when there is nothing to do.
    virtual void lookUp(std::size_t inputBytes) = 0;
    // The same look without delay: a wait for input ended without bytes, or a call was
    // interrupted by a signal.
    virtual void lookUpNow() = 0;
    // Called before a wait for input blocks: what is held back for the caller goes out first.
    virtual void waitingForInput() {}
    // A descriptor whose hang-up must also end a wait for input, or -1.
    virtual int hangUpHandle() const { return -1; }
    // The longest a wait for input may block before lookUpNow runs again, in milliseconds; -1
    // when only the descriptors above need watching.
    virtual int waitLimitMs() const { return -1; }
};
