// The knobs on Windows. Two are reduced:
// - FAKEUPX_GRANDCHILD_MS starts this program once more as the grandchild,
//   which inherits stdout and stderr and only sleeps (and says it lets go):
//   Windows has no fork.
//   The grandchild knows itself by FAKEUPX_HOLD_MS in its environment, seen
//   before main runs, so that it never acts as a packer.
// - FAKEUPX_SIGNAL=n raises n through the C runtime, which knows SIGINT (2),
//   SIGILL (4), SIGFPE (8), SIGSEGV (11), SIGTERM (15) and SIGABRT (22) and
//   ends the program with exit code 3 for them; for any other n it returns.
#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "argv_log.h"
#include "knobs.h"
#include "system_message_windows.h"

namespace fakeupx {
namespace {

constexpr char kHoldVariable[] = "FAKEUPX_HOLD_MS";

// The grandchild: holds the inherited standard handles for its time, writes
// its last words, then ends, before anything of the packer runs.
const bool kIsGrandchild = [] {
    const char* hold = std::getenv(kHoldVariable);
    if (hold == nullptr) return false;
    Sleep(static_cast<DWORD>(std::strtoul(hold, nullptr, 10)));
    const char words[] = "the grandchild lets go\r\n";
    DWORD n = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), words, sizeof words - 1, &n, nullptr);
    ExitProcess(0);
}();

}  // namespace

void endSlowly(unsigned long, const std::string&, const std::string&) {}

std::string logArguments(const std::string& path, int argc, const char* const* argv) {
    return appendRecord(path, formatArgvRecord(argc, argv));
}

std::string appendRecord(const std::string& path, const std::string& record) {
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return systemMessage(GetLastError());
    // Appends of stand-ins started side by side take turns: under Wine an
    // append-only handle seeks to the end and writes in two steps, and of
    // 16 processes appending at once about one line in twenty was lost. A
    // byte far beyond the records is the turn, so readers are not held.
    OVERLAPPED turn{};
    turn.Offset = 0xFFFFFFF0u;
    turn.OffsetHigh = 0x7FFFFFFFu;
    const bool locked = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn) != 0;
    LARGE_INTEGER atEnd{};
    DWORD n = 0;
    const bool written = locked && SetFilePointerEx(h, atEnd, nullptr, FILE_END) &&
                         WriteFile(h, record.data(), static_cast<DWORD>(record.size()), &n, nullptr) != 0;
    const DWORD error = GetLastError();
    if (locked) UnlockFileEx(h, 0, 1, 0, &turn);
    const bool closed = CloseHandle(h) != 0;
    if (!written) return systemMessage(error);
    if (n != record.size()) return "short write";
    if (!closed) return systemMessage(GetLastError());
    return {};
}

std::string startGrandchild(unsigned long milliseconds) {
    char self[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "cannot find this program's file";
    if (!SetEnvironmentVariableA(kHoldVariable, std::to_string(milliseconds).c_str()))
        return systemMessage(GetLastError());
    std::string line = std::string("\"") + self + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Inherits every inheritable handle, the standard ones among them.
    const bool started =
        CreateProcessA(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info) != 0;
    const DWORD error = GetLastError();
    SetEnvironmentVariableA(kHoldVariable, nullptr);
    if (!started) return systemMessage(error);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return {};
}

void raiseSignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace fakeupx
