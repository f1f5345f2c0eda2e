/*
 * Checks how readDropFile turns a DOOR.SYS or CALLINFO.BBS into the caller's record and the
 * terminal's colour state. Most tests take a complete base file for a layout, replace one line,
 * write it to the node directory and read it into a fresh TestDoor, so a difference in the result
 * comes from that line. These layouts are lenient: missing lines and text in number fields give
 * empty or zero values, while a number too large for its field or a missing file raises DoorError
 * and leaves the record untouched. Where a time is computed, the fake clock must be set before the
 * read.
 */
#include "session/drop_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_host.h"
#include "records/door_error.h"
#include "session/node_dir.h"

namespace {

// The escape sequence for bold yellow on black. It is expected twice when colour is on: as the
// terminal's yellow and as the colour in force right after the read.
const std::string yellow = "\x1b[1;33;40m";

enum class Layout { doorSys, callInfo };

// The upper-case name serves both for writing the file and for asking readDropFile for it, so the
// name also selects the layout that is read.
const char* fileName(Layout layout) { return layout == Layout::doorSys ? "DOOR.SYS" : "CALLINFO.BBS"; }

// A 52-line DOOR.SYS as a BBS writes it; only 36 lines are ever read.
std::vector<std::string> doorSysLines() {
    return {"COM2:", "19200", "8", "1", "38400", "Y", "Y", "Y", "Y", "MARY ANN SMITH",
            "Springfield, IL", "217 555-0100", "217 555-0101", "SECRET", "50", "12", "12/23/26",
            "3600", "60", "GR", "23", "N", "1,2,3", "1", "12/31/99", "5", "Y", "0", "0", "0",
            "9999", "04/01/70", "C:\\BBS\\", "C:\\BBS\\GEN\\", "Sysop", "Mary", "00:05", "Y", "N",
            "Y", "7", "0", "04/01/70", "12:00", "00:00", "0", "0", "0", "0", "0", "0", "0"};
}

std::vector<std::string> callInfoLines() {
    // The same kinds of fields at other places: name 1, speed code 2, security level 4, minutes 5,
    // graphics 6, page length 23, data bits 27, connection 28, port 29, port speed 31 and the time
    // stamp 34. MONO and 7 data bits make this base cover colour off and parity 2, which the
    // DOOR.SYS base does not.
    return {"JOHN DOE", "3", "Peoria, IL", "20", "45", "MONO", "NODE#1", "1", "0", "11:15",
            "11:15 12/23/26", "ABCDEF", "0", "100", "0", "10", "309 555-0199", "12/23/26 11:15",
            "NOVICE", "All", "12/01/26", "190", "24", "808", "0", "2", "7", "REMOTE", "COM1",
            "04/01/70", "9600", "FALSE", "Normal Connection", "12/23/26 12:40", "1", "0"};
}

std::vector<std::string> baseLines(Layout layout) { return layout == Layout::doorSys ? doorSysLines() : callInfoLines(); }

// The line end is also put after the last line. CR LF is the default, and the tests about line
// ends pass their own.
std::string joined(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n") {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + lineEnd;
    return bytes;
}

class DropFileTest : public NodeDir {
protected:
    // The base file of the layout with one line replaced, read into a fresh door.
    const CallerSession& readWith(TestDoor& t, Layout layout, int line, const std::string& value) {
        std::vector<std::string> lines = baseLines(layout);
        // The line counts from 1 as in the file. A number outside the base file makes at() throw
        // instead of writing past the end of the list.
        lines.at(static_cast<std::size_t>(line - 1)) = value;
        write(fileName(layout), joined(lines));
        // A DoorError from here passes through to the test, which is how the overflow test catches
        // it.
        readDropFile(t.door, fileName(layout));
        // The reference points into t, so t must outlive its use. That is why the tests declare
        // the door as a local before calling this.
        return t.door.caller;
    }
};

TEST_F(DropFileTest, DoorSysFillsEveryFieldFromItsLines) {
    TestDoor t;
    t.clock.set(12, 0, 0);
    write("DOOR.SYS", joined(doorSysLines()));
    readDropFile(t.door, "DOOR.SYS");

    const CallerSession& c = t.door.caller;
    EXPECT_EQ(c.connectionType, Connection::remote);
    EXPECT_EQ(c.portName, "COM2");
    EXPECT_EQ(c.baudRate, "19200");
    EXPECT_EQ(c.dataBits, 8);
    // No line is read for parity; it follows from the 8 data bits.
    EXPECT_EQ(c.parity, 0);
    EXPECT_EQ(c.portSpeed, "38400");
    EXPECT_EQ(c.fullName, "MARY ANN SMITH");
    EXPECT_EQ(c.firstName, "MARY");
    EXPECT_EQ(c.securityLevel, 50);
    EXPECT_EQ(c.minutesLeft, 60);
    // The file says GR. A value that means colour is replaced by COLOR in the record, and the text
    // as written is kept in graphicsModeInFile.
    EXPECT_EQ(c.graphicsMode, "COLOR");
    EXPECT_EQ(c.pageLength, 23);
    EXPECT_EQ(c.authorizedUntil, "13:00");  // DOOR.SYS has no stamp: now plus minutesLeft
    EXPECT_TRUE(c.authorizedUntilComputed);
    EXPECT_TRUE(t.door.term.colourOn);
    EXPECT_EQ(t.door.term.currentColour, yellow);
}

TEST_F(DropFileTest, CallInfoFillsEveryFieldFromItsLines) {
    TestDoor t;
    write("CALLINFO.BBS", joined(callInfoLines()));
    readDropFile(t.door, "CALLINFO.BBS");

    const CallerSession& c = t.door.caller;
    EXPECT_EQ(c.fullName, "JOHN DOE");
    EXPECT_EQ(c.firstName, "JOHN");
    EXPECT_EQ(c.baudRate, "9600");  // code 3
    EXPECT_EQ(c.securityLevel, 20);
    EXPECT_EQ(c.minutesLeft, 45);
    EXPECT_EQ(c.graphicsMode, "MONO");
    EXPECT_EQ(c.pageLength, 24);
    EXPECT_EQ(c.dataBits, 7);
    EXPECT_EQ(c.parity, 2);
    EXPECT_EQ(c.connectionType, Connection::remote);
    EXPECT_EQ(c.portName, "COM1");
    EXPECT_EQ(c.portSpeed, "9600");
    EXPECT_EQ(c.authorizedUntil, "12/23/26 12:40");  // taken unchanged
    EXPECT_FALSE(c.authorizedUntilComputed);
    EXPECT_FALSE(t.door.term.colourOn);
    EXPECT_EQ(t.door.term.currentColour, "");
}

TEST_F(DropFileTest, TextFieldsAreNormalised) {
    using Field = std::string CallerSession::*;
    struct Case {
        Layout layout;
        int line;
        std::string value;
        // A pointer to a member lets one table check different string fields of the record.
        Field field;
        std::string expected;
    } cases[] = {
        // The port line: the name cut to four characters.
        {Layout::doorSys, 1, "COM0:", &CallerSession::portName, "COM0"},
        {Layout::doorSys, 1, "", &CallerSession::portName, ""},
        {Layout::doorSys, 1, "COM", &CallerSession::portName, "COM"},
        {Layout::doorSys, 1, "COM12:", &CallerSession::portName, "COM1"},
        {Layout::callInfo, 29, "COM10", &CallerSession::portName, "COM1"},
        // Speed codes, in either layout; anything but a lone code stays as written.
        {Layout::callInfo, 2, "0", &CallerSession::baudRate, "2400"},
        {Layout::callInfo, 2, "1", &CallerSession::baudRate, "300"},
        {Layout::callInfo, 2, "2", &CallerSession::baudRate, "1200"},
        {Layout::callInfo, 2, "4", &CallerSession::baudRate, "19200"},
        {Layout::callInfo, 2, "5", &CallerSession::baudRate, "38400"},
        {Layout::callInfo, 2, "6", &CallerSession::baudRate, "6"},
        {Layout::callInfo, 2, "03", &CallerSession::baudRate, "03"},
        {Layout::callInfo, 2, " 3", &CallerSession::baudRate, " 3"},
        {Layout::doorSys, 2, "0", &CallerSession::baudRate, "2400"},
        {Layout::doorSys, 2, "2400", &CallerSession::baudRate, "2400"},
        {Layout::doorSys, 2, "", &CallerSession::baudRate, ""},
        // Text fields are taken untrimmed.
        {Layout::doorSys, 5, " 57600 ", &CallerSession::portSpeed, " 57600 "},
        {Layout::doorSys, 10, " Mary Smith ", &CallerSession::fullName, " Mary Smith "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(fileName(c.layout)) + " line " + std::to_string(c.line) + " \"" + c.value + "\"");
        TestDoor t;
        // The call is evaluated before the .* operator, so the member is picked from the record
        // that readWith returns, while t is still alive.
        EXPECT_EQ(readWith(t, c.layout, c.line, c.value).*c.field, c.expected);
    }
    // The port line makes the session local only when it is exactly COM0:.
    struct ConnectionCase {
        Layout layout;
        int line;
        std::string value;
        Connection expected;
    } connectionCases[] = {
        {Layout::doorSys, 1, "COM0:", Connection::local},
        {Layout::doorSys, 1, "COM2:", Connection::remote},
        {Layout::doorSys, 1, "COM0", Connection::remote},
        {Layout::doorSys, 1, "com0:", Connection::remote},
        {Layout::doorSys, 1, "COM0: ", Connection::remote},
        {Layout::doorSys, 1, "", Connection::remote},
        {Layout::callInfo, 28, "COM0:", Connection::local},
    };
    for (const ConnectionCase& c : connectionCases) {
        SCOPED_TRACE(std::string(fileName(c.layout)) + " line " + std::to_string(c.line) + " \"" + c.value + "\"");
        TestDoor t;
        EXPECT_EQ(readWith(t, c.layout, c.line, c.value).connectionType, c.expected);
    }
}

TEST_F(DropFileTest, NumbersAreRoundedHalfToEvenAndTextGivesZero) {
    struct Case {
        Layout layout;
        int line;
        std::string value;
        // The fields differ in integer type, so one pointer-to-member type could not name them
        // all. Lambdas without captures convert to this function pointer and widen each value to
        // long.
        long (*field)(const CallerSession&);
        long expected;
    } cases[] = {
        {Layout::doorSys, 15, "2.5", [](const CallerSession& c) -> long { return c.securityLevel; }, 2},
        {Layout::doorSys, 15, "3.5", [](const CallerSession& c) -> long { return c.securityLevel; }, 4},
        {Layout::doorSys, 15, "-1", [](const CallerSession& c) -> long { return c.securityLevel; }, -1},
        {Layout::doorSys, 15, "high", [](const CallerSession& c) -> long { return c.securityLevel; }, 0},
        {Layout::doorSys, 15, "2147483647", [](const CallerSession& c) -> long { return c.securityLevel; }, 2147483647},
        {Layout::doorSys, 21, "", [](const CallerSession& c) -> long { return c.pageLength; }, 0},
        {Layout::doorSys, 3, "32767", [](const CallerSession& c) -> long { return c.dataBits; }, 32767},
        {Layout::callInfo, 5, "90 min", [](const CallerSession& c) -> long { return c.minutesLeft; }, 90},
        {Layout::callInfo, 23, "-1", [](const CallerSession& c) -> long { return c.pageLength; }, -1},
    };
    // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Text after a leading
    // number is ignored, as in "90 min", and text without one gives 0. The largest values that
    // fit, 32767 and 2147483647, must come through unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(fileName(c.layout)) + " line " + std::to_string(c.line) + " \"" + c.value + "\"");
        TestDoor t;
        EXPECT_EQ(c.field(readWith(t, c.layout, c.line, c.value)), c.expected);
    }
}

