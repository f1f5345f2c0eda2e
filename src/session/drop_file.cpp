#include "session/drop_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "host/dos_path.h"
#include "records/clock.h"
#include "records/door.h"
#include "records/door_error.h"
#include "terminal/look_up.h"
#include "terminal/paging.h"
#include "text/number_parse.h"
#include "text/text_file.h"

namespace {

constexpr int maxDropLines = 36;

// The lines of the file, 1 to 36; a line the file does not have reads as empty text.
class DropLines {
public:
    DropLines(Door& door, const std::string& dropFileName) : name_(dropFileName) {
        TextFile file(resolveDosPath(dropFileName), inputWatch(door));
        for (std::string& slot : slots_) {
            if (file.atEnd()) break;
            file.readTextLine(slot);
            ++count_;
        }
        file.close();  // closed before anything is mapped
    }
    const std::string& text(int n) const { return slots_[static_cast<std::size_t>(n - 1)]; }
    int count() const { return count_; }
    const std::string& name() const { return name_; }
    void read(int n, std::string& field) const { field = text(n); }
    void read(int n, std::int32_t& field) const { field = number(n, toInt32); }
    void read(int n, std::int16_t& field) const { field = number(n, toInt16); }

private:
    // A value that does not fit its field names its line for the log.
    template <typename Integer>
    Integer number(int n, Integer (*convert)(double)) const {
        try {
            return convert(parseNumber(text(n)));
        } catch (const DoorError& error) {
            throw DoorError{error.code, "line " + std::to_string(n) + " of " + name_ + ", \"" + text(n) +
                                            "\": the value does not fit its field"};
        }
    }
    std::string name_;
    int count_ = 0;
    std::array<std::string, maxDropLines> slots_;
};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A field of the caller's record and the line that fills it in each layout; 0 where the layout
// has none (DOOR.SYS has no stamp: authorizedUntil is then always computed).
struct DropField {
    std::variant<std::string CallerSession::*, std::int32_t CallerSession::*, std::int16_t CallerSession::*> field;
    int callInfoLine;
    int doorSysLine;
};

constexpr DropField dropFields[] = {
    {&CallerSession::fullName, 1, 10},
    {&CallerSession::baudRate, 2, 2},
    {&CallerSession::securityLevel, 4, 15},
    {&CallerSession::minutesLeft, 5, 19},
    {&CallerSession::graphicsMode, 6, 20},
    {&CallerSession::pageLength, 23, 21},
    {&CallerSession::dataBits, 27, 3},
    {&CallerSession::portName, 29, 1},  // in DOOR.SYS the connection line names the port
    {&CallerSession::portSpeed, 31, 5},
    {&CallerSession::authorizedUntil, 34, 0},
};

// A drop-file layout: its column of the table, and the line that says how the caller is
// connected.
struct DropLayout {
    std::string_view nameMark;  // a file whose name holds this is read by this layout
    int DropField::*line;
    int connectionLine;
    // CALLINFO.BBS writes LOCAL or REMOTE on its connection line, DOOR.SYS the port (COM0:
    // local).
    bool saysLocal;
};

// In this order: a name that holds both marks is read by both, DOOR.SYS last.
constexpr DropLayout dropLayouts[] = {
    {"CALLINFO", &DropField::callInfoLine, 28, true},
    {"DOOR.SYS", &DropField::doorSysLine, 1, false},
};

// Line by line, so that of two numbers that do not fit, the earlier line is the one reported.
void fill(const DropLines& lines, const DropLayout& layout, CallerSession& caller) {
    for (int n = 1; n <= maxDropLines; ++n) {
        for (const DropField& f : dropFields) {
            if (f.*layout.line == n) std::visit([&](auto field) { lines.read(n, caller.*field); }, f.field);
        }
    }
}

// Both layouts may give a one-digit code in place of the speed; the codes are not in speed order.
std::string translateBaudCode(const std::string& baudRate) {
    static constexpr std::array<std::string_view, 6> speeds{"2400", "300", "1200", "9600", "19200", "38400"};
    if (baudRate.size() == 1 && baudRate[0] >= '0' && baudRate[0] <= '5')
        return std::string(speeds[static_cast<std::size_t>(baudRate[0] - '0')]);
    return baudRate;
}

Connection connectionOf(const DropLines& lines, const DropLayout* layout) {
    if (layout == nullptr) return Connection::remote;
    const std::string& line = lines.text(layout->connectionLine);
    return line == "COM0:" || (layout->saysLocal && line == "LOCAL") ? Connection::local : Connection::remote;
}

void normalise(CallerSession& caller) {
    caller.baudRate = translateBaudCode(caller.baudRate);
    caller.parity = caller.dataBits == 7 ? 2 : 0;
    caller.portName = caller.portName.substr(0, 4);
    if (contains(caller.graphicsMode, "GR")) caller.graphicsMode = "COLOR";
    if (contains(caller.graphicsMode, "RIP")) caller.graphicsMode = "COLOR";
}

// DOOR32.SYS is a format of this century, which hosts write in full: a short file or a field
// that is not a number is a fault of the host, told rather than read as 0.
constexpr int door32LineCount = 11;
// It has no page length: the rows above the status rows, as a DOOR.SYS caller usually has.
constexpr std::int32_t door32PageLength = 23;

// Blanks around an optional sign and at least one digit.
bool isWholeNumber(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (text.front() == '-' || text.front() == '+') text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::int32_t door32Number(const DropLines& lines, int n) {
    if (!isWholeNumber(lines.text(n)))
        throw DoorError{errorCode::typeMismatch, "line " + std::to_string(n) + " of " + lines.name() + ", \"" +
                                                     lines.text(n) + "\": not a whole number"};
    std::int32_t value = 0;
    lines.read(n, value);
    return value;
}

// Line by line, so that of two faulty lines the earlier is the one reported.
void fillDoor32(const DropLines& lines, CallerSession& caller) {
    if (lines.count() < door32LineCount)
        throw DoorError{errorCode::inputPastEnd, "line " + std::to_string(lines.count() + 1) + " of " + lines.name() +
                                                     ": the file ends there, and it has " +
                                                     std::to_string(door32LineCount) + " lines"};
    caller.commType = door32Number(lines, 1);
    caller.commHandle = door32Number(lines, 2);
    caller.baudRate = lines.text(3);
    caller.baudRateInFile = caller.baudRate;
    caller.bbsSoftware = lines.text(4);
    caller.fullName = lines.text(6);
    caller.alias = lines.text(7);
    caller.securityLevel = door32Number(lines, 8);
    caller.minutesLeft = door32Number(lines, 9);
    caller.graphicsModeInFile = lines.text(10);
    caller.graphicsMode = door32Number(lines, 10) >= 1 ? "COLOR" : "MONO";  // 0 is plain ASCII
    caller.node = lines.text(11);
    caller.pageLength = door32PageLength;
    // A serial line or a socket is the host's own, not a port the door opens by its number.
    caller.connectionType = caller.commType == commTypeLocal ? Connection::local : Connection::hostLine;
}

// HH:MM, minutesLeft from now. Counted in whole minutes of the day, so a very large count costs
// no loop and a negative one borrows from the hours: 10:00 with -30 minutes gives 09:30.
std::string authorizedUntilFrom(const LocalTime& now, std::int32_t minutesLeft) {
    constexpr std::int64_t minutesPerDay = 24 * 60;
    std::int64_t minuteOfDay = (std::int64_t{now.hour} * 60 + now.minute + minutesLeft) % minutesPerDay;
    if (minuteOfDay < 0) minuteOfDay += minutesPerDay;
    return minuteText(static_cast<int>(minuteOfDay));
}

// The text before the first blank, unless there is none or it is the last character.
std::string firstNameOf(const std::string& fullName) {
    const std::size_t blank = fullName.find(' ');
    if (blank != std::string::npos && blank + 1 < fullName.size()) return fullName.substr(0, blank);
    return fullName;
}

void setColourFields(TerminalState& term, bool colour) {
    term.colourOn = colour;
    term.ansiGreen = colour ? "\x1b[1;32;40m" : "";
    term.ansiCyan = colour ? "\x1b[1;36;40m" : "";
    term.ansiYellow = colour ? "\x1b[1;33;40m" : "";
    term.ansiWhite = colour ? "\x1b[1;37;40m" : "";
    term.currentColour = term.ansiYellow;
}

}  // namespace

std::string chooseDropFile() {
    if (countMatchingFiles("DOOR.SYS") != 0) return "DOOR.SYS";
    if (countMatchingFiles("CALLINFO.BBS") != 0) return "CALLINFO.BBS";
    if (countMatchingFiles(door32FileName) != 0) return std::string(door32FileName);
    return {};
}

DropFileLines dropFileLines(const std::string& dropFileName) {
    DropFileLines lines;
    for (const DropLayout& layout : dropLayouts) {
        if (!contains(dropFileName, layout.nameMark)) continue;
        for (const DropField& f : dropFields) {
            const int n = f.*layout.line;
            if (n == 0) continue;
            lines.last = std::max(lines.last, n);
            if (!std::holds_alternative<std::string CallerSession::*>(f.field)) lines.numbers.push_back(n);
        }
    }
    std::sort(lines.numbers.begin(), lines.numbers.end());
    lines.numbers.erase(std::unique(lines.numbers.begin(), lines.numbers.end()), lines.numbers.end());
    return lines;
}

void readDropFile(Door& door, const std::string& dropFileName) {
    const DropLines lines(door, dropFileName);

    // Filled aside and stored at the end, so a number that overflows leaves the records as they were.
    CallerSession caller;
    if (dropFileName == door32FileName) {
        fillDoor32(lines, caller);
    } else {
        const DropLayout* lastRead = nullptr;
        for (const DropLayout& layout : dropLayouts) {
            if (!contains(dropFileName, layout.nameMark)) continue;
            fill(lines, layout, caller);
            lastRead = &layout;
        }
        caller.graphicsModeInFile = caller.graphicsMode;
        caller.baudRateInFile = caller.baudRate;
        normalise(caller);
        caller.connectionType = connectionOf(lines, lastRead);
    }
    if (caller.authorizedUntil.empty()) {
        caller.authorizedUntil = authorizedUntilFrom(door.host.clock.now(), caller.minutesLeft);
        caller.authorizedUntilComputed = true;
    }
    caller.firstName = firstNameOf(caller.fullName);

    door.caller = std::move(caller);
    setColourFields(door.term, door.caller.graphicsMode == "COLOR");
}
