#include "text/number_parse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "records/door_error.h"

using namespace std::string_literals;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
// A NaN fails every ordered comparison, so a range check written as "too small or too large" would
// let it through. The overflow tests feed it in for that reason.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

TEST(ParseNumber, ReadsTheNumberAtTheStart) {
    struct Case {
        std::string text;
        double value;
    };
    // Size is judged on the finished value, not on the exponent alone: "0.0001E312" is 1e308 and
    // fits, although 1E312 would not. A second exponent ends the number, so "1E2E3" is 100, and a
    // sign before "&" leaves nothing to read, so "-&H10" is 0.
    const std::vector<Case> cases = {
        // no number at all
        {"", 0}, {"abc", 0}, {"-", 0}, {"+", 0}, {".", 0}, {"E5", 0}, {".E5", 0}, {"--5", 0}, {"$5", 0},
        // digits, sign and point
        {"42", 42}, {"+7", 7}, {"-7", -7}, {"007", 7}, {"3.25", 3.25}, {".5", 0.5}, {"5.", 5}, {"-.5", -0.5},
        {"0.1", 0.1},
        // blanks, tabs and line ends are skipped wherever they stand
        {"   12", 12}, {"4 2", 42}, {"\t-\r\n 5", -5}, {"1 . 5", 1.5}, {" 1 E 2", 100}, {"  ", 0},
        // exponents with E or D in either case
        {"1E3", 1000}, {"1e3", 1000}, {"2D2", 200}, {"2d+2", 200}, {"25E-1", 2.5}, {"1.5E", 1.5}, {"1E+", 1},
        {"1E-", 1}, {"-1.5e2", -150}, {"1E2E3", 100},
        // reading stops at the first byte that cannot continue the number
        {"12abc", 12}, {"1,000", 1}, {"1.2.3", 1.2}, {"3-4", 3}, {"7\x00" "8"s, 7}, {"1+", 1},
        // hexadecimal and octal whole numbers
        {"&H1F", 31}, {"&hff", 255}, {"&HFFFF", 65535}, {"&H2F8", 760}, {"  & H 1 0", 16}, {"&H", 0},
        {"&HG", 0}, {"&H1.5", 1}, {"&O17", 15}, {"&o17", 15}, {"&17", 15}, {"&18", 1}, {"&8", 0}, {"&", 0},
        {"-&H10", 0},
        // too small for a double is 0, too large is infinite
        {"1E-400", 0}, {"-1E-400", 0}, {"0.000000000000000000001E-390", 0}, {"0E99999999999999999999", 0},
        {"1E400", infinity}, {"-1E400", -infinity}, {"1E99999999999999999999", infinity},
        {"1" + std::string(400, '0'), infinity}, {"0." + std::string(400, '0') + "1", 0},
        {"0.0001E312", 1e308},
    };
    // EXPECT_EQ compares doubles exactly, so "0.1" must give the very double the literal gives. It
    // also takes -0 and 0 as equal, so the sign of a zero result is not checked.
    for (const Case& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
}

// A 0 from parseNumber is either the text's own or its want of a number; the report tells which.
TEST(HoldsNumber, TellsANumberFromItsWant) {
    for (const char* text : {"0", "42", " -7", "+.5", "-.5", "5.", "1E3", "\t0", "12abc", "&H1F", "&O17", "&17", "& h 0"})
        EXPECT_TRUE(holdsNumber(text)) << '"' << text << '"';
    for (const char* text : {"", "  ", "abc", "lots", "-", "+", ".", "E5", ".E5", "--5", "$5", "&", "&H", "&HG", "&8",
                             "-&H10"})
        EXPECT_FALSE(holdsNumber(text)) << '"' << text << '"';
}

struct Rounding {
    double value;
    long expected;  // kept wide so the overflow cases can be written out
};

TEST(ToInt16, RoundsToNearestWithHalvesToEven) {
    // A half goes to the even neighbour, which makes the two limits differ: -32768.5 rounds to
    // -32768 and fits, while 32767.5 would round to 32768 and belongs to the overflow test.
    const std::vector<Rounding> cases = {
        {0, 0},       {2.4, 2},     {2.5, 2},          {2.6, 3},          {3.5, 4},         {0.5, 0},
        {1.5, 2},     {-0.5, 0},    {-1.5, -2},        {-2.5, -2},        {-2.6, -3},       {-3.5, -4},
        {-0.0, 0},    {40, 40},     {32767, 32767},    {32767.4, 32767},  {-32768, -32768}, {-32768.5, -32768},
        {1e-300, 0},  {32766.5, 32766},
    };
    for (const Rounding& c : cases) EXPECT_EQ(toInt16(c.value), c.expected) << c.value;
}

TEST(ToInt16, OutsideTheRangeIsOverflow) {
    for (double value : {32767.5, 32768.0, 40000.0, -32768.6, -32769.0, 1e300, infinity, -infinity, notANumber}) {
        try {
            toInt16(value);
            // Without this a call that returns normally would pass unnoticed, since the check of
            // the code runs only in the handler.
            ADD_FAILURE() << value << " gave no error";
        } catch (const DoorError& e) {
            EXPECT_EQ(e.code, errorCode::overflow) << value;
        }
    }
}

TEST(ToInt32, RoundsLikeToInt16OverTheWiderRange) {
    const std::vector<Rounding> cases = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {40000, 40000}, {38400.5, 38400},
        {2147483647, 2147483647}, {2147483646.5, 2147483646}, {-2147483648.0, -2147483648L},
        {-2147483648.5, -2147483648L},
    };
    for (const Rounding& c : cases) EXPECT_EQ(toInt32(c.value), c.expected) << c.value;
    // A double holds halves exactly at this size, so 2147483647.5 really lies midway and rounds up
    // to the even 2147483648, one past the limit.
    for (double value : {2147483647.5, 2147483648.0, -2147483649.0, 1e10, infinity, notANumber}) {
        try {
            toInt32(value);
            ADD_FAILURE() << value << " gave no error";
        } catch (const DoorError& e) {
            EXPECT_EQ(e.code, errorCode::overflow) << value;
        }
    }
}

TEST(ParseNumber, DoesNotDependOnTheLocale) {
    // Under a locale with a decimal comma a point must still be the decimal point.
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if ((found = std::setlocale(LC_ALL, name)) != nullptr) break;
    if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Both texts are parsed under the foreign locale. A parser that followed it would stop at the
    // point and give 2 for "2.5", and would give 2.5 for "2,5", so each value exposes the mistake.
    const double point = parseNumber("2.5");
    const double comma = parseNumber("2,5");
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(point, 2.5);
    EXPECT_EQ(comma, 2);
}

}  // namespace
