#pragma once
// What the capture tests share: the test child's command line, a capture
// that keeps every chunk, the child's byte pattern, and whether a process
// still runs.
#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/clsConsoleCapture.h"
#include "platform/codepage.h"

namespace morvel::testing {

// A command line that runs the test child with the given script.
inline std::u16string child(const std::string& script) {
    return platform::fromAnsi(std::string("\"") + CAPTURE_CHILD + "\" " + script);
}

struct Capture {
    std::shared_ptr<clsConsoleCapture> object = clsConsoleCapture::create();
    std::vector<std::string> chunks;  // as bytes
    Capture() {
        object->setReadProcessHandler([this](std::u16string& data) { chunks.push_back(platform::toAnsi(data)); });
    }
    std::int32_t run(const std::u16string& cmd, const std::u16string& dir = u"") { return object->RunProcess(cmd, dir); }
    std::string all() const {
        std::string s;
        for (const auto& c : chunks) s += c;
        return s;
    }
};

inline std::string pattern(long n) {
    std::string s(static_cast<size_t>(n), '\0');
    for (long k = 0; k < n; ++k) s[static_cast<size_t>(k)] = static_cast<char>((k * 131 + 7) % 256);
    return s;
}

template <typename Pred>
bool eventually(Pred pred, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

// Whether the process runs: on POSIX one that has ended but is not reaped
// yet (a zombie) has ended.
inline bool processRuns(std::int64_t pid) {
#ifdef _WIN32
    const HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) return false;
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
#else
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
#endif
}

}  // namespace morvel::testing
