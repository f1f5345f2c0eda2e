#pragma once
// A correct node directory for zandroft-check, which a test changes in one thing: a configuration
// with one list entry, its list of ten boards, and a local caller's DOOR.SYS.
#include <string>
#include <vector>

#include "check/check_run.h"
#include "fakes/temp_dir.h"

// The lines with CR LF after each, as the hosts of DOS days wrote them.
std::string crlf(const std::vector<std::string>& lines);

// "201-555-0001  Alpha Board    NJ  V34": the area code at column 1, the state at column 30.
std::string board(int n, const std::string& state);
// The ten boards after the given head lines.
std::vector<std::string> listLines(std::vector<std::string> head);

std::vector<std::string> goodList();
std::vector<std::string> goodConfig();
std::vector<std::string> localDoorSys();

struct Node {
    TempDir dir;
    std::vector<std::string> config = goodConfig();
    std::vector<std::string> list = goodList();
    std::vector<std::string> dropFile = localDoorSys();
    std::vector<std::string> environment;
    std::string configName = "ZANDROFT.CFG";  // below the node directory
    std::string dropFileName = "DOOR.SYS";
    bool unprivileged = false;  // the row needs a user that permissions hold back

    void replaceConfig(const std::string& key, const std::string& line);
    void removeConfig(const std::string& key);
    std::string path(const std::string& name) const { return dir.path(name); }

    // Writes the node and runs the check on it, with ZANDROFT_DRIVE_C at the node and the
    // environment added.
    CheckRun run() const;
};
