#pragma once
#include <sys/stat.h>

#include <memory>
#include <string>

#include "records/event_log.h"

class Environment;

// The host path in ZANDROFT_LOG; empty when it is unset or empty, and then no log is kept.
std::string logFileSetting(const Environment& env);

// A log file opened, or why it could not be.
struct LogOpening {
    std::unique_ptr<EventLog> log;  // null when the file could not be opened
    std::string failure;            // the path and the system's reason, for the local screen
};

// Opens a host path for appending, so that every node can share one log, and without waiting:
// a FIFO with no reader gives ENXIO and counts as a log that cannot be opened. What the path
// names is looked at first: a device (a terminal above all), a directory, a socket, or the
// caller's line on the door's standard input or output is refused without being opened, and so
// is a file swapped for another between that look and the open. Nothing from the log may reach
// the caller or the sysop's screen. Each line written starts with the local time in
// ISO 8601 form and the process id, and goes out in one write.
LogOpening openLogFile(const std::string& hostPath);

// Why what a stat of the log's path found is no log, or null: the look openLogFile takes
// before it opens anything.
const char* logRefusal(const struct stat& info);
