#pragma once
// A folder of the fuzzer's own for the files it writes, made once per
// process and removed when the process ends normally. In memory (/dev/shm)
// where there is such a place: the flushes to disk of every settings save
// would otherwise set the pace.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace morvel::fuzzing {

inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        std::string pattern = base + "/morvel-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return true;
    }();
    (void)removedAtExit;
    return folder;
}

// Replaces path's bytes with data; aborts when it cannot, since every check
// after it would be meaningless.
inline void writeWhole(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// A failed property: says which and ends the run as a crash would, so that
// libFuzzer and the driver keep the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace morvel::fuzzing
