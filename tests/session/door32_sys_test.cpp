// DOOR32.SYS as today's hosts write it, and the node directories that hold it beside the older
// drop files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fakes/fake_host.h"
#include "records/door_error.h"
#include "session/drop_file.h"
#include "session/node_dir.h"

namespace {

// The line end follows the last line too, and an empty list gives an empty file. The short-file
// test relies on that for its row with no lines kept.
std::string joined(const std::vector<std::string>& lines, const std::string& lineEnd) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + lineEnd;
    return bytes;
}

std::vector<std::string> door32Lines() {
    return {"2", "16", "38400", "Host BBS 3.22", "7", "Mary Ann Smith", "maryann", "50", "60", "1", "3"};
}

// Marks the table row that must read without an error, so it has to differ from the codes the
// failing rows expect.
constexpr std::int16_t noError = 0;

class Door32Test : public NodeDir {};

// Each host's lines as measured, in its own name and line ends.
TEST_F(Door32Test, EachHostsFileFillsTheCaller) {
    struct Case {
        const char* host;
        const char* fileName;
        const char* lineEnd;
        std::vector<std::string> lines;
        Connection connection;
        std::int32_t commType, commHandle;
        bool colour;
    } cases[] = {
        {"socket host", "DOOR32.SYS", "\n",
         {"2", "16", "38400", "Synchronet 3.22", "7", "Mary Ann Smith", "maryann", "50", "60", "1", "3"},
         Connection::hostLine, 2, 16, true},
        {"pty host", "DOOR32.SYS", "\n",
         {"0", "-1", "38400", "Synchronet 3.22", "7", "Mary Ann Smith", "maryann", "50", "60", "1", "3"},
         Connection::local, 0, -1, true},
        {"stdio host", "door32.sys", "\r\n",
         {"2", "-1", "38400", "ENiGMA 0.5", "7", "Mary Ann Smith", "maryann", "50", "60", "2", "3"},
         Connection::hostLine, 2, -1, true},
        {"plain host", "door32.sys", "\n",
         {"0", "6", "38400", "WWIV 5.9", "7", "Mary Ann Smith", "maryann", "50", "60", "0", "3"},
         Connection::local, 0, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        write(c.fileName, joined(c.lines, c.lineEnd));
        TestDoor t;
        t.clock.set(12, 0, 0);
        // The upper-case name comes back even when the directory holds door32.sys, and
        // readDropFile then has to find the file whatever the case of its name.
        ASSERT_EQ(chooseDropFile(), "DOOR32.SYS");
        readDropFile(t.door, chooseDropFile());

        const CallerSession& caller = t.door.caller;
        // The comm type decides, not the handle: 0 is local even with handle 6, and 2 is a host
        // line even with handle -1.
        EXPECT_EQ(caller.connectionType, c.connection);
        EXPECT_EQ(caller.commType, c.commType);
        EXPECT_EQ(caller.commHandle, c.commHandle);
        EXPECT_EQ(caller.baudRate, "38400");
        EXPECT_EQ(caller.bbsSoftware, c.lines[3]);
        EXPECT_EQ(caller.fullName, "Mary Ann Smith");
        EXPECT_EQ(caller.firstName, "Mary");
        EXPECT_EQ(caller.alias, "maryann");
        EXPECT_EQ(caller.securityLevel, 50);
        EXPECT_EQ(caller.minutesLeft, 60);
        EXPECT_EQ(caller.authorizedUntil, "13:00");
        EXPECT_TRUE(caller.authorizedUntilComputed) << "counted on the steady clock, as for DOOR.SYS";
        // No line of the file holds a page length, so 23 comes from the reader and not from the
        // host.
        EXPECT_EQ(caller.pageLength, 23);
        EXPECT_EQ(caller.node, "3");
        EXPECT_EQ(caller.graphicsModeInFile, c.lines[9]);
        EXPECT_EQ(t.door.term.colourOn, c.colour);
        std::filesystem::remove(c.fileName);  // the next host writes its own name
    }
}

TEST_F(Door32Test, EveryEmulationFromAnsiOnHasColour) {
    for (const char* emulation : {"0", "1", "2", "3", "4", " 1 "}) {
        SCOPED_TRACE(emulation);
        std::vector<std::string> lines = door32Lines();
        lines[9] = emulation;
        write("DOOR32.SYS", joined(lines, "\r\n"));
        TestDoor t;
        readDropFile(t.door, "DOOR32.SYS");
        // Of these values only 0 leaves colour off, and " 1 " shows that blanks around the number
        // do no harm.
        EXPECT_EQ(t.door.term.colourOn, std::string(emulation) != "0");
    }
}

// A node that works today reads what it read, whatever a host writes beside it.
TEST_F(Door32Test, TheOlderDropFilesComeFirst) {
    // No file is removed between the steps, so each new choice has won against those already
    // there: DOOR.SYS before CALLINFO.BBS before DOOR32.SYS. A file of one line is enough to be
    // chosen.
    EXPECT_EQ(chooseDropFile(), "");
    write("door32.sys", joined(door32Lines(), "\n"));
    EXPECT_EQ(chooseDropFile(), "DOOR32.SYS");
    write("callinfo.bbs", "JOHN DOE\r\n");
    EXPECT_EQ(chooseDropFile(), "CALLINFO.BBS");
    write("door.sys", "COM1:\r\n");
    EXPECT_EQ(chooseDropFile(), "DOOR.SYS");
}

TEST_F(Door32Test, AShortFileOrAFieldThatIsNoNumberFailsNamingTheLine) {
    struct Case {
        // An empty line, a trailing unit or an exponent is an error in this layout, while the
        // older ones read an empty number as 0 and "90 min" as 90. A trailing blank still passes.
        // 2147483648 is one more than a signed 32-bit field holds, so it counts as an overflow and
        // not as a type mismatch.
        int linesKept;  // of the eleven
        int line;       // replaced, 0 for none
        std::string value;
        std::int16_t code;
        std::string detail;
    } cases[] = {
        {10, 0, "", errorCode::inputPastEnd, "line 11 of DOOR32.SYS: the file ends there, and it has 11 lines"},
        {0, 0, "", errorCode::inputPastEnd, "line 1 of DOOR32.SYS: the file ends there, and it has 11 lines"},
        {11, 1, "TELNET", errorCode::typeMismatch, "line 1 of DOOR32.SYS, \"TELNET\": not a whole number"},
        {11, 2, "", errorCode::typeMismatch, "line 2 of DOOR32.SYS, \"\": not a whole number"},
        {11, 8, "50 ", noError, ""},
        {11, 8, "5O", errorCode::typeMismatch, "line 8 of DOOR32.SYS, \"5O\": not a whole number"},
        {11, 9, "60 min", errorCode::typeMismatch, "line 9 of DOOR32.SYS, \"60 min\": not a whole number"},
        {11, 9, "1E3", errorCode::typeMismatch, "line 9 of DOOR32.SYS, \"1E3\": not a whole number"},
        {11, 9, "2147483648", errorCode::overflow,
         "line 9 of DOOR32.SYS, \"2147483648\": the value does not fit its field"},
        {11, 10, "ANSI", errorCode::typeMismatch, "line 10 of DOOR32.SYS, \"ANSI\": not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kept " + std::to_string(c.linesKept) + ", line " + std::to_string(c.line) + " \"" + c.value + "\"");
        std::vector<std::string> lines = door32Lines();
        lines.resize(static_cast<std::size_t>(c.linesKept));
        // Lines count from 1, and the list has already been cut, so a replaced line must lie
        // within the lines kept.
        if (c.line != 0) lines[static_cast<std::size_t>(c.line - 1)] = c.value;
        write("DOOR32.SYS", joined(lines, "\n"));
        TestDoor t;
        // A name the file never holds, so finding it after a failed read shows that nothing was
        // stored before the error.
        t.door.caller.fullName = "before";
        try {
            readDropFile(t.door, "DOOR32.SYS");
            // Reached only when nothing was thrown, so a row that expects an error fails here on
            // its code.
            EXPECT_EQ(c.code, noError) << "no error raised";
            EXPECT_EQ(t.door.caller.fullName, "Mary Ann Smith");
        } catch (const DoorError& error) {
            EXPECT_EQ(error.code, c.code);
            EXPECT_EQ(error.detail, c.detail);
            EXPECT_EQ(t.door.caller.fullName, "before") << "the records stay as they were";
            EXPECT_FALSE(t.door.term.colourOn);
        }
    }
}

// Of two faulty lines the log names the first in the file, as for the older layouts.
TEST_F(Door32Test, OfTwoFaultyLinesTheEarlierIsNamed) {
    std::vector<std::string> lines = door32Lines();
    lines[9] = "x";
    lines[7] = "y";
    write("DOOR32.SYS", joined(lines, "\n"));
    TestDoor t;
    try {
        readDropFile(t.door, "DOOR32.SYS");
        ADD_FAILURE() << "no error raised";
    } catch (const DoorError& error) {
        EXPECT_EQ(error.detail, "line 8 of DOOR32.SYS, \"y\": not a whole number");
    }
}

}  // namespace
