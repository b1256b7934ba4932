#pragma once
// Waits on a test's child process with a deadline (Windows): a child that
// does not do what the test waits for in time is ended, and the test fails
// with a message that names the wait instead of hanging.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace morvel::testing {

inline constexpr DWORD kChildDeadlineMs = 60000;

// True once process has ended. Past the limit it is ended and the test
// fails with "<what> did not end within ...".
inline bool waitForProcess(HANDLE process, const std::string& what, DWORD limitMs = kChildDeadlineMs) {
    const DWORD r = WaitForSingleObject(process, limitMs);
    if (r == WAIT_OBJECT_0) return true;
    if (r == WAIT_TIMEOUT) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        ADD_FAILURE() << what << " did not end within " << limitMs / 1000.0 << " s";
    } else {
        ADD_FAILURE() << "waiting for " << what << ": error " << GetLastError();
    }
    return false;
}

// Reads from the pipe's read end until its last writer has gone, or up to
// `most` bytes, waiting at most limitMs in all: false on an error or (with
// a failure that names what) past the limit; at the end of the pipe true.
inline bool readPipeWithin(HANDLE readEnd, std::string& out, const std::string& what,
                           std::size_t most = std::string::npos, DWORD limitMs = kChildDeadlineMs) {
    const ULONGLONG until = GetTickCount64() + limitMs;
    char buffer[65536];
    while (out.size() < most) {
        DWORD available = 0;
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr))
            return GetLastError() == ERROR_BROKEN_PIPE;
        if (available == 0) {
            if (GetTickCount64() >= until) {
                ADD_FAILURE() << what << " still open after " << limitMs / 1000.0 << " s";
                return false;
            }
            Sleep(1);
            continue;
        }
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>({available, sizeof buffer, most - out.size()}));
        DWORD n = 0;
        if (!ReadFile(readEnd, buffer, want, &n, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE;
        out.append(buffer, n);
    }
    return true;
}

}  // namespace morvel::testing
