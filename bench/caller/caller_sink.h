#pragma once
// The caller's end of the line, of the two kinds a Linux host hands a door: a socket pair and a
// raw pty. The bench reads it as fast as it can, as a quick terminal program would.
#include <cstdint>
#include <string>
#include <string_view>

enum class SinkKind { socket, pty };

const char* sinkName(SinkKind kind);

class CallerSink {
public:
    explicit CallerSink(SinkKind kind);
    ~CallerSink();
    CallerSink(const CallerSink&) = delete;
    CallerSink& operator=(const CallerSink&) = delete;

    // The descriptor a child gets as its standard input and output.
    int childEnd() const { return childEnd_; }
    // Once the child has its copy: the stream then ends when the child's copy closes.
    void closeChildEnd();
    // Reads until `marker` has arrived among the last bytes received, as a question the door then
    // waits on does; the bytes read on the way. Throws after the time limit.
    std::uint64_t readUntil(std::string_view marker, double seconds = 120);
    // Reads until the other end has gone; the bytes read.
    std::uint64_t readToEnd(double seconds = 120);
    void send(std::string_view bytes) const;
    // The caller goes: the door finds its carrier gone.
    void hangUp();

private:
    SinkKind kind_;
    int fd_ = -1;
    int childEnd_ = -1;
    std::string seen_;  // the last bytes received after the last marker: where a marker is looked for
};
