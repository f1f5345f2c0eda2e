#include "text/text_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "records/door_error.h"
#include "text/line_bytes.h"

using namespace lineBytes;

namespace {

// A small file gets a buffer its own size, never less than this.
constexpr std::size_t minBuffer = 4096;
// The watch is asked to look up at least this often.
constexpr std::size_t lookUpBytes = 64 * 1024;

}  // namespace

void TextFile::FreeBuffer::operator()(char* p) const { std::free(p); }

TextFile::TextFile(const std::string& hostPath, std::unique_ptr<InputWatch> watch, std::size_t blockSize)
    : watch_(std::move(watch)),
      file_(hostPath, watch_.get()),
      blockSize_(std::max<std::size_t>(blockSize, 1)),
      lookUpStep_(std::min(lookUpBytes, blockSize_)) {
    capacity_ = blockSize_;
    if (const std::optional<std::size_t> size = file_.regularSize())
        capacity_ = std::clamp(*size + 1, std::min(minBuffer, blockSize_), blockSize_);
    buffer_.reset(static_cast<char*>(std::malloc(capacity_)));
    if (!buffer_) throw std::bad_alloc();
}

TextFile::~TextFile() { close(); }

void TextFile::close() {
    file_.close();
    ended_ = true;
    pos_ = end_ = have_ = 0;
}

// Room behind the bytes kept ([pos_, have_)) for one more block: the kept bytes move to the
// front, and the buffer grows only for a line longer than it. realloc lets a large buffer grow
// in place, so that a long line is never held twice.
void TextFile::makeRoom() {
    const std::size_t want = std::min(capacity_, blockSize_) / 2 + 1;
    if (capacity_ - have_ >= want) return;
    if (pos_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + pos_, have_ - pos_);
        end_ -= pos_;
        have_ -= pos_;
        pos_ = 0;
    }
    if (capacity_ - have_ >= want) return;
    const std::size_t grown = std::max(capacity_ * 2, have_ + blockSize_);
    char* const moved = static_cast<char*>(std::realloc(buffer_.get(), grown));
    if (moved == nullptr) throw std::bad_alloc();
    static_cast<void>(buffer_.release());
    buffer_.reset(moved);
    capacity_ = grown;
}

// Brings more bytes into view behind end_, keeping [pos_, end_); false at the end of the bytes.
// The view moves on 64 KiB at a time however much one read brought, and the watch looks up at
// every step.
bool TextFile::fill() {
    if (end_ == have_) {
        if (bytesDone_ || !file_.isOpen()) return false;
        if (pos_ == end_) pos_ = end_ = have_ = 0;  // everything read: start again at the front
        makeRoom();
        const std::size_t count = file_.read(buffer_.get() + have_, capacity_ - have_);
        if (count == 0) {
            bytesDone_ = true;
            return false;
        }
        have_ += count;
    }
    const std::size_t step = std::min(have_ - end_, lookUpStep_);
    end_ += step;
    if (watch_) watch_->lookUp(step);
    return true;
}

// Steps over dropped NUL bytes; false when the bytes run out first.
bool TextFile::skipNuls() {
    for (;;) {
        pos_ = static_cast<std::size_t>(lineBytes::skipNuls(buffer_.get() + pos_, buffer_.get() + end_) - buffer_.get());
        if (pos_ < end_) return true;
        if (!fill()) return false;
    }
}

// A run that ended at a CR could not see the byte after it: an LF there (NULs between dropped)
// belongs to that line end.
void TextFile::settleCr() {
    if (!pendingCr_) return;
    pendingCr_ = false;
    if (skipNuls() && buffer_.get()[pos_] == lineFeed) {
        ++pos_;
        // The run counted its last CR alone; the LF makes it a CR LF.
        if (countingEnds_) {
            --lineEnds_.cr;
            ++lineEnds_.crLf;
        }
    }
}

void TextFile::addRunLineEnds(const LineEndCounts& ends) {
    if (!countingEnds_) return;
    lineEnds_ += ends;
    if (copiedLineEnd_ && lineEnds_.lf > 0) --lineEnds_.lf;
    copiedLineEnd_ = false;
}

