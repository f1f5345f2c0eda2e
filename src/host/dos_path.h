#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// DOS-style names on a POSIX file system.
//
// - "X:" at the start names drive X, which stands for the host directory in the environment
//   variable ZANDROFT_DRIVE_X (X upper-cased); unset or empty, the drive stands for "/". The path
//   after the colon is taken from the drive's root whether or not it starts with a separator.
// - Without a drive, a path is relative to the current directory; one that starts with a
//   separator is taken from "/".
// - Backslashes and forward slashes both separate the parts; empty parts are skipped.
// - Every part is matched case-insensitively (ASCII letters only). An entry spelt exactly as
//   written wins; otherwise, of several entries that differ only in case, the byte-order first.
//   "." and ".." keep their usual meaning.
struct DirEntry {
    std::string name;      // as the directory gives it
    std::string hostPath;  // where to open it
};

// Run between two names of a directory scan, so that a signal ends a scan of a huge folder or
// against a huge pattern; it may throw to end the scan.
using BetweenNames = std::function<void()>;

// What a directory search found: every entry whose name matches the last part of the pattern
// (see matchesPattern), in the directory named by the parts before it, is counted; "." and ".."
// never are, directories are. Only the byte-order first `described` of them are kept, in byte
// order of their names, so that the first match does not depend on the order the file system
// keeps. Nothing when the directory does not exist.
struct MatchingEntries {
    std::size_t count = 0;
    std::vector<DirEntry> first;
    // The folder that could not be read and the system's reason ("/srv/lists: Permission
    // denied"); empty when it was read.
    std::string unreadFolder;
};
MatchingEntries scanMatchingEntries(std::string_view pattern, std::size_t described,
                                    const BetweenNames& betweenNames = {});
// Every matching entry, in byte order.
std::vector<DirEntry> findMatchingEntries(std::string_view pattern);
// The number of entries matching the pattern, at most 32767 (the largest count a DOS program
// could hold); 0 when the directory is missing.
std::int16_t countMatchingFiles(std::string_view pattern);

// The host path for a DOS path without wildcards. From the first part that matches nothing on,
// the parts are kept as written, so that opening the result fails with the system's own reason.
// A path ending in a separator gives a host path ending in "/".
std::string resolveDosPath(std::string_view dosPath);

// The setting that names drive `letter`'s directory: ZANDROFT_DRIVE_X, X upper-cased.
std::string driveVariable(char letter);
// The host directory that drive `letter` stands for: ZANDROFT_DRIVE_X, or "/" when unset or empty.
std::string driveDirectory(char letter);

// How far the folders of a DOS path (every part but the last) exist on the host: `found` is the
// host path of the folders that do, `missing` the first folder that matches nothing, as written,
// or empty when they are all there.
struct FolderProbe {
    std::string found;
    std::string missing;
};
FolderProbe probeFolders(std::string_view dosPath);

// DOS wildcard match of one name: `*` any run of characters, `?` any one character or none where
// the name or its part before a dot ends, ASCII letters compared case-insensitively. A pattern
// ending in ".*" also matches what its part before the ".*" matches, so "LIST.*" matches "LIST"
// (no extension) and "*.*" matches every name; one ending in a bare dot asks for a name without
// an extension. Prepared once for many names: a name costs at most its length times the
// pattern's, with runs of `*` counted as one.
class WildcardPattern {
public:
    explicit WildcardPattern(std::string_view pattern);
    bool matches(std::string_view name) const;

private:
    struct Glob {
        std::string text;        // runs of '*' collapsed to one
        std::size_t needed = 0;  // characters that each take one character of the name
    };
    static Glob prepare(std::string_view pattern);
    bool globMatches(const Glob& glob, std::string_view name) const;

    Glob whole_;
    enum class Extension { asWritten, anyOrNone, none } extension_ = Extension::asWritten;
    Glob stem_;  // the pattern before its final ".*" or "."
    mutable std::vector<char> row_, next_;  // kept, so that a scan allocates once
};
bool matchesPattern(std::string_view pattern, std::string_view name);
