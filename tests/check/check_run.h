#pragma once
// zandroft-check run as a child process with an environment of the test's own.
#include <string>
#include <vector>

struct CheckRun {
    int status = -1;  // the exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

CheckRun runCheck(const std::vector<std::string>& args, const std::vector<std::string>& environment);
// The same with standard output on a terminal (a pty), as a sysop runs it.
CheckRun runCheckOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& environment);

// A finding as the report prints it, its continuation lines joined.
struct Finding {
    std::string kind;  // "PROBLEM" or "NOTE"
    std::string text;
};

std::vector<Finding> findingsIn(const std::string& report);

// The value of the report's field of that label, its continuation lines joined; empty when the
// report has no such field. The first field of the label counts.
std::string fieldIn(const std::string& report, const std::string& label);
// Whether the report has a field of that label.
bool hasField(const std::string& report, const std::string& label);