TEST_F(DropFileTest, ParityFollowsDataBits) {
    struct Case {
        // Parity is chosen from the rounded number, not from the text: 7.4 becomes 7 and so gives
        // parity 2, while 6.5 is a tie that goes to 6 and gives 0. An empty line counts as 0 data
        // bits, with parity 0.
        std::string dataBitsLine;
        std::int16_t dataBits;
        std::int16_t parity;
    } cases[] = {{"7", 7, 2}, {"8", 8, 0}, {"7.4", 7, 2}, {"6.5", 6, 0}, {"", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("data bits \"" + c.dataBitsLine + "\"");
        TestDoor t;
        const CallerSession& caller = readWith(t, Layout::doorSys, 3, c.dataBitsLine);
        EXPECT_EQ(caller.dataBits, c.dataBits);
        EXPECT_EQ(caller.parity, c.parity);
    }
}

TEST_F(DropFileTest, NumberTooLargeForItsFieldIsAnOverflowAndSetsNothing) {
    // The values lie just outside the field or far beyond it: data bits hold -32768 to 32767, the
    // security level goes up to 2147483647. 65536 matters because its low 16 bits are zero, so a
    // plain narrowing would store 0 without any sign of trouble. 1E12 shows that an exponent is
    // read as part of the number in these layouts.
    struct Case {
        Layout layout;
        int line;
        std::string value;
    } cases[] = {
        {Layout::doorSys, 3, "32768"},
        {Layout::doorSys, 3, "-32769"},
        {Layout::doorSys, 15, "2147483648"},
        {Layout::callInfo, 5, "1E12"},
        {Layout::callInfo, 27, "65536"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(fileName(c.layout)) + " line " + std::to_string(c.line) + " \"" + c.value + "\"");
        TestDoor t;
        t.door.caller.fullName = "before";
        try {
            readWith(t, c.layout, c.line, c.value);
            ADD_FAILURE() << "no error raised";
        } catch (const DoorError& error) {
            EXPECT_EQ(error.code, 6);
        }
        // Placed after the try block, so the record is checked whether or not the error was
        // raised.
        EXPECT_EQ(t.door.caller.fullName, "before");
        EXPECT_FALSE(t.door.term.colourOn);
    }
}

// The log names the first line that does not fit, in the file's order, whatever the order of
// the fields in the record.
TEST_F(DropFileTest, OfTwoNumbersThatDoNotFitTheEarlierLineIsNamed) {
    // The two layouts put the same fields in opposite order: data bits come before the security
    // level in DOOR.SYS and after it in CALLINFO.BBS. A reader that converted the fields in one
    // fixed order would name the wrong line in one of them.
    struct Case {
        Layout layout;
        int earlier, later;
    } cases[] = {
        {Layout::doorSys, 3, 15},    // dataBits before securityLevel
        {Layout::doorSys, 19, 21},   // minutesLeft before pageLength
        {Layout::callInfo, 4, 27},   // securityLevel before dataBits
        {Layout::callInfo, 23, 27},  // pageLength before dataBits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(fileName(c.layout)) + " lines " + std::to_string(c.earlier) + " and " +
                     std::to_string(c.later));
        std::vector<std::string> lines = baseLines(c.layout);
        // Both values are too large but spelled differently, so the quoted text in the message has
        // to match the line number it stands beside.
        lines.at(static_cast<std::size_t>(c.earlier - 1)) = "1E12";
        lines.at(static_cast<std::size_t>(c.later - 1)) = "1E13";
        write(fileName(c.layout), joined(lines));
        TestDoor t;
        try {
            readDropFile(t.door, fileName(c.layout));
            ADD_FAILURE() << "no error raised";
        } catch (const DoorError& error) {
            EXPECT_EQ(error.detail, "line " + std::to_string(c.earlier) + " of " + fileName(c.layout) +
                                        ", \"1E12\": the value does not fit its field");
        }
    }
}

