#pragma once
// A private directory tree for one test, removed with everything in it afterwards.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

class TempDir {
public:
    // `prefix` names the directory, so that one left behind by a killed run says whose it is.
    explicit TempDir(std::string_view prefix = "zandroft-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error("mkdtemp", std::error_code(errno, std::generic_category()));
        root_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& root() const { return root_; }
    std::string path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

    // A file with exactly the given bytes; its parent directories must exist. Returns its path.
    std::string write(std::string_view relative, std::string_view bytes = "") const {
        const std::string where = path(relative);
        const int fd = ::open(where.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create " + where);
        const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        if (!written) throw std::runtime_error("cannot write " + where);
        return where;
    }
    std::string dir(std::string_view relative) const {
        const std::string where = path(relative);
        std::filesystem::create_directories(where);
        return where;
    }
    // Sets the time of the last change to a local time; returns it as the clock counts it.
    static std::time_t setModified(const std::string& where, int year, int month, int day, int hour, int minute,
                                   int second) {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        const std::time_t when = std::mktime(&local);
        const timespec times[2] = {{when, 0}, {when, 0}};
        if (::utimensat(AT_FDCWD, where.c_str(), times, 0) != 0) throw std::runtime_error("utimensat " + where);
        return when;
    }

private:
    std::string root_;
};
