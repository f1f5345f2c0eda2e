#include "host/absolute_path.h"

#include <filesystem>
#include <string>
#include <system_error>

std::string currentDirectory() {
    std::error_code failed;
    std::filesystem::path here = std::filesystem::current_path(failed);
    return failed ? std::string() : here.string();
}

std::string absoluteHostPath(std::string_view hostPath) {
    if (hostPath.empty() || hostPath.front() == '/') return std::string(hostPath);
    const std::string here = currentDirectory();
    if (here.empty()) return std::string(hostPath);
    std::string path(hostPath);
    if (path.starts_with("./")) path.erase(0, 2);
    return here.back() == '/' ? here + path : here + "/" + path;
}
