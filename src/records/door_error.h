#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// A failure that nothing handled where it happened. onError shows only its code on the local
// screen; the detail says for the sysop's log what failed: the file or host path, the key and
// its line, the setting, the system's reason.
struct DoorError {
    explicit DoorError(std::int16_t errorCode, std::string errorDetail = {}) : code(errorCode), detail(std::move(errorDetail)) {}
    std::int16_t code;
    std::string detail;
};

// Codes raised by the operations of this program.
namespace errorCode {
inline constexpr std::int16_t illegalArgument = 5;
inline constexpr std::int16_t overflow = 6;
inline constexpr std::int16_t typeMismatch = 13;
inline constexpr std::int16_t outOfMemory = 7;
inline constexpr std::int16_t outOfStringSpace = 14;
inline constexpr std::int16_t fileNotFound = 53;
inline constexpr std::int16_t deviceIoError = 57;
inline constexpr std::int16_t inputPastEnd = 62;
inline constexpr std::int16_t badFileName = 64;
inline constexpr std::int16_t tooManyFiles = 67;
inline constexpr std::int16_t deviceUnavailable = 68;
inline constexpr std::int16_t permissionDenied = 70;
inline constexpr std::int16_t diskNotReady = 71;
inline constexpr std::int16_t diskMediaError = 72;
inline constexpr std::int16_t pathFileAccessError = 75;
inline constexpr std::int16_t pathNotFound = 76;
}  // namespace errorCode

// A code's meaning in words, as the log names it.
constexpr std::string_view errorMeaning(std::int16_t code) {
    switch (code) {
        case errorCode::illegalArgument: return "argument out of range";
        case errorCode::overflow: return "overflow";
        case errorCode::typeMismatch: return "type mismatch";
        case errorCode::outOfMemory: return "out of memory";
        case errorCode::outOfStringSpace: return "out of space for text";
        case errorCode::fileNotFound: return "file not found";
        case errorCode::deviceIoError: return "device input/output error";
        case errorCode::inputPastEnd: return "input past end of file";
        case errorCode::badFileName: return "bad file name";
        case errorCode::tooManyFiles: return "too many files";
        case errorCode::deviceUnavailable: return "device unavailable";
        case errorCode::permissionDenied: return "permission denied";
        case errorCode::diskNotReady: return "disk not ready";
        case errorCode::diskMediaError: return "disk-media error";
        case errorCode::pathFileAccessError: return "path or file access error";
        case errorCode::pathNotFound: return "path not found";
        default: return "unknown error";
    }
}

// "error 6 (overflow): HEADERLINES=99999 on line 3 of ZANDROFT.CFG", for the log.
inline std::string describeError(const DoorError& error) {
    std::string text = "error " + std::to_string(error.code) + " (" + std::string(errorMeaning(error.code)) + ")";
    if (!error.detail.empty()) text += ": " + error.detail;
    return text;
}

// The carrier-loss event, thrown after a kit call has returned while the handler is armed.
struct CarrierLost {};

// SIGTERM or SIGINT (and SIGHUP in a session without a port): end in order through endSession.
struct SessionInterrupted {};

// The caller sent no key for the idle limit while the door waited for one.
struct CallerIdle {};

// The serial device named for the port could not be opened; the text names it and the reason.
struct PortOpenFailed {
    std::string message;
};
