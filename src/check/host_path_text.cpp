#include "check/host_path_text.h"

#include <filesystem>
#include <system_error>

std::string absoluteText(const std::string& hostPath) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(hostPath, ec);
    if (ec) return hostPath;
    return absolute.lexically_normal().string();
}

std::string nodeDirectoryText() {
    std::error_code ec;
    const std::filesystem::path where = std::filesystem::current_path(ec);
    return ec ? std::string("the node directory") : where.string();
}
