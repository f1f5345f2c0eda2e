#pragma once
// check/: zandroft-check, a second program that reads a node as the door will and says what it
// finds. An entry point: it may use every floor of the door, and nothing below includes it.

#include <cstdio>
#include <string>
#include <string_view>

enum class FindingKind { note, problem };

// The check's report: sections of labelled fields and findings, in plain text that reads well
// at 80 columns, with colour only when asked for. Findings are counted for the verdict.
class Report {
public:
    Report(std::FILE* out, bool colour) : out_(out), colour_(colour) {}

    void heading(std::string_view title);
    // "  label           value", the value wrapped below itself when it is long.
    void field(std::string_view label, std::string_view value);
    // A line given as it is, after an indent: sample lines, carets.
    void verbatim(std::string_view line);
    // "  PROBLEM  name: detail" or "  NOTE     name: detail", wrapped.
    void finding(FindingKind kind, std::string_view name, std::string_view detail);
    // The last line: the number of problems and notes.
    void verdict();

    int problems() const { return problems_; }
    int notes() const { return notes_; }

private:
    void wrapped(std::string_view lead, std::string_view text, std::size_t indent, std::string_view colour);
    std::FILE* out_;
    bool colour_;
    int problems_ = 0;
    int notes_ = 0;
};

// "1 line", "2 lines": counts in sentences.
std::string counted(unsigned long long count, std::string_view thing);
