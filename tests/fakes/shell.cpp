/*
 * Shell commands and files are read whole into strings; a pipe or file that cannot be opened gives
 * an empty one.
 */
#include "fakes/shell.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

std::string shellQuote(const std::string& text) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so each quote closes the word, adds \' and
    // reopens it: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string runCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}