TEST_F(DropFileTest, GraphicsModeDecidesColour) {
    // Case matters, and GR or RIP may stand inside a longer value: NGR and xRIPx give colour, gr
    // and rip do not. NG lacks the R and stays off. COLOR followed by a blank stays off too, so
    // that word is not matched as loosely.
    struct Case {
        Layout layout;
        std::string graphics;
        bool colour;
        std::string graphicsMode;  // as stored afterwards
    } cases[] = {
        {Layout::doorSys, "GR", true, "COLOR"},
        {Layout::doorSys, "NGR", true, "COLOR"},
        {Layout::doorSys, "RIP", true, "COLOR"},
        {Layout::doorSys, "xRIPx", true, "COLOR"},
        {Layout::doorSys, "NG", false, "NG"},
        {Layout::doorSys, "gr", false, "gr"},
        {Layout::doorSys, "rip", false, "rip"},
        {Layout::doorSys, "", false, ""},
        {Layout::doorSys, "COLOR ", false, "COLOR "},
        {Layout::callInfo, "COLOR", true, "COLOR"},
        {Layout::callInfo, "MONO", false, "MONO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(fileName(c.layout)) + " graphics \"" + c.graphics + "\"");
        TestDoor t;
        readWith(t, c.layout, c.layout == Layout::doorSys ? 20 : 6, c.graphics);
        const TerminalState& term = t.door.term;
        EXPECT_EQ(t.door.caller.graphicsMode, c.graphicsMode);
        EXPECT_EQ(t.door.caller.graphicsModeInFile, c.graphics);
        EXPECT_EQ(term.colourOn, c.colour);
        // Without colour the sequences are empty strings, so code that writes them adds nothing to
        // the output.
        EXPECT_EQ(term.ansiGreen, c.colour ? "\x1b[1;32;40m" : "");
        EXPECT_EQ(term.ansiCyan, c.colour ? "\x1b[1;36;40m" : "");
        EXPECT_EQ(term.ansiYellow, c.colour ? yellow : "");
        EXPECT_EQ(term.ansiWhite, c.colour ? "\x1b[1;37;40m" : "");
        EXPECT_EQ(term.currentColour, c.colour ? yellow : "");
    }
}

