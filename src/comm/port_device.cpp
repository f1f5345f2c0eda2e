/*
 * Translates a port number into the name and path of a device, or into standard I/O. Port numbers
 * 1 to 4 and the four standard addresses first become one COM number, whose setting may replace
 * the default path; other addresses are matched against what the kernel shows under sysClassTty.
 * No device is opened here.
 */
#include "comm/port_device.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "ascii/letter_case.h"
#include "host/system_environment.h"
#include "records/door_error.h"
#include "records/environment.h"

namespace {

constexpr int comCount = 4;
// The base I/O addresses of COM1 to COM4.
constexpr std::uint16_t comBase[comCount] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

// 0x2A8 becomes "2A8h"; the longest result, four digits with the h and the ending NUL, takes six
// of the eight bytes.
std::string hexAddress(std::uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "%Xh", static_cast<unsigned>(address));
    return text;
}

bool isStdioWord(std::string_view value) { return sameIgnoringCase(value, "stdio"); }

std::optional<std::string> comSetting(int com, const KitEnvironment& env) {
    if (!env.settings) return std::nullopt;
    std::optional<std::string> value = env.settings->variable(comVariable(com));
    if (value && value->empty()) return std::nullopt;  // empty counts as unset
    return value;
}

// COM1-COM4 for the port numbers 1-4 and their four standard addresses, else 0.
int comNumber(std::int16_t port) {
    if (port >= 1 && port <= comCount) return port;
    // 0x2F8 matches at index 1 and so gives COM2.
    for (int i = 0; i < comCount; ++i)
        if (static_cast<std::uint16_t>(port) == comBase[i]) return i + 1;
    return 0;
}

// "0x2F8\n" as the kernel writes it; nothing when the text is not a number.
std::optional<unsigned long> readPortFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string_view digits = text;
    // from_chars takes no "0x" in base 16: it would read the 0, stop at the x and report zero.
    if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
    unsigned long value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // Only a missing or oversized number fails; the newline after the digits is left unread.
    if (ec != std::errc{} || end == digits.data()) return std::nullopt;
    return value;
}

// The ttySn whose base address is `address`, lowest n first; empty when none shows it.
std::string ttyAtAddress(std::uint16_t address, const std::string& sysClassTty) {
    // Pairs compare by number first, so ttyS2 comes before ttyS10, which sorting by name would
    // reverse.
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code ec;
    // With ec given, a directory that cannot be opened yields no entries instead of throwing, and
    // the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(sysClassTty, ec)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with("ttyS") || name.size() == 4) continue;
        unsigned long number = 0;
        auto [end, err] = std::from_chars(name.data() + 4, name.data() + name.size(), number);
        // A name with anything after its digits is passed over.
        if (err != std::errc{} || end != name.data() + name.size()) continue;
        std::optional<unsigned long> base = readPortFile(entry.path() / "port");
        if (base && *base == address) found.emplace_back(number, name);
    }
    if (found.empty()) return {};
    return std::min_element(found.begin(), found.end())->second;
}

}  // namespace

std::string comVariable(int com) { return "ZANDROFT_COM" + std::to_string(com); }

KitEnvironment kitEnvironment(const Environment& settings) {
    KitEnvironment env;
    // The deleter does nothing because the caller keeps ownership of settings.
    env.settings = std::shared_ptr<const Environment>(&settings, [](const Environment*) {});
    return env;
}

KitEnvironment processEnvironment() { return kitEnvironment(systemEnvironment()); }

PortDevice portDevice(std::int16_t port, const KitEnvironment& env) {
    // An address from 8000h up does not fit a positive int16_t, so it arrives negative and is
    // refused here too.
    if (port <= 0) throw PortOpenFailed{"Port number " + std::to_string(port) + " names no serial port"};
    if (int com = comNumber(port)) {
        PortDevice device{"COM" + std::to_string(com), {}, false};
        std::optional<std::string> setting = comSetting(com, env);
        if (setting && isStdioWord(*setting)) {
            device.stdio = true;
        } else {
            // Without a setting COM2 opens /dev/ttyS1, one lower than its number; a setting is
            // taken as the path unchanged.
            device.path = setting ? *setting : "/dev/ttyS" + std::to_string(com - 1);
        }
        return device;
    }
    const auto address = static_cast<std::uint16_t>(port);
    const std::string name = "the port at base address " + hexAddress(address);
    std::string tty = ttyAtAddress(address, env.sysClassTty);
    if (tty.empty())
        throw PortOpenFailed{"No serial port at base address " + hexAddress(address) + ": no " +
                             env.sysClassTty + "/ttyS*/port shows it"};
    return PortDevice{name, "/dev/" + tty, false};
}

std::string stdioComSetting(const KitEnvironment& env) {
    // When several ports are set to stdio, the lowest number is the one reported.
    for (int com = 1; com <= comCount; ++com) {
        std::optional<std::string> setting = comSetting(com, env);
        if (setting && isStdioWord(*setting)) return comVariable(com) + "=" + *setting;
    }
    return {};
}
