/*
 * Joins a relative path to the current directory and folds its dots as text; on an error the path
 * comes back unchanged.
 */
#include "check/host_path_text.h"

#include <filesystem>
#include <system_error>

std::string absoluteText(const std::string& hostPath) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(hostPath, ec);
    if (ec) return hostPath;
    return absolute.lexically_normal().string();
}