TEST_F(DropFileTest, AuthorizedUntilIsComputedFromTheClockAndMinutesLeft) {
    struct Case {
        // Only the hour and minute count, and the result carries no date: it wraps at midnight, so
        // 23:30 plus 45 minutes is 00:15.
        int hour, minute, second;
        std::string minutesLeft;
        std::string expected;
    } cases[] = {
        {10, 50, 0, "10", "11:00"},
        {10, 50, 59, "10", "11:00"},  // seconds play no part
        {10, 50, 0, "70", "12:00"},
        {23, 59, 0, "1", "00:00"},
        {23, 30, 0, "45", "00:15"},
        {10, 0, 0, "1500", "11:00"},
        {9, 5, 0, "0", "09:05"},
        {9, 5, 0, "", "09:05"},
        {12, 0, 0, "2147483647", "14:07"},
        // A negative count borrows from the hours, so the time stays a valid HH:MM.
        {10, 0, 0, "-30", "09:30"},
        {0, 10, 0, "-20", "23:50"},
        {12, 0, 0, "-2147483648", "09:52"},
    };
    // Whole days drop out. 10:00 plus 1500 minutes is minute 2100 of the day, less 1440 is 660, or
    // 11:00. 2147483647 minutes leave 127 after whole days, so 12:00 becomes 14:07; adding 720 to
    // that count first would overflow 32 bits. -2147483648 leaves -128, which gives 09:52. From
    // 00:10, -20 minutes reach minute -10, which wraps to 1430, or 23:50.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + " + " + c.minutesLeft);
        TestDoor t;
        t.clock.set(c.hour, c.minute, c.second);
        EXPECT_EQ(readWith(t, Layout::doorSys, 19, c.minutesLeft).authorizedUntil, c.expected);
    }
}

