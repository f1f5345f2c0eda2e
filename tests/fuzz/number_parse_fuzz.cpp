// parseNumber over any text, then toInt16 and toInt32: no number is ever NaN, blanks change
// nothing wherever they stand, a plain run of digits reads as the standard library reads it, and
// each conversion gives the nearest integer (halves to even) or the overflow error, nothing else.
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "records/door_error.h"
#include "text/number_parse.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A sign and at most 15 digits: exact in a double, so the standard reading is the reference.
bool isPlainInteger(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (text.empty() || text.size() > 15) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

template <typename Int>
void checkConversion(double value, Int (*convert)(double)) {
    const double nearest = std::nearbyint(value);  // the default rounding: to nearest, halves to even
    const bool fits = nearest >= static_cast<double>(std::numeric_limits<Int>::min()) &&
                      nearest <= static_cast<double>(std::numeric_limits<Int>::max());
    try {
        const Int converted = convert(value);
        check(fits && static_cast<double>(converted) == nearest);
    } catch (const DoorError& error) {
        check(!fits && error.code == errorCode::overflow);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = parseNumber(text);
    check(!std::isnan(value));

    std::string unblanked;
    for (char c : text)
        if (!isBlank(c)) unblanked += c;
    const double again = parseNumber(unblanked);
    check(again == value || (std::isnan(again) && std::isnan(value)));
    if (isPlainInteger(unblanked)) check(value == std::strtod(unblanked.c_str(), nullptr));

    checkConversion<std::int16_t>(value, toInt16);
    checkConversion<std::int32_t>(value, toInt32);
    return 0;
}
