#pragma once
#include <chrono>
#include <string>

class Environment;

// ZANDROFT_IDLE_MINUTES: how long a caller may send no key at a prompt or a paging wait before
// the session ends. Unset, empty or 0: no limit.
struct IdleSetting {
    std::string text;                 // as set; empty when unset
    std::chrono::minutes limit{0};    // zero: no limit
    std::string problem;              // why a value that is set gives no limit, for the log
};

IdleSetting readIdleSetting(const Environment& env);
// The same with the value given; null stands for an unset variable.
IdleSetting idleSetting(const char* value);
// "N minute(s)" or "none", as the log and the check name it.
std::string idleLimitText(std::chrono::minutes limit);
