#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The key-word search's look at raw list text: where the key word, upper-cased, stands in text
// whose letters a to z count as A to Z (every other byte, those from 128 up included, only as
// itself), without an upper-cased copy of the text. Candidates are found sixteen bytes at a time
// by the word's first and last bytes; only those are compared in full.
class KeyWordFilter {
public:
    explicit KeyWordFilter(std::string_view keyWord);

    // The first position at or after `from` where the word stands in `text`, or npos. An empty
    // word stands at `from`. A word holding a CR or an LF stands nowhere, since no line holds
    // one, and neither does a word holding a small letter, which no upper-cased text holds.
    std::size_t find(std::string_view text, std::size_t from = 0) const;
    std::size_t size() const { return word_.size(); }

private:
    bool standsAt(const char* p) const;

    std::string word_;
    bool nowhere_ = false;
};
