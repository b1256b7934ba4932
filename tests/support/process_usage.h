#pragma once
// What this process holds, for soak tests: open descriptors, children left
// unreaped, resident memory and heap in use.
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace morvel::testing {

inline int openDescriptors() {
    int count = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) count += e->d_name[0] != '.';
        ::closedir(d);
    }
    return count - 1;  // the listing's own
}

// Children of this process, by whether they have ended unreaped (zombies)
// or are still at work.
inline int childrenOfThisProcess(bool zombies) {
    int count = 0;
    const std::string me = std::to_string(::getpid());
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos || close + 2 > line.size()) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state, ppid;
        rest >> state >> ppid;
        count += ppid == me && (state == "Z") == zombies;
    }
    return count;
}

// Children of this process that have ended but were never reaped.
inline int zombieChildren() { return childrenOfThisProcess(true); }

inline std::int64_t residentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return -1;
}

// Bytes the heap has handed out and not taken back. Under AddressSanitizer
// its own allocator keeps the books, and this says nothing.
inline std::int64_t heapInUse() {
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<std::int64_t>(m.uordblks + m.hblkhd);
}

inline constexpr bool kHeapFiguresMeanSomething =
#if defined(__SANITIZE_ADDRESS__)
    false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    false;
#else
    true;
#endif
#else
    true;
#endif

}  // namespace morvel::testing