TEST_F(DropFileTest, CallInfoStampIsComputedOnlyWhenEmptyOrMissing) {
    {
        TestDoor t;
        t.clock.set(11, 20, 0);
        EXPECT_EQ(readWith(t, Layout::callInfo, 34, "").authorizedUntil, "12:05");  // 45 minutes left
        EXPECT_TRUE(t.door.caller.authorizedUntilComputed);
    }
    {
        TestDoor t;
        EXPECT_EQ(readWith(t, Layout::callInfo, 34, "soon").authorizedUntil, "soon");  // no check of its form
        EXPECT_FALSE(t.door.caller.authorizedUntilComputed);
    }
    {
        TestDoor t;
        t.clock.set(11, 20, 0);
        std::vector<std::string> lines = callInfoLines();
        lines.resize(33);
        write("CALLINFO.BBS", joined(lines));
        readDropFile(t.door, "CALLINFO.BBS");
        EXPECT_EQ(t.door.caller.authorizedUntil, "12:05");
    }
}

TEST_F(DropFileTest, FirstNameIsTheTextBeforeAnInnerBlank) {
    // The name ends at the first blank, but a blank that is the last character does not count, so
    // "CHER " stays whole. A leading blank leaves an empty first name, and a tab is not a blank.
    struct Case {
        std::string fullName;
        std::string firstName;
    } cases[] = {
        {"MARY ANN SMITH", "MARY"}, {"MARY  SMITH", "MARY"}, {"A B", "A"},
        {"CHER", "CHER"},           {"CHER ", "CHER "},      {" MARY", ""},
        {"MARY\tSMITH", "MARY\tSMITH"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.fullName + "\"");
        TestDoor t;
        EXPECT_EQ(readWith(t, Layout::doorSys, 10, c.fullName).firstName, c.firstName);
    }
}

