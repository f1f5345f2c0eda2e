#include "text/text_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "records/door_error.h"

namespace {

// The bytes that shape a text file.
constexpr char nul = 0;
constexpr char lineFeed = 10;
constexpr char carriageReturn = 13;
constexpr char endOfFile = 26;
// UTF-8's byte-order mark.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The first CR, LF, NUL or 26 in [p, e), or e.
const char* findShaping(const char* p, const char* e) {
    while (p < e && *p != carriageReturn && *p != lineFeed && *p != nul && *p != endOfFile) ++p;
    return p;
}

// The first CR or LF in [p, e), or e: memchr for each, in windows that double, so that where the
// lines end in one of them alone the other is not looked for to the end of the text at every
// line.
const char* findLineEnd(const char* p, const char* e) {
    for (std::size_t window = 128; p < e; window *= 2) {
        const std::size_t size = std::min(window, static_cast<std::size_t>(e - p));
        const void* const lf = std::memchr(p, lineFeed, size);
        const std::size_t beforeLf = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : size;
        if (const void* const cr = std::memchr(p, carriageReturn, beforeLf)) return static_cast<const char*>(cr);
        if (lf != nullptr) return static_cast<const char*>(lf);
        p += size;
    }
    return e;
}

// The last CR or LF in [from, to), or null. A hit is most often a few columns into its line,
// which a plain look back finds soonest; further back, memrchr in windows that double, as
// findLineEnd looks forward.
const char* findLastLineEnd(const char* from, const char* to) {
    for (const char* const near = to - std::min<std::size_t>(16, static_cast<std::size_t>(to - from)); to > near;) {
        --to;
        if (*to == carriageReturn || *to == lineFeed) return to;
    }
    for (std::size_t window = 128; to > from; window *= 2) {
        const std::size_t size = std::min(window, static_cast<std::size_t>(to - from));
        const char* const start = to - size;
        const void* const lf = ::memrchr(start, lineFeed, size);
        const std::size_t afterLf = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) + 1 - start) : 0;
        if (const void* const cr = ::memrchr(start + afterLf, carriageReturn, size - afterLf))
            return static_cast<const char*>(cr);
        if (lf != nullptr) return static_cast<const char*>(lf);
        to = start;
    }
    return nullptr;
}

// The first NUL or 26 in [p, e), or e: two passes of memchr, which the C library runs on the
// widest registers the processor has.
const char* findNulOrEnd(const char* p, const char* e) {
    const auto size = static_cast<std::size_t>(e - p);
    const void* const nulAt = std::memchr(p, nul, size);
    const char* const stop = nulAt != nullptr ? static_cast<const char*>(nulAt) : e;
    const void* const endAt = std::memchr(p, endOfFile, static_cast<std::size_t>(stop - p));
    return endAt != nullptr ? static_cast<const char*>(endAt) : stop;
}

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
        const char* const data = buffer_.get();
        while (pos_ < end_ && data[pos_] == nul) ++pos_;
        if (pos_ < end_) return true;
        if (!fill()) return false;
    }
}

// Looked for once, before the first byte is read as text: the fill is lazy so that opening a FIFO
// does not wait for its writer.
void TextFile::skipByteOrderMark() {
    startLooked_ = true;
    while (end_ - pos_ < byteOrderMark.size() && fill()) {
    }
    if (end_ - pos_ < byteOrderMark.size()) return;
    if (std::string_view(buffer_.get() + pos_, byteOrderMark.size()) != byteOrderMark) return;
    pos_ += byteOrderMark.size();
    byteOrderMark_ = true;
}

bool TextFile::atEnd() {
    if (ended_) return true;
    if (!startLooked_) skipByteOrderMark();
    // The common case, a plain byte waiting in the buffer, costs no call.
    const char* const data = buffer_.get();
    if (pos_ < end_ && data[pos_] != nul && data[pos_] != endOfFile) return false;
    if (!skipNuls() || buffer_.get()[pos_] == endOfFile) ended_ = true;
    return ended_;
}

