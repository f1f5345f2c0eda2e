// The wildcard matcher against a plain reference of the DOS rules, written for clarity rather
// than speed: a run of * is one *; * takes any run of characters; ? takes one character, or none
// where the name or its part before a dot has ended; letters a to z match either case; a
// pattern ending in ".*" also matches what its part before matches, and one ending in a bare dot
// matches a name without a dot that its part before matches.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "host/dos_path.h"

namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

class Reference {
public:
    Reference(std::string_view pattern, std::string_view name)
        : pattern_(pattern), name_(name), memo_((pattern.size() + 1) * (name.size() + 1), unknown) {}

    // Pattern from position i on against the name from position j on.
    bool match(std::size_t i, std::size_t j) {
        char& known = memo_[i * (name_.size() + 1) + j];
        if (known == unknown) known = decide(i, j) ? 1 : 0;
        return known == 1;
    }

private:
    static constexpr char unknown = 2;

    bool decide(std::size_t i, std::size_t j) {
        if (i == pattern_.size()) return j == name_.size();
        const bool more = j < name_.size();
        switch (pattern_[i]) {
            case '*': return match(i + 1, j) || (more && match(i, j + 1));
            case '?': return (more && match(i + 1, j + 1)) || ((!more || name_[j] == '.') && match(i + 1, j));
            default: return more && folded(pattern_[i]) == folded(name_[j]) && match(i + 1, j + 1);
        }
    }

    std::string_view pattern_;
    std::string_view name_;
    std::vector<char> memo_;
};

bool globs(std::string_view pattern, std::string_view name) { return Reference(pattern, name).match(0, 0); }

std::string oneStarPerRun(std::string_view pattern) {
    std::string collapsed;
    for (char c : pattern)
        if (c != '*' || collapsed.empty() || collapsed.back() != '*') collapsed += c;
    return collapsed;
}

bool dosMatch(std::string_view raw, std::string_view name) {
    const std::string pattern = oneStarPerRun(raw);
    const std::string_view p = pattern;
    if (globs(p, name)) return true;
    if (p.ends_with(".*")) return globs(p.substr(0, p.size() - 2), name);
    return p.ends_with('.') && name.find('.') == std::string_view::npos && globs(p.substr(0, p.size() - 1), name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string pattern = in.ConsumeRandomLengthString(256);
    const WildcardPattern prepared(pattern);
    // Several names against one prepared pattern: its kept rows must not carry over.
    while (in.remaining_bytes() > 0) {
        const std::string name = in.ConsumeRandomLengthString(64);
        if (prepared.matches(name) != dosMatch(pattern, name)) std::abort();
        if (matchesPattern(pattern, name) != dosMatch(pattern, name)) std::abort();
    }
    return 0;
}