// Unlike DOOR32.SYS, these layouts accept a file that ends early. Even with no lines at all the
// read succeeds and each field gets the value of an empty line.
TEST_F(DropFileTest, EmptyFileGivesEmptyFieldsAndTheTimeOfDay) {
    for (Layout layout : {Layout::doorSys, Layout::callInfo}) {
        SCOPED_TRACE(fileName(layout));
        TestDoor t;
        t.clock.set(14, 7, 33);
        write(fileName(layout), "");
        readDropFile(t.door, fileName(layout));

        const CallerSession& c = t.door.caller;
        for (const std::string* text : {&c.fullName, &c.firstName, &c.baudRate, &c.graphicsMode, &c.portName, &c.portSpeed})
            EXPECT_EQ(*text, "");
        EXPECT_EQ(c.securityLevel, 0);
        EXPECT_EQ(c.minutesLeft, 0);
        EXPECT_EQ(c.pageLength, 0);
        EXPECT_EQ(c.dataBits, 0);
        EXPECT_EQ(c.parity, 0);
        // An empty line is neither COM0: nor LOCAL, so the session counts as remote.
        EXPECT_EQ(c.connectionType, Connection::remote);
        // Zero minutes are added to 14:07:33, and the seconds are dropped.
        EXPECT_EQ(c.authorizedUntil, "14:07");
        EXPECT_FALSE(t.door.term.colourOn);
        EXPECT_EQ(t.door.term.currentColour, "");
    }
}

TEST_F(DropFileTest, LineEndsAndAnEarlyEndOfFileByte) {
    std::vector<std::string> lines = doorSysLines();
    {
        // CR alone ends a line as well as CR LF.
        TestDoor t;
        write("DOOR.SYS", joined(lines, "\r"));
        readDropFile(t.door, "DOOR.SYS");
        EXPECT_EQ(t.door.caller.fullName, "MARY ANN SMITH");
        EXPECT_EQ(t.door.caller.pageLength, 23);
    }
    {
        // Nothing after character 26 is read: the lines from 21 on are missing, not an error.
        TestDoor t;
        lines.insert(lines.begin() + 20, "\x1a");
        write("DOOR.SYS", joined(lines));
        readDropFile(t.door, "DOOR.SYS");
        EXPECT_EQ(t.door.caller.graphicsMode, "COLOR");  // line 20
        EXPECT_EQ(t.door.caller.pageLength, 0);           // line 21
    }
}

