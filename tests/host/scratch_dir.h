#pragma once
// A private directory tree for one test, removed with everything in it afterwards, and the
// scoped changes of the environment and the current directory that DOS names depend on.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandroft-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& root() const { return root_; }
    std::string path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

    // A file with the given bytes; its parent directories must exist.
    std::string file(std::string_view relative, std::string_view bytes = "") const {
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

// Sets (or, with nullopt, removes) an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = ::getenv(name_.c_str())) old_ = old;
        apply(value);
    }
    ~ScopedEnv() { apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void apply(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

// Runs the scope in another current directory.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& where) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(where);
    }
    ~ScopedCwd() {
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path old_;
};
