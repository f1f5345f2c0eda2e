/*
 * Gives each fixture object its own temporary directory, deleted with everything in it on
 * destruction, and builds text to write there.
 */
#include "node_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

NodeFixture::NodeFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zandroft-node-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern must be a writable string.
    path = mkdtemp(pattern.data());
}

NodeFixture::~NodeFixture() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ignored);
}

void NodeFixture::write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path file = std::filesystem::path(path) / name;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line ends as given; the temporary stream closes with this statement, so
    // the file is flushed before the return.
    std::ofstream(file, std::ios::binary) << bytes;
}

void NodeFixture::remove(const std::string& name) const {
    std::filesystem::remove(std::filesystem::path(path) / name);
}

std::string door32Sys(const std::string& commType, const std::string& handle) {
    return commType + "\n" + handle + "\n38400\nHost BBS 3.22\n7\nANNE TESTER\nannie\n50\n60\n1\n3\n";
}

std::string crlf(std::initializer_list<std::string> lines) {
    std::string all;
    // An empty entry still yields a line: {"A", ""} gives "A\r\n\r\n".
    for (const std::string& line : lines) all += line + "\r\n";
    return all;
}
