/*
 * Judges whether the log could be appended to from the file's own state or, while there is no file
 * yet, from the folder it would be made in.
 */
#include "check/log_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "check/report.h"
#include "host/log_file.h"
#include "records/environment.h"

namespace {

// Why the door could not append to the path; empty when it can. Looked at without opening, so
// the check creates no file.
std::string appendProblem(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // Tested before access, which can grant writing on a folder too.
        if (S_ISDIR(info.st_mode)) return "is a folder";
        if (const char* refused = logRefusal(info)) return std::string("is ") + refused + ", which the door refuses";
        if (::access(path.c_str(), W_OK) != 0) return std::string("cannot be written: ") + std::strerror(errno);
        return {};
    }
    // Only a missing file leads on to the folder; another error, such as a path that runs through
    // a plain file, is itself the reason.
    if (errno != ENOENT) return std::strerror(errno);
    const std::size_t slash = path.find_last_of('/');
    // "node.log" gives ".", "/node.log" gives "/" and "logs/node.log" gives "logs". Making a file
    // there takes both write and search permission.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "does not exist, and cannot be made in " + folder + ": " + std::strerror(errno);
    return {};
}

}  // namespace

void checkLog(const Environment& env, Report& report) {
    const std::string setting = logFileSetting(env);
    if (setting.empty()) {
        report.field("ZANDROFT_LOG", "(unset: no log is kept)");
        return;
    }
    report.field("ZANDROFT_LOG", setting);
    if (const std::string problem = appendProblem(setting); !problem.empty())
        report.finding(FindingKind::problem, "log not writable",
                       setting + " " + problem + "; the door says so on the local screen and keeps no log");
}
