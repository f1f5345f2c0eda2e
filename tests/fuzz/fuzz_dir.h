#pragma once
// A private directory for a fuzz target whose code under test reads files: made once, removed
// when the fuzzer exits. The fuzzer's own corpus paths may be relative, so the process stays in
// its working directory except while an Inside is alive.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

class FuzzDir {
public:
    static FuzzDir& get() {
        static FuzzDir* const dir = new FuzzDir;  // never destroyed: the exit handler still needs it
        return *dir;
    }

    const std::string& path() const { return path_; }
    // The file `name` in the directory now holds exactly `bytes`.
    void write(const std::string& name, std::string_view bytes) const {
        std::ofstream(path_ + "/" + name, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void remove(const std::string& name) const { std::remove((path_ + "/" + name).c_str()); }

    // The directory is the working directory while this lives, for code that opens bare names.
    class Inside {
    public:
        Inside() : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
            if (previous_ < 0 || ::chdir(get().path_.c_str()) != 0) std::abort();
        }
        ~Inside() {
            if (::fchdir(previous_) != 0) std::abort();
            ::close(previous_);
        }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        int previous_;
    };

private:
    FuzzDir() {
        // Memory-backed where there is such a folder: a file is written for every input.
        std::error_code error;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "zandroft-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(get().path_, ignored);
        });
    }
    std::string path_;
};
