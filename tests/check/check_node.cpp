/*
 * Builds the contents of a well-formed node as vectors of lines and, when asked, writes them to a
 * temporary directory and runs the checker on it. A test alters the vectors of a Node first, and
 * nothing of them reaches the disk until run() is called. The line builders and the configuration
 * depend on each other: the columns that board() fills are those that goodConfig() names.
 */
#include "check/check_node.h"

#include <filesystem>

std::string crlf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

std::string board(int n, const std::string& state) {
    std::string line = std::to_string(200 + n) + "-555-" + std::to_string(1000 + n) + "  Board " + std::to_string(n);
    // Column 29 stays blank, so the state begins at column 30 as STATECOLUMN=30 says.
    line.resize(29, ' ');
    return line + state + "  V34";
}

std::vector<std::string> listLines(std::vector<std::string> head) {
    const char* states[] = {"NJ", "CA", "TX", "NY", "WA"};
    for (int n = 1; n <= 10; ++n) head.push_back(board(n, states[n % 5]));
    return head;
}

std::vector<std::string> goodList() { return listLines({"TEST BOARDS", "Phone         Name           St", "-----"}); }

std::vector<std::string> goodConfig() {
    return {"BBSNAME=Test Board", "LISTPATH=C:\\LISTS\\", "LISTNAME=Test boards", "LISTFILE=BOARDS.LST",
            "HEADERLINES=2",      "STARTMARK=-----",     "AREACOLUMN=1",         "STATECOLUMN=30"};
}

std::vector<std::string> localDoorSys() {
    return {"COM0:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "ALICE SMITH", "Town", "555", "555", "pw",
            "10",    "1",     "01/01/99", "3600", "60", "GR", "24"};
}

void Node::replaceConfig(const std::string& key, const std::string& line) {
    for (std::string& l : config)
        if (l.starts_with(key)) l = line;
}

void Node::removeConfig(const std::string& key) {
    std::erase_if(config, [&key](const std::string& l) { return l.starts_with(key); });
}

CheckRun Node::run() const {
    std::filesystem::create_directories(dir.path("lists"));
    std::filesystem::create_directories(std::filesystem::path(dir.path(configName)).parent_path());
    // An emptied vector writes no file at all, rather than an empty one, which leaves room for a
    // test that has put something else under that name.
    if (!config.empty()) dir.write(configName, crlf(config));
    if (!list.empty()) dir.write("lists/BOARDS.LST", crlf(list));
    if (!dropFile.empty()) dir.write(dropFileName, crlf(dropFile));
    std::vector<std::string> env{"ZANDROFT_DRIVE_C=" + dir.path("")};
    env.insert(env.end(), environment.begin(), environment.end());
    return runCheck({dir.path("")}, env);
}
