#pragma once
// text/: the door's text and numbers: text files with DOS or Linux line ends, number parsing.
// Files are read only through host/file_reader.h, so text/ makes no system call; it knows
// nothing of the terminal or the caller: what a long read must look at comes in from above as an
// InputWatch.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/file_reader.h"
#include "records/input_watch.h"

// How the lines read so far ended; a last line without a line end is in none of them.
struct LineEndCounts {
    std::uint64_t crLf = 0;
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
};

// How a line ended. A last line of the file without a line end has none.
enum class LineEnd : std::uint8_t { crLf, cr, lf, none };

// Whole lines of a text file, as the file holds them with their line ends, for a scan that looks
// at many lines at once: a searched text that holds no line end is found across the run, and a
// line's bounds only around a hit. The last line's end may lie outside the bytes (a line that had
// to be copied, the file's last line); lastEnd says how it ended.
class LineRun {
public:
    LineRun() = default;
    LineRun(std::string_view bytes, LineEnd lastEnd) : bytes_(bytes), lastEnd_(lastEnd) {}

    std::string_view bytes() const { return bytes_; }
    // No line at all: a copied empty line has no bytes, but a line end.
    bool empty() const { return bytes_.empty() && lastEnd_ == LineEnd::none; }

    // One line of the run: its text is [from, to), the next line starts at next.
    struct Line {
        std::size_t from;
        std::size_t to;
        std::size_t next;
        LineEnd end;
    };
    // The line that starts at `from`; its end is looked for from `past` on, [from, past) being
    // known to hold none (a hit of a text that holds no line end, say).
    Line lineFrom(std::size_t from, std::size_t past = 0) const;
    // Where the line that holds position `at` starts, looked for back from `at` no further than
    // `notBefore`, a line start at or before it.
    std::size_t lineStart(std::size_t at, std::size_t notBefore = 0) const;
    // The line that holds position `at`, as for lineStart.
    Line lineHolding(std::size_t at, std::size_t notBefore = 0) const { return lineFrom(lineStart(at, notBefore), at); }
    std::string_view text(const Line& line) const { return bytes_.substr(line.from, line.to - line.from); }

private:
    std::string_view bytes_;
    LineEnd lastEnd_ = LineEnd::none;
};

// A text file read strictly in sequence. A line ends at CR LF, CR or LF; NUL bytes are dropped,
// a character 26 ends the file and a line has no length limit. A UTF-8 byte-order mark at the very
// start, which Windows editors write, is skipped: no DOS text begins with those three bytes. Only
// the buffer and the current line are held.
class TextFile {
public:
    // Bytes asked of the file at a time.
    static constexpr std::size_t defaultBlockSize = 256 * 1024;

    // Opens a host path for reading; throws DoorError with the DOS-style code for the failure.
    // The watch is asked to look up for every 64 KiB of input (and whenever a wait for a FIFO's
    // bytes ends). Tests give a small block size to put block ends where they want them.
    explicit TextFile(const std::string& hostPath, std::unique_ptr<InputWatch> watch = nullptr,
                      std::size_t blockSize = defaultBlockSize);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // True when no further line can be read (end of the bytes, or character 26 reached).
    bool atEnd();
    // The next line, without its line end, and how it ended. Throws DoorError 62 past the end
    // and 57 on a read failure.
    LineEnd readTextLine(std::string& line);
    std::string readTextLine();
    // The next whole lines at once, held nowhere but in the buffer, so that a long line is held
    // once. A line holding a NUL or a character 26 comes alone, copied without its NULs. Empty
    // at the end of the file. The run stays valid until the next read.
    LineRun readRun();
    void close();
    bool isOpen() const { return file_.isOpen(); }
    // From now on, count how the lines end: a report of the file wants it, the search does not
    // pay for it. readTextLine and readRun count the ends of the lines they give.
    void countLineEnds() { countingEnds_ = true; }
    const LineEndCounts& lineEnds() const { return lineEnds_; }
    // Whether the file began with a UTF-8 byte-order mark, which the reader skipped; known once
    // the first line, run or atEnd has been asked for.
    bool startedWithByteOrderMark() const { return byteOrderMark_; }

private:
    struct FreeBuffer {
        void operator()(char* p) const;
    };
    bool fill();
    void makeRoom();
    LineEnd readLine(std::string& line);
    LineRun copiedLine();
    void count(LineEnd end);
    bool skipNuls();
    void skipByteOrderMark();

    std::unique_ptr<InputWatch> watch_;  // before file_, which keeps a pointer to it
    FileReader file_;
    std::size_t blockSize_;
    std::size_t lookUpStep_;
    std::unique_ptr<char, FreeBuffer> buffer_;
    std::size_t capacity_ = 0;
    std::size_t pos_ = 0;   // the next byte not yet read as text
    std::size_t end_ = 0;   // the end of the bytes in view: a scan stops here
    std::size_t have_ = 0;  // the end of the bytes in the buffer; end_ moves on 64 KiB at a time
    bool ended_ = false;     // no line is left: the end of the bytes or a character 26
    bool bytesDone_ = false;  // the file has reported the end of the bytes
    std::string oneLine_;     // a line the run could not give straight from the buffer
    bool countingEnds_ = false;
    LineEndCounts lineEnds_;
    bool startLooked_ = false;  // the first bytes have been looked at for a byte-order mark
    bool byteOrderMark_ = false;
};