bool TextFile::atEnd() {
    if (ended_) return true;
    settleCr();
    // The common case, a plain byte waiting in the buffer, costs no call.
    const char* const data = buffer_.get();
    if (pos_ < end_ && data[pos_] != nul && data[pos_] != endOfFile) return false;
    if (!skipNuls() || buffer_.get()[pos_] == endOfFile) ended_ = true;
    return ended_;
}

void TextFile::readTextLine(std::string& line) {
    if (atEnd()) throw DoorError{errorCode::inputPastEnd};
    line.clear();
    for (;;) {
        if (pos_ == end_ && !fill()) return;  // the last line needs no line end
        const char* const data = buffer_.get();
        const char* const from = data + pos_;
        const char* const stop = findSpecial(from, data + end_);
        if (stop != from) line.append(from, static_cast<std::size_t>(stop - from));
        pos_ = static_cast<std::size_t>(stop - data);
        if (pos_ == end_) continue;
        const char c = *stop;
        if (c == endOfFile) {
            ended_ = true;  // nothing from here on is ever read
            return;
        }
        ++pos_;
        if (c == nul) continue;
        if (c == lineFeed) {
            if (countingEnds_) ++lineEnds_.lf;
            return;
        }
        // The CR ends the line; an LF right after it belongs to the line end.
        bool withLf = false;
        if ((pos_ < end_ && buffer_.get()[pos_] != nul) || skipNuls()) {
            if (buffer_.get()[pos_] == lineFeed) {
                ++pos_;
                withLf = true;
            }
        }
        if (countingEnds_) ++(withLf ? lineEnds_.crLf : lineEnds_.cr);
        return;
    }
}

std::string TextFile::readTextLine() {
    std::string line;
    readTextLine(line);
    return line;
}

std::string_view TextFile::readLineRun() {
    if (atEnd()) return {};  // also: the next byte is text or a line end, never NUL or 26
    // Bytes from pos_ up to here hold no CR, LF, NUL or 26: a long line is scanned once.
    std::size_t scanned = 0;
    for (;;) {
        const char* const data = buffer_.get();
        const char* const lineFrom = data + pos_;
        const char* const special = findSpecial(lineFrom + scanned, data + end_);
        if (special == data + end_) {
            scanned = end_ - pos_;
            if (fill()) continue;  // the line goes on past the view
            // The last line of the file, without a line end. The failed fill may have moved it.
            const char* const last = buffer_.get() + pos_;
            pos_ = end_;
            return {last, scanned};
        }
        if (*special == nul || *special == endOfFile) {
            readTextLine(oneLine_);
            oneLine_ += lineFeed;
            copiedLineEnd_ = countingEnds_;
            return oneLine_;
        }
        // Every whole line in view, up to the first NUL or 26.
        const char* const stop = findNulOrEnd(special + 1, data + end_);
        const char* last = stop - 1;
        while (*last != lineFeed && *last != carriageReturn) --last;  // ends at special at worst
        pendingCr_ = *last == carriageReturn;
        pos_ = static_cast<std::size_t>(last + 1 - data);
        return {lineFrom, static_cast<std::size_t>(last + 1 - lineFrom)};
    }
}

std::string_view TextFile::peekLineRun() {
    peeked_ = 0;
    if (atEnd()) return {};  // as for readLineRun: the next byte is text or a line end
    // Bytes from pos_ up to here hold no line end: a long line is scanned once.
    std::size_t scanned = 0;
    for (;;) {
        const std::string_view view(buffer_.get() + pos_, end_ - pos_);
        const std::size_t last = findLastLineEnd(view, scanned, view.size());
        if (last != std::string_view::npos) {
            peeked_ = last + 1;
            return view.substr(0, peeked_);
        }
        scanned = view.size();
        if (!fill()) return {};  // the file's last line, without a line end
    }
}

void TextFile::takePeekedRun() {
    if (peeked_ == 0) return;
    pos_ += peeked_;
    pendingCr_ = buffer_.get()[pos_ - 1] == carriageReturn;
    peeked_ = 0;
}
