/*
 * Turns paths into report text. A path that cannot be made absolute is shown as given; an empty
 * current directory becomes plain words.
 */
#include "check/host_path_text.h"

#include <filesystem>
#include <system_error>

#include "host/absolute_path.h"

std::string absoluteText(const std::string& hostPath) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(hostPath, ec);
    if (ec) return hostPath;
    return absolute.lexically_normal().string();
}

std::string nodeDirectoryText() {
    const std::string here = currentDirectory();
    return here.empty() ? std::string("the node directory") : here;
}
