/*
 * Turns the text of one setting into a NamedLine. The written forms are tried in turn and the
 * first match fills its own fields; text that fits none, or a form with a broken part, goes to
 * refuse, which throws with the whole setting quoted. Nothing is opened here, so a well-formed
 * line may still fail later.
 */
#include "comm/named_line.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "ascii/letter_case.h"
#include "records/door_error.h"
#include "records/environment.h"

namespace {

constexpr const char* variableName = "ZANDROFT_LINE";

[[noreturn]] void refuse(const std::string& text, const std::string& why) {
    throw PortOpenFailed{std::string(variableName) + "=" + text + " names no line: " + why};
}

bool startsWithWord(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && sameIgnoringCase(text.substr(0, word.size()), word);
}

int descriptorNumber(const std::string& text, std::string_view digits) {
    int fd = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    // The end check refuses "3x", where from_chars stops after the 3; it also reads a minus sign,
    // so "-1" needs the test below zero.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || fd < 0)
        refuse(text, "\"" + std::string(digits) + "\" is not a descriptor number");
    return fd;
}

}  // namespace

std::optional<NamedLine> namedLine(const KitEnvironment& env) {
    if (!env.settings) return std::nullopt;
    std::optional<std::string> value = env.settings->variable(variableName);
    // text.front() further down relies on empty text having left here.
    if (!value || value->empty()) return std::nullopt;
    NamedLine line;
    line.text = *value;
    std::string_view text = *value;
    if (sameIgnoringCase(text, "stdio")) {
        line.kind = NamedLine::Kind::stdio;
    } else if (sameIgnoringCase(text, "fd:door32")) {
        // Tested before the plain "fd:" prefix, which would refuse "door32" as a number; fd stays
        // -1.
        line.kind = NamedLine::Kind::door32Handle;
    } else if (startsWithWord(text, "fd:")) {
        line.kind = NamedLine::Kind::descriptor;
        line.fd = descriptorNumber(line.text, text.substr(3));
    } else if (startsWithWord(text, "tcp:")) {
        line.kind = NamedLine::Kind::tcp;
        // The port follows the last colon, so that a bracketless IPv6 host still reads.
        std::string_view rest = text.substr(4);
        const std::size_t colon = rest.rfind(':');
        // Refuses an empty host (":23") and an empty port ("host:"); the port stays text and is
        // not checked as a number.
        if (colon == std::string_view::npos || colon == 0 || colon + 1 == rest.size())
            refuse(line.text, "a TCP line is written tcp:HOST:PORT");
        std::string_view host = rest.substr(0, colon);
        // "[::1]:23" gives host "::1" and service "23".
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        line.address = std::string(host);
        line.service = std::string(rest.substr(colon + 1));
    } else if (startsWithWord(text, "unix:")) {
        line.kind = NamedLine::Kind::unixSocket;
        line.address = std::string(text.substr(5));
        if (line.address.empty()) refuse(line.text, "a Unix socket line is written unix:PATH");
    } else if (text.front() == '/') {
        line.kind = NamedLine::Kind::device;
        line.address = line.text;
    } else {
        refuse(line.text, "not stdio, fd:N, fd:door32, tcp:HOST:PORT, unix:PATH or a device path");
    }
    return line;
}

std::string namedLineInWords(const NamedLine& line) { return std::string(variableName) + "=" + line.text; }