// Hosts write DOS, Linux or mixed line ends (one host's CALLINFO.BBS turns to LF alone at line 17):
// whatever ends the lines, every field comes out as from the CR LF file.
TEST_F(DropFileTest, MixedLineEndsGiveEveryField) {
    using Text = std::string CallerSession::*;
    using Number = std::int32_t CallerSession::*;
    // These fields are compared through the table because they share a type. Data bits and parity
    // are 16-bit fields, which a pointer of the Number type cannot name, so they have lines of
    // their own further down.
    const Text texts[] = {&CallerSession::fullName,     &CallerSession::firstName, &CallerSession::baudRate,
                          &CallerSession::graphicsMode, &CallerSession::portName,  &CallerSession::portSpeed,
                          &CallerSession::authorizedUntil};
    const Number numbers[] = {&CallerSession::securityLevel, &CallerSession::minutesLeft, &CallerSession::pageLength};
    struct Ends {
        const char* what;
        // A plain function pointer carries no default argument, so the lambdas pass the line end
        // themselves.
        std::string (*join)(const std::vector<std::string>&);
    };
    const Ends ends[] = {
        {"LF alone", [](const std::vector<std::string>& lines) { return joined(lines, "\n"); }},
        {"CR LF to line 16, then LF alone",
         [](const std::vector<std::string>& lines) {
             std::string bytes;
             for (std::size_t i = 0; i < lines.size(); ++i) bytes += lines[i] + (i < 16 ? "\r\n" : "\n");
             return bytes;
         }},
        {"CR LF, LF and CR in turn",
         [](const std::vector<std::string>& lines) {
             // The order matters if a base line is ever empty. After the lone CR comes a line that
             // ends in CR LF, which stays distinct even without text. Were LF next after CR, an
             // empty line between them would merge into a single CR LF.
             const char* const cycle[] = {"\r\n", "\n", "\r"};
             std::string bytes;
             for (std::size_t i = 0; i < lines.size(); ++i) bytes += lines[i] + cycle[i % 3];
             return bytes;
         }},
    };
    for (Layout layout : {Layout::doorSys, Layout::callInfo}) {
        // The CR LF file is read once per layout, before the loop overwrites it, and its door
        // serves as the reference. Neither door sets its clock, so the computed time of DOOR.SYS
        // matches only as long as fresh TestDoors start at the same time.
        TestDoor dos;
        write(fileName(layout), joined(baseLines(layout)));
        readDropFile(dos.door, fileName(layout));
        for (const Ends& e : ends) {
            SCOPED_TRACE(std::string(fileName(layout)) + ", " + e.what);
            TestDoor t;
            write(fileName(layout), e.join(baseLines(layout)));
            readDropFile(t.door, fileName(layout));
            for (Text field : texts) EXPECT_EQ(t.door.caller.*field, dos.door.caller.*field);
            for (Number field : numbers) EXPECT_EQ(t.door.caller.*field, dos.door.caller.*field);
            EXPECT_EQ(t.door.caller.connectionType, dos.door.caller.connectionType);
            EXPECT_EQ(t.door.caller.dataBits, dos.door.caller.dataBits);
            EXPECT_EQ(t.door.caller.parity, dos.door.caller.parity);
            EXPECT_EQ(t.door.term.colourOn, dos.door.term.colourOn);
        }
    }
}

TEST_F(DropFileTest, CallInfoConnectionLineSaysLocalOrRemote) {
    struct Case {
        const char* line28;
        Connection expected;
    };
    // LOCAL and COM0: are both accepted for a local session, in exactly this spelling; other text,
    // an empty line included, means remote.
    for (Case c : {Case{"LOCAL", Connection::local}, Case{"COM0:", Connection::local}, Case{"REMOTE", Connection::remote},
                   Case{"local", Connection::remote}, Case{"", Connection::remote}}) {
        TestDoor t;
        EXPECT_EQ(readWith(t, Layout::callInfo, 28, c.line28).connectionType, c.expected) << c.line28;
    }
    TestDoor t;
    EXPECT_EQ(readWith(t, Layout::doorSys, 1, "LOCAL").connectionType, Connection::remote) << "DOOR.SYS names the port";
}

TEST_F(DropFileTest, NameIsMatchedCaseInsensitively) {
    TestDoor t;
    // The file is lower case on disk and asked for in upper case, so where the file system tells
    // case apart, opening the name as given would fail.
    write("door.sys", joined(doorSysLines()));
    readDropFile(t.door, "DOOR.SYS");
    EXPECT_EQ(t.door.caller.fullName, "MARY ANN SMITH");
}

TEST_F(DropFileTest, MissingFileRaisesFileNotFoundAndSetsNothing) {
    TestDoor t;
    t.door.caller.fullName = "before";
    try {
        // Nothing has been written in this test, so the read relies on the fixture's directory
        // starting without a drop file.
        readDropFile(t.door, "DOOR.SYS");
        ADD_FAILURE() << "no error raised";
    } catch (const DoorError& error) {
        EXPECT_EQ(error.code, 53);
    }
    EXPECT_EQ(t.door.caller.fullName, "before");
}

}  // namespace