LineEnd TextFile::readLine(std::string& line) {
    if (atEnd()) throw DoorError{errorCode::inputPastEnd};
    line.clear();
    for (;;) {
        if (pos_ == end_ && !fill()) return LineEnd::none;  // the last line needs no line end
        const char* const data = buffer_.get();
        const char* const from = data + pos_;
        const char* const stop = findShaping(from, data + end_);
        if (stop != from) line.append(from, static_cast<std::size_t>(stop - from));
        pos_ = static_cast<std::size_t>(stop - data);
        if (pos_ == end_) continue;
        const char c = *stop;
        if (c == endOfFile) {
            ended_ = true;  // nothing from here on is ever read
            return LineEnd::none;
        }
        ++pos_;
        if (c == nul) continue;
        if (c == lineFeed) return LineEnd::lf;
        // The CR ends the line; an LF right after it, NULs between dropped, belongs to it.
        if ((pos_ < end_ && buffer_.get()[pos_] != nul) || skipNuls()) {
            if (buffer_.get()[pos_] == lineFeed) {
                ++pos_;
                return LineEnd::crLf;
            }
        }
        return LineEnd::cr;
    }
}

void TextFile::count(LineEnd end) {
    if (!countingEnds_) return;
    switch (end) {
        case LineEnd::crLf: ++lineEnds_.crLf; break;
        case LineEnd::cr: ++lineEnds_.cr; break;
        case LineEnd::lf: ++lineEnds_.lf; break;
        case LineEnd::none: break;
    }
}

LineEnd TextFile::readTextLine(std::string& line) {
    const LineEnd end = readLine(line);
    count(end);
    return end;
}

std::string TextFile::readTextLine() {
    std::string line;
    readTextLine(line);
    return line;
}

LineRun TextFile::copiedLine() {
    const LineEnd end = readTextLine(oneLine_);
    return {oneLine_, end};
}

LineRun TextFile::readRun() {
    if (atEnd()) return {};  // also: the next byte is text or a line end, never NUL or 26
    // Bytes from pos_ up to here hold no CR, LF, NUL or 26: a long line is looked through once.
    std::size_t scanned = 0;
    for (;;) {
        const char* const data = buffer_.get();
        const char* const from = data + pos_;
        const char* const viewEnd = data + end_;
        const char* const first = findShaping(from + scanned, viewEnd);
        if (first == viewEnd) {
            scanned = end_ - pos_;
            if (fill()) continue;  // the line goes on past the view
            // The file's last line, without a line end. The failed fill may have moved it.
            const char* const last = buffer_.get() + pos_;
            pos_ = end_;
            return {{last, scanned}, LineEnd::none};
        }
        if (*first == nul || *first == endOfFile) return copiedLine();
        // Every whole line in view up to the first NUL or 26, but for one that ends in a CR
        // whose LF could still follow: the view's end or a NUL comes right after it.
        const char* const stop = findNulOrEnd(first + 1, viewEnd);
        const char* last = findLastLineEnd(first, stop);
        if (*last == carriageReturn && last + 1 == stop && (stop == viewEnd || *stop == nul)) {
            if (const char* const before = findLastLineEnd(first, last)) {
                last = before;
            } else if (stop == viewEnd) {
                scanned = static_cast<std::size_t>(first - from);
                if (fill()) continue;
                // The CR is the file's last byte.
                last = buffer_.get() + end_ - 1;
            } else {
                return copiedLine();
            }
        }
        const char* const runFrom = buffer_.get() + pos_;
        const auto size = static_cast<std::size_t>(last + 1 - runFrom);
        pos_ += size;
        const LineRun run({runFrom, size}, LineEnd::none);
        if (countingEnds_) {
            for (std::size_t at = 0; at < size;) {
                const LineRun::Line line = run.lineFrom(at);
                count(line.end);
                at = line.next;
            }
        }
        return run;
    }
}

LineRun::Line LineRun::lineFrom(std::size_t from, std::size_t past) const {
    const char* const p = bytes_.data();
    const std::size_t size = bytes_.size();
    const auto to = static_cast<std::size_t>(findLineEnd(p + std::max(from, past), p + size) - p);
    if (to == size) return {from, to, to, lastEnd_};
    if (p[to] == lineFeed) return {from, to, to + 1, LineEnd::lf};
    if (to + 1 < size && p[to + 1] == lineFeed) return {from, to, to + 2, LineEnd::crLf};
    return {from, to, to + 1, LineEnd::cr};
}

std::size_t LineRun::lineStart(std::size_t at, std::size_t notBefore) const {
    const char* const p = bytes_.data();
    const char* const lastEnd = findLastLineEnd(p + notBefore, p + at);
    return lastEnd != nullptr ? static_cast<std::size_t>(lastEnd + 1 - p) : notBefore;
}
