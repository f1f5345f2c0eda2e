#pragma once
#include <string>
#include <string_view>

// The sysop's record of a session: one line for each event (the start, each search, every
// failure, the way out). Nothing written here reaches the caller or the local screen.
class EventLog {
public:
    virtual ~EventLog() = default;
    // One event, in words and without a line end; the writer adds the time, the process id and
    // the line end, and writes the whole line at once.
    virtual void writeLine(std::string_view event) = 0;
    // False for a session that keeps no log, so that costly details need not be worked out.
    virtual bool enabled() const { return true; }
    // Why the log stopped taking lines, given once and empty after that and before: the sysop
    // is told, and nothing more is written to it.
    virtual std::string takeFailure() { return {}; }
};

// A session without ZANDROFT_LOG: nothing is written anywhere.
class NullEventLog final : public EventLog {
public:
    void writeLine(std::string_view) override {}
    bool enabled() const override { return false; }
};

// The log of a host that names none; it holds no state, so one serves every Door.
inline EventLog& noEventLog() {
    static NullEventLog none;
    return none;
}
