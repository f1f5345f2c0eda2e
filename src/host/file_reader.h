#pragma once
#include <cstddef>
#include <optional>
#include <string>

// A host file opened for reading in sequence: the only place the door's text files meet open(2)
// and read(2). What the bytes mean is decided above, in text/.
class FileReader {
public:
    // Opens a host path for reading; throws DoorError with the DOS-style code for the failure,
    // and 75 for a directory.
    explicit FileReader(const std::string& hostPath);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The size of a regular file; nothing for a pipe or a device, whose size says nothing.
    std::optional<std::size_t> regularSize() const { return regularSize_; }
    // Up to capacity bytes into buffer, retried when a signal interrupts; 0 at the end of the
    // bytes. Throws DoorError 57 on a read failure.
    std::size_t read(char* buffer, std::size_t capacity);
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;  // names the file in a read failure
    std::optional<std::size_t> regularSize_;
};
