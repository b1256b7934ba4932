#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "child_wait_windows.h"
#include "output.h"
#include "run_upx.h"

namespace fakeupx {

std::vector<std::string> RunResult::lines() const {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < output.size()) {
        // Only the full "\r\n" splits, so a lone "\n" stays inside its line and a test can notice
        // it.
        const std::size_t end = output.find(kLineBreak, start);
        if (end == std::string::npos) {
            result.push_back(output.substr(start));
            break;
        }
        result.push_back(output.substr(start, end - start));
        start = end + kLineBreak.size();
    }
    return result;
}

std::string RunResult::line(std::size_t i) const {
    const auto all = lines();
    return i < all.size() ? all[i] : "<no line " + std::to_string(i) + ">";
}

namespace {

// One argument as the C runtime's splitting gives it back: in quotes, with
// the backslashes before a quote, and before the closing one, doubled.
std::string quoted(const std::string& arg) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // One more backslash than the doubled run escapes the quote itself: a\"b has one before
        // the quote and gets 2 * 1 + 1 = 3. Before other characters the run stays as it is.
        if (c == '"') backslashes = backslashes * 2 + 1;
        out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

// This program's environment without any FAKEUPX_* variable, plus extra,
// as the block CreateProcessA takes.
std::string environmentBlock(const std::vector<std::string>& extra) {
    std::string block;
    char* strings = GetEnvironmentStringsA();
    // The strings lie end to end, each with its own NUL; an empty one marks the end.
    for (const char* e = strings; e != nullptr && *e != '\0'; e += std::strlen(e) + 1) {
        if (std::strncmp(e, "FAKEUPX_", 8) != 0) block.append(e).push_back('\0');
    }
    if (strings) FreeEnvironmentStringsA(strings);
    for (const auto& e : extra) block.append(e).push_back('\0');
    // This second NUL ends the block, after the one that ends the last string.
    block.push_back('\0');
    return block;
}

}  // namespace

RunResult runUpx(const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::string& folder) {
    RunResult result;
    std::string line = quoted(FAKEUPX_PATH);
    for (const auto& a : args) line += " " + quoted(a);
    std::string environment = environmentBlock(env);

    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
        return result;
    }
    // The attributes made both ends inheritable, but the child is to have just the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION info{};
    // With no application name given, the program is taken from the first quoted part of line.
    // TRUE lets the child inherit the write end.
    const bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, environment.data(),
                                        folder.empty() ? nullptr : folder.c_str(), &startup, &info) != 0;
    // Read before CloseHandle, which could replace the error code.
    const DWORD error = GetLastError();
    // While this copy is open the pipe has a writer, and reading would not come to an end.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        ADD_FAILURE() << "cannot start " << FAKEUPX_PATH << ": error " << error;
        return result;
    }
    // A grandchild may hold the pipe after the stand-in has gone.
    const bool ended = morvel::testing::readPipeWithin(readEnd, result.output, "the stand-in's output pipe");
    CloseHandle(readEnd);
    // The code 1 given here does not reach the caller: the branch below returns with exitCode
    // still -1.
    if (!ended) TerminateProcess(info.hProcess, 1);
    // The wait stands first in the condition, so a process just terminated is waited for too
    // before its handles are closed.
    if (!morvel::testing::waitForProcess(info.hProcess, "the stand-in packer") || !ended) {
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
        return result;
    }
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    // signal stays 0 on Windows. A crash shows in the code instead: an access violation,
    // 0xC0000005, becomes -1073741819.
    result.exitCode = static_cast<int>(code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return result;
}

}  // namespace fakeupx
