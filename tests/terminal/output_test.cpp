// What the output routines send to the caller and show on the local console.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "fakes/fake_host.h"
#include "host/signals.h"
#include "records/door_error.h"
#include "terminal/output.h"

namespace {

// Bold, a foreground from 30 to 37 and a black background. The local console numbers its colours
// differently: cyan is 36 here but 11 in the preset test.
const std::string green = "\x1b[1;32;40m";
const std::string cyan = "\x1b[1;36;40m";
const std::string yellow = "\x1b[1;33;40m";
const std::string white = "\x1b[1;37;40m";

// Output scrolls within rows 1 to 23, which is what the row numbers expected below rest on. Row 24
// stays outside the region and must survive scrolling and clearing.
struct OutputDoor : TestDoor {
    OutputDoor() { door.console.restrictScrolling(1, 23); }
};

// Something of every routine, for comparing the two kinds of session.
void conversation(Door& door) {
    setCyan(door);
    putText(door, "Prompt: ");
    putText(door, "");
    setWhite(door);
    putLine(door, "answer");
    putLine(door, std::string(30, 'w'));
    putText(door, std::string(60, 'x'));
    putText(door, std::string(30, 'y'));  // starts a new row locally
    eraseChars(door, 2);
    endLine(door);
    clearScreen(door);
    setGreen(door);
    putLine(door, "after the clear");
}

// The local console is the reference for both kinds of session, so the two models are compared
// cell by cell, colours included, after the same calls. Only the remote one may have sent bytes.
TEST(OutputRouting, ALocalSessionShowsWhatARemoteOneShowsAndSendsNothing) {
    for (bool colour : {false, true}) {
        OutputDoor local;
        local.door.term.colourOn = colour;
        OutputDoor remote;
        remote.makeRemote(colour);
        conversation(local.door);
        conversation(remote.door);
        EXPECT_TRUE(local.serial.sent.empty());
        EXPECT_FALSE(remote.serial.sent.empty());
        for (int r = 1; r <= Console::rows; ++r) {
            for (int c = 1; c <= Console::cols; ++c) {
                // A fatal check, so a mismatch is reported once and not for every cell after it.
                ASSERT_EQ(local.door.console.cell(r, c), remote.door.console.cell(r, c)) << r << "," << c;
            }
        }
        EXPECT_EQ(local.door.console.cursorRow(), remote.door.console.cursorRow());
        EXPECT_EQ(local.door.console.cursorCol(), remote.door.console.cursorCol());
        // The clear left the cursor at column 80: the text starts a row of its own.
        EXPECT_EQ(local.screen(21), "");
        // The text starts on row 23, the last row of the scrolling region, and its own line end
        // scrolls it up to row 22.
        EXPECT_EQ(local.row(22), "after the clear");
        EXPECT_EQ(local.row(23), "");
        EXPECT_EQ(local.door.console.cell(22, 1).fg, colour ? 10 : 7);
    }
}

// Nothing draws the model of a headless session, so nothing is written into it; the caller gets
// every byte as before.
TEST(OutputRouting, AHeadlessSessionKeepsNoModelAndSendsTheSame) {
    OutputDoor shown;
    shown.makeRemote(true);
    OutputDoor headless;
    headless.makeRemote(true);
    headless.view.headless = true;
    conversation(shown.door);
    conversation(headless.door);
    // Made on the headless door alone: the sent bytes still have to match, so a notice must not
    // reach the caller, and the model must stay blank.
    localNotice(headless.door, "a notice");
    EXPECT_EQ(headless.serial.sent, shown.serial.sent);
    EXPECT_EQ(headless.screen(Console::rows), "");
    EXPECT_EQ(headless.door.console.cursorRow(), 1);
    EXPECT_EQ(headless.door.console.cursorCol(), 1);
    // Shows that the conversation does draw on a screen, so the blank headless model is not blank
    // for want of output.
    EXPECT_NE(shown.screen(), "");
}

// The action runs on a new door for each colour setting, so no colour or cursor position carries
// over between runs.
struct SendCase {
    const char* label;
    std::function<void(Door&)> action;
    std::string withColour;
    std::string withoutColour;
};

// A preset sends nothing itself; its sequence goes out in front of each later putText, even an
// empty one. So green followed by "ab" twice sends the sequence twice, while cyan followed by a
// line end, a clear or an erase sends no sequence at all. Text holding a NUL is built with an
// explicit length, or it would be cut short there.
TEST(OutputRouting, BytesSentToTheCaller) {
    const SendCase cases[] = {
        {"empty text sends the colour alone", [](Door& d) { setGreen(d); putText(d, ""); }, green, ""},
        {"the colour goes before every text",
         [](Door& d) {
             setGreen(d);
             putText(d, "ab");
             putText(d, "ab");
         },
         green + "ab" + green + "ab", "abab"},
        {"the colour from the drop file until a preset", [](Door& d) { putText(d, "hi"); }, yellow + "hi", "hi"},
        {"line end carries no colour", [](Door& d) { setCyan(d); endLine(d); }, "\r\n", "\r\n"},
        {"putLine", [](Door& d) { setWhite(d); putLine(d, "x"); }, white + "x\r\n", "x\r\n"},
        {"text passes untranslated", [](Door& d) { setCyan(d); putText(d, std::string("\x00\x1b\r\xff", 4)); },
         cyan + std::string("\x00\x1b\r\xff", 4), std::string("\x00\x1b\r\xff", 4)},
        {"clear screen is a form feed", [](Door& d) { setCyan(d); clearScreen(d); }, "\f", "\f"},
        {"erase three", [](Door& d) { eraseChars(d, 3); }, "\b \b\b \b\b \b", "\b \b\b \b\b \b"},
        {"erase none", [](Door& d) { eraseChars(d, 0); }, "", ""},
        {"erase a negative count", [](Door& d) { eraseChars(d, -1); }, "", ""},
        {"local-only text", [](Door& d) { localText(d, "a"); localLine(d, "b"); }, "", ""},
    };
    for (const SendCase& c : cases) {
        for (bool colour : {true, false}) {
            OutputDoor t;
            t.makeRemote(colour);
            c.action(t.door);
            EXPECT_EQ(t.serial.sent, colour ? c.withColour : c.withoutColour) << c.label << (colour ? " (colour)" : "");
        }
    }
}

// With colour on, a preset changes the local foreground and stores the caller's sequence. With
// colour off it does neither: text is still drawn in 7 on 0, and the stored sequence is empty, so
// putText sends the bare text.
TEST(ColourPresets, SetTheLocalColourAndTheCallersSequenceTogether) {
    struct Preset {
        void (*set)(Door&);
        int foreground;
        const std::string& sequence;
    };
    const Preset presets[] = {{setGreen, 10, green}, {setCyan, 11, cyan}, {setYellow, 14, yellow}, {setWhite, 15, white}};
    for (const Preset& p : presets) {
        OutputDoor on;
        on.makeRemote(true);
        p.set(on.door);
        EXPECT_EQ(on.door.console.foreground(), p.foreground);
        EXPECT_EQ(on.door.console.background(), 0);
        EXPECT_EQ(on.door.term.currentColour, p.sequence);

        OutputDoor off;
        off.makeRemote(false);
        p.set(off.door);
        putText(off.door, "t");
        EXPECT_EQ(off.door.console.cell(1, 1), (Cell{'t', 7, 0}));
        EXPECT_TRUE(off.door.term.currentColour.empty());
        EXPECT_EQ(off.serial.sent, "t");
    }
}

// The limit of 8 bytes is 4 for "abcd", 3 for the first erase and 1 of the second. The local erase
// follows only when all three bytes went out, so d disappears and c stays. The call is expected to
// return normally here, whereas putText throws on a loss.
TEST(EraseChars, StopsWhereTheCarrierWentWhileSending) {
    OutputDoor t;
    t.makeRemote(false);
    putText(t.door, "abcd");
    t.serial.dropCarrierAfterSent = 4 + 4;  // the first erase and one byte of the second
    eraseChars(t.door, 3);
    EXPECT_EQ(t.serial.sent, "abcd\b \b\b");
    EXPECT_EQ(t.row(1), "abc") << "only the first character went locally";
    EXPECT_EQ(t.door.console.cursorCol(), 4);
}

TEST(EraseChars, EachCharactersBytesGoToTheCallerBeforeItsLocalErase) {
    // The carrier drops on the second erase's first byte: the first character is gone on both
    // sides, the second on neither.
    OutputDoor t;
    t.makeRemote(false);
    putText(t.door, "ab");
    // Two bytes of text and the three of the first erase, so the loss falls exactly between the
    // two erases.
    t.serial.dropCarrierAfterSent = 2 + 3;
    eraseChars(t.door, 2);
    EXPECT_EQ(t.serial.sent, "ab\b \b");
    EXPECT_EQ(t.row(1), "a");
}

// The colour sequence alone is 10 bytes, so a limit of 5 cuts the output before any text is sent.
// Sending comes before drawing, and the exception leaves the local row empty.
TEST(PutText, ACarrierLossWhileSendingSkipsTheLocalOutput) {
    OutputDoor t;
    t.makeRemote(true);
    t.serial.dropCarrierAfterSent = 5;
    EXPECT_THROW(putText(t.door, "lost text"), CarrierLost);
    EXPECT_EQ(t.serial.sent, yellow.substr(0, 5));
    EXPECT_EQ(t.row(1), "");
}

TEST(ClearScreen, LeavesTheCursorAtTheEndOfRow23AndResetsTheCount) {
    OutputDoor t;
    t.door.console.placeCursor(24, 1);
    // Row 24 is outside the usual region, so the region is widened to write the status and
    // narrowed again afterwards.
    t.door.console.restrictScrolling(1, 25);
    t.door.console.placeCursor(24, 1);
    t.door.console.write("status");
    t.door.console.restrictScrolling(1, 23);
    putLine(t.door, "first");
    t.door.term.lineCount = 9;
    clearScreen(t.door);
    EXPECT_EQ(t.door.term.lineCount, 0);
    EXPECT_EQ(t.door.console.cursorRow(), 23);
    EXPECT_EQ(t.door.console.cursorCol(), 80);
    EXPECT_EQ(t.screen(), "");
    // From row 23 the line end scrolls the region and leaves the cursor at the start of that row,
    // so "next" lands on it while the status on row 24 stays put.
    endLine(t.door);
    putText(t.door, "next");
    EXPECT_EQ(t.row(23), "next");
    EXPECT_EQ(t.row(24), "status");
}

TEST(LocalOutput, IsNeitherSentNorCounted) {
    OutputDoor t;
    t.makeRemote(true);
    // With these two values one more counted line end would pass the page and bring up the prompt,
    // so a local line that was counted could not go unnoticed.
    t.door.caller.pageLength = 1;
    t.door.term.lineCount = 1;
    localLine(t.door, "Error type: 53  has occurred.");
    localText(t.door, "more");
    EXPECT_EQ(t.serial.sent, "");
    EXPECT_EQ(t.door.term.lineCount, 1);
    EXPECT_EQ(t.row(1), "Error type: 53  has occurred.");
    EXPECT_EQ(t.row(2), "more");
}

// A local session makes no kit call, so its line ends are where a long search hears a signal.
// The signal goes to a child process: its flag is never cleared.
TEST(EndLine, ALocalLineEndEndsTheSessionAfterATerminateSignal) {
    // The child reports through its exit status: 0 for the expected interruption, 1 for none, 2
    // when there is no signal handling, 3 for the wrong place. It leaves by _exit, which skips the
    // exit handlers and the flushing of output buffers copied from the parent.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signals::install();
        if (signals::wakeHandle() < 0) _exit(2);
        // Raised before the first line, so the first line end is already the one that must notice
        // it.
        std::raise(SIGTERM);
        OutputDoor t;
        try {
            for (int i = 0; i < 100; ++i) putLine(t.door, "a line of a long search");
        } catch (const SessionInterrupted&) {
            // The first line is complete on the screen and the second never started: the signal is
            // acted on at the line end, after the text.
            _exit(t.row(1) == "a line of a long search" && t.row(2).empty() ? 0 : 3);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "signal handling is not installed in this build";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: never interrupted, 3: interrupted at the wrong line";
}

}  // namespace
