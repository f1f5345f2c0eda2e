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
