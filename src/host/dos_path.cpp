#include "host/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ascii/character_class.h"
#include "ascii/letter_case.h"
#include "host/system_environment.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A DOS path taken apart: the host directory it starts from ("" for the current directory) and
// its parts.
struct DosPath {
    std::string base;
    std::vector<std::string> parts;
    bool endsWithSeparator = false;
};

DosPath parseDosPath(std::string_view path) {
    DosPath parsed;
    if (path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0])) {
        parsed.base = driveDirectory(path[0]);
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

bool partEnded(std::string_view name, std::size_t n) { return n == name.size() || name[n] == '.'; }

// The byte-order first `limit` names offered. A small limit keeps them in order as they come,
// so a folder of many matching names is never sorted whole for the one name that is used.
class FirstNames {
public:
    explicit FirstNames(std::size_t limit) : limit_(limit) {}

    void offer(std::string_view name) {
        if (limit_ == 0) return;
        if (limit_ > keptInOrder) {
            names_.emplace_back(name);
            return;
        }
        if (names_.size() == limit_ && !(name < names_.back())) return;
        const auto at = static_cast<std::size_t>(std::upper_bound(names_.begin(), names_.end(), name) - names_.begin());
        if (names_.size() == limit_) names_.pop_back();
        names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(at), std::string(name));
    }

    std::vector<std::string> take() {
        if (limit_ > keptInOrder) {
            std::sort(names_.begin(), names_.end());
            if (names_.size() > limit_) names_.resize(limit_);
        }
        return std::move(names_);
    }

private:
    static constexpr std::size_t keptInOrder = 64;
    std::size_t limit_;
    std::vector<std::string> names_;
};

}  // namespace

std::string driveVariable(char letter) { return std::string("ZANDROFT_DRIVE_") + asciiUpper(letter); }

std::string driveDirectory(char letter) {
    const std::string value = systemEnvironment().text(driveVariable(letter));
    if (value.empty()) return "/";
    return value;
}

FolderProbe probeFolders(std::string_view dosPath) {
    const DosPath path = parseDosPath(dosPath);
    FolderProbe probe{path.base, {}};
    const std::size_t folders = path.parts.empty() || path.endsWithSeparator ? path.parts.size() : path.parts.size() - 1;
    for (std::size_t i = 0; i < folders; ++i) {
        std::optional<std::string> match = findPart(probe.found, path.parts[i]);
        struct stat info {};
        if (!match || ::stat(join(probe.found, *match).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            probe.missing = path.parts[i];
            break;
        }
        probe.found = join(probe.found, *match);
    }
    return probe;
}

WildcardPattern::Glob WildcardPattern::prepare(std::string_view pattern) {
    Glob glob;
    for (const char c : pattern) {
        if (c == '*' && !glob.text.empty() && glob.text.back() == '*') continue;
        glob.text += c;
        if (c != '*' && c != '?') ++glob.needed;
    }
    return glob;
}

WildcardPattern::WildcardPattern(std::string_view pattern) : whole_(prepare(pattern)) {
    // As on DOS, a name without an extension matches a pattern for any extension ("LIST.*"),
    // and a pattern ending in a bare dot asks for a name without one ("LIST.", "*.").
    const std::string_view collapsed = whole_.text;
    if (collapsed.ends_with(".*")) {
        extension_ = Extension::anyOrNone;
        stem_ = prepare(collapsed.substr(0, collapsed.size() - 2));
    } else if (collapsed.ends_with('.')) {
        extension_ = Extension::none;
        stem_ = prepare(collapsed.substr(0, collapsed.size() - 1));
    }
}

bool WildcardPattern::matches(std::string_view name) const {
    if (globMatches(whole_, name)) return true;
    switch (extension_) {
        case Extension::anyOrNone: return globMatches(stem_, name);
        case Extension::none: return name.find('.') == std::string_view::npos && globMatches(stem_, name);
        case Extension::asWritten: break;
    }
    return false;
}

// '*' takes any run of characters; '?' takes one character, or none where the name or the part
// before a dot has ended, since DOS pads short names with blanks that a '?' matches. One row of
// name positions per pattern character: row_[n] says the pattern so far matches the first n
// characters of the name.
bool WildcardPattern::globMatches(const Glob& glob, std::string_view name) const {
    if (glob.needed > name.size()) return false;
    const std::size_t size = name.size();
    row_.assign(size + 1, 0);
    row_[0] = 1;
    for (const char wanted : glob.text) {
        next_.assign(size + 1, 0);
        char any = 0;
        if (wanted == '*') {
            char reached = 0;
            for (std::size_t n = 0; n <= size; ++n) {
                reached = static_cast<char>(reached | row_[n]);
                next_[n] = reached;
            }
            any = reached;
        } else {
            for (std::size_t n = 0; n <= size; ++n) {
                const bool none = wanted == '?' && row_[n] && partEnded(name, n);
                const bool one = n > 0 && row_[n - 1] && (wanted == '?' || sameIgnoringCase(wanted, name[n - 1]));
                next_[n] = static_cast<char>(none || one);
                any = static_cast<char>(any | next_[n]);
            }
        }
        if (!any) return false;  // no way on: the rest of the pattern cannot help
        row_.swap(next_);
    }
    return row_[size] != 0;
}

bool matchesPattern(std::string_view pattern, std::string_view name) { return WildcardPattern(pattern).matches(name); }

MatchingEntries scanMatchingEntries(std::string_view pattern, std::size_t described, const BetweenNames& betweenNames) {
    const DosPath path = parseDosPath(pattern);
    if (path.parts.empty() || path.endsWithSeparator) return {};
    const std::string directory = resolveParts(path, path.parts.size() - 1);
    const WildcardPattern wildcard(path.parts.back());

    MatchingEntries found;
    FirstNames first(described);
    {
        DirHandle dir = openDirectory(directory);
        if (!dir) {
            found.unreadFolder = (directory.empty() ? std::string(".") : directory) + ": " + std::strerror(errno);
            return found;
        }
        while (const dirent* entry = ::readdir(dir.get())) {
            if (betweenNames) betweenNames();
            const std::string_view name = entry->d_name;
            if (isDotEntry(name) || !wildcard.matches(name)) continue;
            ++found.count;
            first.offer(name);
        }
    }
    std::vector<std::string> names = first.take();
    found.first.reserve(names.size());
    for (std::string& name : names) found.first.push_back({name, join(directory, name)});
    return found;
}

std::vector<DirEntry> findMatchingEntries(std::string_view pattern) {
    return scanMatchingEntries(pattern, std::numeric_limits<std::size_t>::max()).first;
}

std::int16_t countMatchingFiles(std::string_view pattern) {
    const std::size_t count = scanMatchingEntries(pattern, 0).count;
    return static_cast<std::int16_t>(std::min<std::size_t>(count, std::numeric_limits<std::int16_t>::max()));
}

std::string resolveDosPath(std::string_view dosPath) {
    const DosPath path = parseDosPath(dosPath);
    std::string host = resolveParts(path, path.parts.size());
    if (path.endsWithSeparator && (host.empty() || host.back() != '/')) host += '/';
    return host;
}
