#pragma once
// text/: the door's text and numbers: text files with DOS or Linux line ends, number parsing,
// letter case. Files are read only through host/file_reader.h, so text/ makes no system call; it
// knows nothing of the terminal or the caller.

#include <cstddef>
#include <memory>
#include <string>

#include "host/file_reader.h"

// A text file read strictly in sequence: only the buffer and the current line are held.
class TextFile {
public:
    // Opens a host path for reading; throws DoorError with the DOS-style code for the failure.
    explicit TextFile(const std::string& hostPath);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // True when no further line can be read (end of the bytes, or character 26 reached).
    bool atEnd();
    // One line: CR LF, CR or LF ends it (DOS and Linux text alike), NUL is dropped.
    // Throws DoorError 62 past the end and 57 on a read failure.
    void readTextLine(std::string& line);
    std::string readTextLine();
    void close();
    bool isOpen() const { return file_.isOpen(); }

private:
    bool fill();
    bool skipNuls();
    FileReader file_;
    bool ended_ = false;     // no line is left: the end of the bytes or a character 26
    bool bytesDone_ = false;  // the file has reported the end of the bytes
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};
