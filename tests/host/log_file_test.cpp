/*
 * Opens logs on ordinary files, links, FIFOs, terminals and sockets, and checks both outcomes of
 * openLogFile: a log to write to, or a failure text naming the path and the reason. Where a log
 * opens, the bytes that writeLine left are read back and compared. Trouble after opening is
 * reported through takeFailure instead. Tests that change process-wide state, such as a size limit
 * or standard output, do so in a child, whose nonzero result tells which step went wrong.
 */
#include "host/log_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "child_process.h"
#include "fakes/temp_dir.h"

namespace {

// Reads in binary so that the byte counts and control bytes compared below are exact. A file that
// cannot be opened gives an empty string.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(LogFile, AppendsOneStampedLinePerEventAfterWhatWasThere) {
    TempDir dir;
    const std::string path = dir.write("door.log", "an earlier node's line\n");
    {
        LogOpening opening = openLogFile(path);
        ASSERT_NE(opening.log, nullptr) << opening.failure;
        opening.log->writeLine("start in /bbs/node1");
        opening.log->writeLine("exit, status 0");
    }
    std::istringstream lines(contents(path));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "an earlier node's line");
    // Local time in ISO 8601 with the offset from UTC, then the process id.
    const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d \[)" + std::to_string(getpid()) + R"(\] (.*))");
    for (const char* event : {"start in /bbs/node1", "exit, status 0"}) {
        ASSERT_TRUE(std::getline(lines, line));
        std::smatch match;
        // The whole line has to match, so stray text before the stamp fails too. The match points
        // into line, which must stay unchanged until match[1] has been compared.
        ASSERT_TRUE(std::regex_match(line, match, stamped)) << line;
        EXPECT_EQ(match[1], event);
    }
    EXPECT_FALSE(std::getline(lines, line));
}

TEST(LogFile, ALineAfterOneCutShortStartsALineOfItsOwn) {
    TempDir dir;
    // Another node's door was cut off in the middle of its line.
    const std::string path = dir.write("door.log", "2027-01-01T02:20:57+00:00 [41");
    // The temporary opening lives until the end of this statement, so the log still exists while
    // the line is written.
    openLogFile(path).log->writeLine("exit, status 0");
    const std::string written = contents(path);
    // A search from position 0 that must return 0 is a prefix test. The final 2 is the first digit
    // of the new stamp's year, so exactly one newline separates it from the cut line.
    EXPECT_EQ(written.rfind("2027-01-01T02:20:57+00:00 [41\n2", 0), 0u) << written;
    EXPECT_TRUE(written.ends_with("] exit, status 0\n")) << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << written;
}

// A disk that fills up in the middle of a line, played by a file size limit: that line is cut,
// the sysop is told once, and nothing more is written (a later line could only be cut or lost).
TEST(LogFile, AShortWriteStopsTheLogAndIsToldOnce) {
    TempDir dir;
    const std::string path = dir.write("door.log", "an earlier node's line\n");
    EXPECT_EQ(runInChild([&] {
                  // By default this signal would end the child at the first write past the limit;
                  // when it is ignored, the write comes back short or fails instead.
                  std::signal(SIGXFSZ, SIG_IGN);  // as the door has it
                  // Only the soft limit is lowered. The hard one stays unlimited so that the child
                  // may lift the limit again further down.
                  const rlimit limit{40, RLIM_INFINITY};
                  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
                  LogOpening opening = openLogFile(path);
                  if (opening.log == nullptr) return 2;
                  if (!opening.log->takeFailure().empty()) return 3;
                  opening.log->writeLine("Zandroft 4.02 started in /bbs/node1");
                  const std::string failure = opening.log->takeFailure();
                  // The earlier line takes 23 bytes with its newline, and 40 - 23 leaves room for
                  // 17 of the new one.
                  if (failure.rfind(path + ": only 17 of a line's ", 0) != 0) return 4;
                  // Taking the failure also clears it, so a second call has nothing to tell.
                  if (!opening.log->takeFailure().empty()) return 5;
                  // With the limit lifted the next line would fit, so its absence from the file
                  // shows that the log itself has stopped.
                  const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
                  if (setrlimit(RLIMIT_FSIZE, &none) != 0) return 6;
                  opening.log->writeLine("exit, status 0");
                  return opening.log->takeFailure().empty() ? 0 : 7;
              }),
              0);
    const std::string written = contents(path);
    EXPECT_EQ(written.size(), 40u) << written;
    EXPECT_EQ(written.find("exit"), std::string::npos) << "nothing after the cut: " << written;
}

TEST(LogFile, ASymbolicLinkToAFileYetToBeMadeMakesIt) {
    TempDir dir;
    const std::string target = dir.path("logs.txt");
    // The link dangles at this point: opening through it has to create the target, not fail or
    // replace the link.
    ASSERT_EQ(::symlink(target.c_str(), dir.path("door.log").c_str()), 0);
    LogOpening opening = openLogFile(dir.path("door.log"));
    ASSERT_NE(opening.log, nullptr) << opening.failure;
    opening.log->writeLine("exit, status 0");
    EXPECT_TRUE(contents(target).ends_with("] exit, status 0\n")) << contents(target);
}

