/*
 * Turns the ZANDROFT_IDLE_MINUTES variable into a limit in whole minutes, or into a problem
 * message when its text is unusable, and words a limit for display.
 */
#include "session/idle_limit.h"

#include <charconv>
#include <optional>
#include <string>

#include "records/environment.h"

namespace {

// Far beyond any sensible limit, and small enough that no count of milliseconds overflows.
constexpr long maxMinutes = 1'000'000;

}  // namespace

IdleSetting idleSetting(const char* value) {
    IdleSetting setting;
    if (value == nullptr) return setting;
    setting.text = value;
    // An empty value counts as unset: no problem is reported.
    if (setting.text.empty()) return setting;
    long minutes = 0;
    const char* const end = setting.text.data() + setting.text.size();
    const auto [stop, error] = std::from_chars(setting.text.data(), end, minutes);
    // Parsing stops at the first non-digit, so "15m" yields 15 but is refused because stop falls
    // short of end; a leading blank or plus sign fails outright.
    if (error != std::errc{} || stop != end || minutes < 0 || minutes > maxMinutes) {
        setting.problem = "ZANDROFT_IDLE_MINUTES=" + setting.text + " is not a number of minutes from 0 to " +
                          std::to_string(maxMinutes) + ": no idle limit";
        return setting;
    }
    setting.limit = std::chrono::minutes(minutes);
    return setting;
}

IdleSetting readIdleSetting(const Environment& env) {
    const std::optional<std::string> value = env.variable("ZANDROFT_IDLE_MINUTES");
    // The pointer lives only as long as value; idleSetting copies the text before returning.
    return idleSetting(value ? value->c_str() : nullptr);
}

std::string idleLimitText(std::chrono::minutes limit) {
    if (limit.count() == 0) return "none";
    return std::to_string(limit.count()) + (limit.count() == 1 ? " minute" : " minutes");
}
