#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

// A failure that nothing handled where it happened; onError reports its code.
struct DoorError {
    std::int16_t code;
};

// Codes raised by the operations of this program.
namespace errorCode {
inline constexpr std::int16_t illegalArgument = 5;
inline constexpr std::int16_t overflow = 6;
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

// The carrier-loss event, thrown after a kit call has returned while the handler is armed.
struct CarrierLost {};

// SIGTERM or SIGINT (and SIGHUP in a session without a port): end in order through endSession.
struct SessionInterrupted {};

// The serial device named for the port could not be opened; the text names it and the reason.
struct PortOpenFailed {
    std::string message;
};
