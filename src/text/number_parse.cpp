#include "text/number_parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "ascii/character_class.h"
#include "records/door_error.h"

namespace {

// Reads a text left to right, stepping over the blanks, tabs and line ends that may stand
// anywhere in a number, even between its digits.
class NumberCursor {
public:
    explicit NumberCursor(std::string_view text) : text_(text) {}

    // The next significant byte, or 0 at the end of the text.
    char peek() {
        while (pos_ < text_.size() && isSkipped(text_[pos_])) ++pos_;
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    void advance() { ++pos_; }

private:
    static bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    std::string_view text_;
    std::size_t pos_ = 0;
};

int digitValue(char c, int base) {
    int value = -1;
    if (isDigit(c)) value = c - '0';
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < base ? value : -1;
}

// The digits after &H, &O or a lone &: a whole number, however long.
double parseBased(NumberCursor& in, int base) {
    double value = 0;
    for (int digit; (digit = digitValue(in.peek(), base)) >= 0; in.advance())
        value = value * base + digit;
    return value;
}

// Power of ten of the first non-zero digit of plain digits with an optional point ("0.05"
// gives -2, "120" gives 2): tells a value too large for a double from one too small.
long leadingPower(std::string_view digits) {
    const std::size_t point = std::min(digits.find('.'), digits.size());
    const std::size_t lead = digits.find_first_not_of("0.");
    if (lead == std::string_view::npos) return 0;
    return lead < point ? static_cast<long>(point - lead) - 1 : static_cast<long>(point) - static_cast<long>(lead);
}

// Sign, digits, decimal point and exponent are gathered into a plain "12.5e+3" form and
// converted by from_chars, which rounds correctly and knows no locale.
double parseDecimal(NumberCursor& in) {
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.advance();
    }
    std::string form;
    bool anyDigit = false;
    bool pointSeen = false;
    for (char c; (c = in.peek()) != '\0'; in.advance()) {
        if (isDigit(c)) {
            anyDigit = true;
        } else if (c == '.' && !pointSeen) {
            pointSeen = true;
        } else {
            break;
        }
        form += c;
    }
    if (!anyDigit) return 0;
    const long power = leadingPower(form);

    long exponent = 0;
    const char letter = in.peek();
    if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
        in.advance();
        bool negativeExponent = false;
        if (in.peek() == '+' || in.peek() == '-') {
            negativeExponent = in.peek() == '-';
            in.advance();
        }
        // Capped so that a long run of exponent digits cannot overflow; the cap lies far
        // beyond the range of a double either way.
        for (; isDigit(in.peek()); in.advance())
            if (exponent < 100000) exponent = exponent * 10 + (in.peek() - '0');
        if (negativeExponent) exponent = -exponent;
        form += 'e';
        form += std::to_string(exponent);
    }

    double value = 0;
    const auto result = std::from_chars(form.data(), form.data() + form.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = power + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

}  // namespace

double parseNumber(std::string_view text) {
    NumberCursor in(text);
    if (in.peek() != '&') return parseDecimal(in);
    in.advance();
    const char prefix = in.peek();
    if (prefix == 'H' || prefix == 'h') {
        in.advance();
        return parseBased(in, 16);
    }
    if (prefix == 'O' || prefix == 'o') in.advance();
    return parseBased(in, 8);
}

namespace {

// Nearest whole number, a value exactly halfway going to the even neighbour; independent of
// the floating-point rounding mode.
double roundHalfEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5) return below;
    if (fraction > 0.5) return below + 1;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

template <typename Int>
Int toNearest(double value) {
    const double rounded = roundHalfEven(value);
    // Written so that NaN fails the test too.
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<Int>::max())))
        throw DoorError{errorCode::overflow};
    return static_cast<Int>(rounded);
}

}  // namespace

std::int16_t toInt16(double value) { return toNearest<std::int16_t>(value); }
std::int32_t toInt32(double value) { return toNearest<std::int32_t>(value); }

bool holdsNumber(std::string_view text) {
    NumberCursor in(text);
    char c = in.peek();
    if (c == '&') {
        in.advance();
        int base = 8;
        if (const char letter = in.peek(); letter == 'H' || letter == 'h' || letter == 'O' || letter == 'o') {
            base = letter == 'H' || letter == 'h' ? 16 : 8;
            in.advance();
        }
        return digitValue(in.peek(), base) >= 0;
    }
    if (c == '+' || c == '-') {
        in.advance();
        c = in.peek();
    }
    if (c == '.') {
        in.advance();
        c = in.peek();
    }
    return isDigit(c);
}
