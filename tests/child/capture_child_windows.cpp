// The capture tests' child on Windows. Runs its arguments as a little
// script, in order:
//   out TEXT        write TEXT to stdout          err TEXT   ... to stderr
//   hex HEX         write the bytes given in hex
//   pattern N       write N bytes of a fixed pattern (byte i = (i*131+7)%256)
//   sleep MS        sleep
//   grandchild MS   start a grandchild (this child, sleeping MS ms) that
//                   holds stdout and stderr open, then writes " and the
//                   grandchild lets go"
//   spawn MS        the same, and write the grandchild's id and a blank
//   flood           write lines to stdout for ever
//   pwd             write the working folder
//   exit N          exit with code N (default at the end: 0)
// Windows has no signals and no descriptor table to count, so "signal" and
// "fds" are unknown here.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

void writeAll(DWORD stream, const std::string& s) {
    const HANDLE h = GetStdHandle(stream);
    std::size_t done = 0;
    while (done < s.size()) {
        DWORD n = 0;
        if (!WriteFile(h, s.data() + done, static_cast<DWORD>(s.size() - done), &n, nullptr) || n == 0)
            ExitProcess(99);
        done += n;
    }
}

// The grandchild sleeps ms, then writes lastWords when there are any.
DWORD startGrandchild(const std::string& ms, const std::string& lastWords = {}) {
    char self[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = std::string("\"") + self + "\" sleep " + ms;
    if (!lastWords.empty()) line += " out \"" + lastWords + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Inherits this child's standard handles, the pipe's write end among
    // them.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
        ExitProcess(97);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return info.dwProcessId;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string cmd = argv[i];
        const std::string arg = i + 1 < argc ? argv[i + 1] : "";
        if (cmd == "out") {
            writeAll(STD_OUTPUT_HANDLE, arg), ++i;
        } else if (cmd == "err") {
            writeAll(STD_ERROR_HANDLE, arg), ++i;
        } else if (cmd == "hex") {
            std::string bytes;
            for (size_t k = 0; k + 1 < arg.size(); k += 2) bytes.push_back(static_cast<char>(std::stoi(arg.substr(k, 2), nullptr, 16)));
            writeAll(STD_OUTPUT_HANDLE, bytes), ++i;
        } else if (cmd == "pattern") {
            const long n = std::atol(arg.c_str());
            std::string bytes(static_cast<size_t>(n), '\0');
            for (long k = 0; k < n; ++k) bytes[static_cast<size_t>(k)] = static_cast<char>((k * 131 + 7) % 256);
            writeAll(STD_OUTPUT_HANDLE, bytes), ++i;
        } else if (cmd == "sleep") {
            Sleep(static_cast<DWORD>(std::atol(arg.c_str()))), ++i;
        } else if (cmd == "grandchild") {
            startGrandchild(arg, " and the grandchild lets go"), ++i;
        } else if (cmd == "spawn") {
            writeAll(STD_OUTPUT_HANDLE, std::to_string(startGrandchild(arg)) + " "), ++i;
        } else if (cmd == "flood") {
            for (;;) writeAll(STD_OUTPUT_HANDLE, "flooding the pipe with line after line\r\n");
        } else if (cmd == "pwd") {
            char buf[MAX_PATH + 1] = {};
            const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
            writeAll(STD_OUTPUT_HANDLE, n > 0 && n < sizeof buf ? buf : "?");
        } else if (cmd == "exit") {
            ExitProcess(static_cast<UINT>(std::atol(arg.c_str())));
        } else {
            writeAll(STD_ERROR_HANDLE, "capture_child: unknown command " + cmd + "\n");
            return 98;
        }
    }
    return 0;
}
