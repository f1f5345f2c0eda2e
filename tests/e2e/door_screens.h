#pragma once
// The door's screens as a caller with colour receives them, byte for byte.
#include <string>

namespace screens {

inline const std::string green = "\x1b[1;32;40m";
inline const std::string cyan = "\x1b[1;36;40m";
inline const std::string yellow = "\x1b[1;33;40m";
inline const std::string white = "\x1b[1;37;40m";
inline const std::string crLf = "\r\n";

// What taking back `count` characters sends.
inline std::string erase(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += "\b \b";
    return bytes;
}

// The list menu of a node with the one list "Boards", in the colours given.
inline std::string listMenuBytes(const std::string& c, const std::string& w, const std::string& y) {
    return crLf + crLf + c + " Which list would you like to search:" + crLf + crLf + w + "            [ 1] - " + y +
           "Boards" + crLf + crLf + crLf + w + "            [ 0] - " + y + "Return to Test Board" + crLf + crLf + c +
           " Your choice: ";
}

inline std::string modeMenuBytes(const std::string& c, const std::string& g) {
    return "\f" + crLf + c + " Select search mode:" + crLf + crLf + g + "             [A]  - Search by Area Code." +
           crLf + crLf + g + "             [S]  - Search by State." + crLf + crLf + g +
           "             [K]  - Search by Key word." + crLf + crLf + crLf + g +
           "             [M]  - Zandroft MAIN MENU" + crLf + crLf + c + " Your choice: ";
}

}  // namespace screens
