#pragma once
// A CALLINFO.BBS as a host writes it, for tests: the fields the door reads, each on its line.
#include <string>
#include <utility>
#include <vector>

struct CallInfoCaller {
    std::string name = "ALICE SMITH";
    std::string baud = "38400";
    std::string security = "10";
    std::string minutes = "60";
    std::string graphics = "COLOR";
    std::string pageLength = "24";
    std::string dataBits = "8";
    std::string connection = "LOCAL";  // or REMOTE
    std::string port;
    std::string portSpeed;
    std::string stamp;  // line 34: MM/DD/YY HH:MM, or empty
};

inline std::vector<std::string> callInfoLines(const CallInfoCaller& caller) {
    const std::pair<int, const std::string*> fields[] = {
        {1, &caller.name},        {2, &caller.baud},       {4, &caller.security},   {5, &caller.minutes},
        {6, &caller.graphics},    {23, &caller.pageLength}, {27, &caller.dataBits}, {28, &caller.connection},
        {29, &caller.port},       {31, &caller.portSpeed}, {34, &caller.stamp},
    };
    std::vector<std::string> lines(34);
    for (const auto& [line, text] : fields) lines[static_cast<std::size_t>(line - 1)] = *text;
    return lines;
}
