#pragma once
// A temporary node directory for runs of the real binary.
#include <string>

struct NodeFixture {
    NodeFixture();
    ~NodeFixture();
    // Writes `bytes` to `name` below the node directory (creating directories on the way).
    void write(const std::string& name, const std::string& bytes) const;
    void remove(const std::string& name) const;
    std::string path;
};

// Lines joined with CR LF, each one ended.
std::string crlf(std::initializer_list<std::string> lines);

// The DOOR32.SYS of the tests' socket host, with LF line ends as such a host writes them: the
// comm type and handle given, then one ANSI caller with 60 minutes on node 3.
std::string door32Sys(const std::string& commType, const std::string& handle);
