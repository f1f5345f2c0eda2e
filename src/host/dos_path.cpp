#include "host/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

bool sameLetter(char a, char b) { return asciiLower(a) == asciiLower(b); }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameLetter);
}

// A DOS path taken apart: the host directory it starts from ("" for the current directory) and
// its parts.
struct DosPath {
    std::string base;
    std::vector<std::string> parts;
    bool endsWithSeparator = false;
};

std::string driveRoot(char letter) {
    std::string variable = "ZANDROFT_DRIVE_";
    variable += asciiUpper(letter);
    const char* value = std::getenv(variable.c_str());
    if (value == nullptr || *value == '\0') return "/";
    return value;
}

DosPath parseDosPath(std::string_view path) {
    DosPath parsed;
    if (path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0])) {
        parsed.base = driveRoot(path[0]);
        path.remove_prefix(2);
    } else if (!path.empty() && isSeparator(path[0])) {
        parsed.base.assign(1, '/');
    }
    parsed.endsWithSeparator = !path.empty() && isSeparator(path.back());
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        if (end > start) parsed.parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parsed;
}

std::string join(const std::string& directory, std::string_view name) {
    if (directory.empty()) return std::string(name);
    if (directory.back() == '/') return directory + std::string(name);
    return directory + "/" + std::string(name);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle openDirectory(const std::string& directory) {
    return DirHandle(::opendir(directory.empty() ? "." : directory.c_str()));
}

bool isDotEntry(std::string_view name) { return name == "." || name == ".."; }

// The name under which `part` exists in `directory`: as written when so spelt, otherwise the
// byte-order first entry equal to it but for case; nothing when no entry matches.
std::optional<std::string> findPart(const std::string& directory, const std::string& part) {
    if (isDotEntry(part)) return part;
    struct stat info {};
    if (::lstat(join(directory, part).c_str(), &info) == 0) return part;
    DirHandle dir = openDirectory(directory);
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (isDotEntry(name) || !sameIgnoringCase(name, part)) continue;
        if (!best || name < *best) best = std::string(name);
    }
    return best;
}

// Resolves parts [0, count) from the path's base; once a part matches nothing, the rest cannot
// exist either and are kept as written.
std::string resolveParts(const DosPath& path, std::size_t count) {
    std::string host = path.base;
    bool found = true;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = path.parts[i];
        if (found) {
            if (std::optional<std::string> match = findPart(host, name)) {
                name = std::move(*match);
            } else {
                found = false;
            }
        }
        host = join(host, name);
    }
    return host;
}

// '*' takes any run of characters; '?' takes one character, or none where the name or the part
// before a dot has ended, since DOS pads short names with blanks that a '?' matches.
bool globMatch(std::string_view pattern, std::string_view name) {
    // matched[n]: the pattern so far matches the first n characters of the name.
    std::vector<char> matched(name.size() + 1, 0);
    matched[0] = 1;
    for (const char wanted : pattern) {
        std::vector<char> next(name.size() + 1, 0);
        for (std::size_t n = 0; n <= name.size(); ++n) {
            if (wanted == '*') {
                next[n] = static_cast<char>(matched[n] || (n > 0 && next[n - 1]));
                continue;
            }
            const bool partEnded = n == name.size() || name[n] == '.';
            if (wanted == '?' && matched[n] && partEnded) next[n] = 1;
            if (n > 0 && matched[n - 1] && (wanted == '?' || sameLetter(wanted, name[n - 1]))) next[n] = 1;
        }
        matched = std::move(next);
    }
    return matched[name.size()] != 0;
}

DirEntry describeEntry(const std::string& directory, std::string name) {
    DirEntry entry;
    entry.hostPath = join(directory, name);
    struct stat info {};
    // A dangling link is still an entry; opening it will say why it cannot be read.
    if (::stat(entry.hostPath.c_str(), &info) != 0) ::lstat(entry.hostPath.c_str(), &info);
    entry.readOnly = ::faccessat(AT_FDCWD, entry.hostPath.c_str(), W_OK, AT_EACCESS) != 0;
    entry.hidden = !name.empty() && name[0] == '.';
    entry.archive = S_ISREG(info.st_mode);
    entry.directory = S_ISDIR(info.st_mode);
    const std::time_t changed = info.st_mtim.tv_sec;
    ::localtime_r(&changed, &entry.modified);
    // A folder has no size of its own on DOS; Linux reports its block size.
    const auto bytes = static_cast<std::uint64_t>(info.st_size);
    entry.size = entry.directory ? 0 : static_cast<std::uint32_t>(bytes & 0xFFFFFFFFu);
    entry.name = std::move(name);
    return entry;
}

}  // namespace

bool matchesPattern(std::string_view pattern, std::string_view name) {
    if (globMatch(pattern, name)) return true;
    // As on DOS, a name without an extension matches a pattern for any extension ("LIST.*"),
    // and a pattern ending in a bare dot asks for a name without one ("LIST.", "*.").
    const bool noExtension = name.find('.') == std::string_view::npos;
    if (pattern.ends_with(".*")) return globMatch(pattern.substr(0, pattern.size() - 2), name);
    return pattern.ends_with('.') && noExtension && globMatch(pattern.substr(0, pattern.size() - 1), name);
}

std::vector<DirEntry> findMatchingEntries(std::string_view pattern) {
    const DosPath path = parseDosPath(pattern);
    if (path.parts.empty() || path.endsWithSeparator) return {};
    const std::string directory = resolveParts(path, path.parts.size() - 1);
    const std::string& namePattern = path.parts.back();

    std::vector<std::string> names;
    {
        DirHandle dir = openDirectory(directory);
        if (!dir) return {};
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (!isDotEntry(name) && matchesPattern(namePattern, name)) names.emplace_back(name);
        }
    }
    std::sort(names.begin(), names.end());

    std::vector<DirEntry> entries;
    entries.reserve(names.size());
    for (std::string& name : names) entries.push_back(describeEntry(directory, std::move(name)));
    return entries;
}

std::string resolveDosPath(std::string_view dosPath) {
    const DosPath path = parseDosPath(dosPath);
    std::string host = resolveParts(path, path.parts.size());
    if (path.endsWithSeparator && (host.empty() || host.back() != '/')) host += '/';
    return host;
}
