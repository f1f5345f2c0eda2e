#pragma once
#include <cstddef>
#include <optional>
#include <string>

class InputWatch;

// A host file opened for reading in sequence: the only place the door's text files meet open(2)
// and read(2). What the bytes mean is decided above, in text/.
class FileReader {
public:
    // Opens a host path for reading without waiting, so a FIFO with no writer opens at once and
    // reads as empty. Only a regular file or a FIFO is read: anything else (a directory, a
    // device such as /dev/zero, a socket) throws DoorError 75 without being opened, and so does
    // a file swapped for another between that look and the open; other failures throw the
    // DOS-style code, with the path and the system's reason as the detail. The watch, when
    // given, must outlive the reader: it is asked to look up whenever a signal interrupts a call
    // and while a FIFO waits for its writer.
    explicit FileReader(const std::string& hostPath, InputWatch* watch = nullptr);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The size of a regular file; nothing for a FIFO, whose size says nothing.
    std::optional<std::size_t> regularSize() const { return regularSize_; }
    // Up to capacity bytes into buffer, at least one unless the bytes have ended (0). A FIFO
    // that has a writer but no bytes is waited for together with the signals and the line's
    // hang-up, so that a way out can end the wait. Throws DoorError 57 on a read failure.
    std::size_t read(char* buffer, std::size_t capacity);
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    struct WaitState;
    void waitForBytes(WaitState& state);
    void lookUpNow();

    int fd_ = -1;
    InputWatch* watch_ = nullptr;
    std::string path_;
    std::optional<std::size_t> regularSize_;
};
