#include "terminal/output.h"

#include <string>

#include "records/console_view.h"
#include "records/door.h"
#include "screen/console.h"
#include "terminal/interrupts.h"
#include "terminal/kit_calls.h"
#include "terminal/paging.h"

namespace {

constexpr int lightGrey = 7;
constexpr int black = 0;

// Without colour every preset gives the plain screen, so the sysop sees what the caller sees.
void preset(Door& door, int foreground, const std::string& sequence) {
    if (door.term.colourOn) {
        door.console.setColour(foreground, black);
        door.term.currentColour = sequence;
    } else {
        door.console.setColour(lightGrey, black);
        door.term.currentColour.clear();
    }
}

// With nothing to draw it on (the sysop has no terminal), the model is not kept at all: a long
// search would otherwise spend much of its time on a screen that nobody sees.
bool screenShown(const Door& door) { return !door.host.view.drawsNothing(); }

void showLocally(Door& door, std::string_view text) {
    if (!screenShown(door)) return;
    door.console.write(text);
    door.host.view.update(door.console);
}

// After the caller has the line end: the local screen's, where it is shown, and the page count.
void lineEnded(Door& door, bool shown) {
    if (shown) {
        door.console.lineEnd();
        door.host.view.update(door.console);
    }
    countLine(door);
}

}  // namespace

void setGreen(Door& door) { preset(door, 10, door.term.ansiGreen); }
void setCyan(Door& door) { preset(door, 11, door.term.ansiCyan); }
void setYellow(Door& door) { preset(door, 14, door.term.ansiYellow); }
void setWhite(Door& door) { preset(door, 15, door.term.ansiWhite); }

void putText(Door& door, std::string_view outText) {
    // The colour goes before every text, so a caller's terminal that lost it gets it back.
    if (door.term.remote()) comSendTexts(door, {door.term.currentColour, outText});
    showLocally(door, outText);
}

// The local screen is looked at once and drawn once for the whole line: a long search shows
// lines much faster than the screen is redrawn.
void putLine(Door& door, std::string_view outText) {
    const bool shown = screenShown(door);
    if (door.term.remote()) comSendTexts(door, {door.term.currentColour, outText, "\r\n"});
    if (shown) door.console.write(outText);
    if (!door.term.remote()) checkInterrupt(door);  // no kit call to notice a signal during a long local search
    lineEnded(door, shown);
}

void endLine(Door& door) {
    if (door.term.remote()) {
        comSendText(door, "\r\n");
    } else {
        checkInterrupt(door);  // as for putLine
    }
    lineEnded(door, screenShown(door));
}

void clearScreen(Door& door) {
    if (door.term.remote()) comSendText(door, "\f");
    if (screenShown(door)) {
        blankRows(door.console, 1, 23);
        door.host.view.update(door.console);
    }
    door.term.lineCount = 0;
}

void eraseChars(Door& door, std::int16_t eraseCount) {
    if (eraseCount <= 0) return;
    const auto count = static_cast<std::size_t>(eraseCount);
    std::size_t erased = count;  // characters whose bytes all reached the caller
    if (door.term.remote()) {
        // One write for the whole erase, not three a character; where the carrier went, the
        // characters sent in full are still erased locally, as sending them one by one would.
        std::string bytes;
        bytes.reserve(3 * count);
        for (std::size_t i = 0; i < count; ++i) bytes += "\b \b";
        erased = comSendChars(door, bytes) / 3;
    }
    if (screenShown(door)) {
        for (std::size_t i = 0; i < erased; ++i) {
            // One byte a write: as one text, the three would count as too long for the rest of
            // a row near column 80 and start a new row instead of erasing.
            door.console.write("\x1d");
            door.console.write(" ");
            door.console.write("\x1d");
            door.host.view.update(door.console);
        }
    }
}

void localText(Door& door, std::string_view text) { showLocally(door, text); }

void localLine(Door& door, std::string_view text) {
    if (!screenShown(door)) return;
    door.console.write(text);
    door.console.lineEnd();
    door.host.view.update(door.console);
}

void localNotice(Door& door, std::string_view text) {
    localLine(door, "");
    localLine(door, text);
    localLine(door, "");
}