TEST(LogFile, ControlBytesInAnEventKeepItOnOneLine) {
    TempDir dir;
    const std::string path = dir.path("door.log");
    openLogFile(path).log->writeLine("search text \"A\r\nB\x1b[2J\x7f\"");
    const std::string written = contents(path);
    EXPECT_EQ(written.find('\n'), written.size() - 1) << written;
    // Each control byte becomes \x and two upper-case hex digits, so CR LF turns into \x0D\x0A.
    // The printable [2J after the escape byte stays as it is.
    EXPECT_NE(written.find("\"A\\x0D\\x0AB\\x1B[2J\\x7F\""), std::string::npos) << written;
}

TEST(LogFile, NoByteFrom128UpReachesTheReadersTerminal) {
    // C2 9B is CSI to a terminal that reads UTF-8; 9B alone is CSI to one that reads 8-bit
    // controls; the rest are code page 437 letters that UTF-8 would garble anyway.
    TempDir dir;
    const std::string path = dir.path("door.log");
    // The literal is split because a hex escape takes every hex digit that follows: \x9B2 would be
    // read as one escape.
    openLogFile(path).log->writeLine("name \"\xC2\x9B" "2J\x9B" "31m\x80\xE9\xFF~\"");
    const std::string written = contents(path);
    EXPECT_NE(written.find("name \"\\xC2\\x9B2J\\x9B31m\\x80\\xE9\\xFF~\"\n"), std::string::npos) << written;
    // Where char is signed, a byte such as 0x9B is negative and would pass as less than 0x80
    // without the cast.
    for (const char c : written) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << written;
}

TEST(LogFile, WhatCannotBeOpenedIsNamedWithTheReasonAndNothingWaits) {
    TempDir dir;
    const std::string fifo = dir.path("log.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    dir.dir("folder");
    struct Case {
        std::string path;
        std::string reason;
    };
    // Opening a FIFO for writing normally waits for a reader; only a non-blocking open fails at
    // once with this error.
    for (const Case& c : {Case{fifo, "No such device or address: a FIFO that nothing reads"},
                          Case{dir.path("missing/door.log"), "No such file or directory"},
                          Case{dir.path("folder"), "Is a directory"}}) {
        const LogOpening opening = openLogFile(c.path);
        EXPECT_EQ(opening.log, nullptr) << c.path;
        EXPECT_EQ(opening.failure, c.path + ": " + c.reason);
    }
}

TEST(LogFile, AFifoWithAReaderIsALog) {
    TempDir dir;
    const std::string fifo = dir.path("log.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader has to be there before the log is opened. O_NONBLOCK lets this open return
    // although nobody writes yet.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    openLogFile(fifo).log->writeLine("carrier lost");
    char buffer[256] = {};
    // One byte less than the buffer keeps a zero at the end, so it can be read as a C string.
    const ssize_t n = read(reader, buffer, sizeof buffer - 1);
    close(reader);
    ASSERT_GT(n, 0);
    EXPECT_NE(std::string(buffer).find("] carrier lost\n"), std::string::npos) << buffer;
}

TEST(LogFile, TheCallersLineIsNoLog) {
    // A terminal, and the door's own standard output when that is a socket (a host's stdio).
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    // ptsname returns a buffer that a later call may overwrite, hence the copy.
    const std::string slave = ptsname(terminal);
    const LogOpening onTerminal = openLogFile(slave);
    close(terminal);
    EXPECT_EQ(onTerminal.log, nullptr);
    EXPECT_EQ(onTerminal.failure, slave + ": a terminal, not a file");

    EXPECT_EQ(runInChild([] {
                  int pair[2];
                  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 1;
                  // Standard output is replaced in the child only, so the test program keeps its
                  // own.
                  dup2(pair[0], STDOUT_FILENO);
                  const LogOpening opening = openLogFile("/dev/stdout");
                  if (opening.log != nullptr) return 2;
                  // A socket cannot be opened by name: the system's own reason is given.
                  return opening.failure.starts_with("/dev/stdout: ") ? 0 : 3;
              }),
              0);
    // Unlike a socket, a pipe can be opened again through /dev/stdout, so here the refusal has to
    // come from the log's own check and carries its own wording.
    EXPECT_EQ(runInChild([] {
                  int pipeEnds[2];
                  if (pipe(pipeEnds) != 0) return 1;
                  dup2(pipeEnds[1], STDOUT_FILENO);
                  const LogOpening opening = openLogFile("/dev/stdout");
                  if (opening.log != nullptr) return 2;
                  return opening.failure ==
                                 "/dev/stdout: the door's standard input or output, which may be the caller's line"
                             ? 0
                             : 3;
              }),
              0);
}

}  // namespace
