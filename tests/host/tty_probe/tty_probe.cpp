// Draws a small console model on the real terminal and echoes the keys it reads, so that the
// host tests can look at it through tmux. q ends it in order, x dies by an uncaught exception,
// b rings the bell.
#include <stdexcept>
#include <string>

#include "host/signals.h"
#include "host/tty_console.h"
#include "screen/console.h"

namespace {

void drawStatusRows(Console& console) {
    console.setColour(0, 7);
    console.placeCursor(24, 1);
    console.write(std::string(79, ' '));
    console.placeCursor(24, 1);
    console.write("STATUS ONE");
    console.placeCursor(25, 1);
    console.write(std::string(79, ' '));
    console.placeCursor(25, 1);
    console.write("STATUS TWO");
    console.restrictScrolling(1, 23);
}

std::string hex(const std::string& key) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

int main() {
    signals::install();
    TtyConsole tty(false);
    Console console;
    console.clear();
    drawStatusRows(console);
    console.placeCursor(1, 1);
    console.setColour(14, 0);
    console.write("Yellow title");
    console.setColour(7, 0);
    console.lineEnd();
    // Faces, a heart, box drawing, a full block, sharp s, a house, e acute.
    console.write("Glyphs: \x01\x03\xB3\xC4\xDB\xE1\x7F\x82");
    console.lineEnd();
    console.write(std::string(70, '-') + "|col71-80|");
    console.lineEnd();
    console.write("ready");
    console.lineEnd();
    for (;;) {
        if (signals::terminateSeen() || signals::hangupSeen()) break;
        std::string key = tty.poll();
        if (key.empty()) {
            tty.flush(console);
            tty.waitForInput(-1, -1);
            continue;
        }
        if (key == "q") break;
        if (key == "x") throw std::runtime_error("probe dies");
        if (key == "b") console.write("\a");
        console.write("key " + hex(key));
        console.lineEnd();
        tty.update(console);
    }
    console.write("bye");
    tty.flush(console);
    tty.restore();
    return 0;
}
