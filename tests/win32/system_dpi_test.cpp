// The window when Windows runs at 150 % and 200 %: Wine takes the system's
// DPI from LogPixels under HKCU\Control Panel\Desktop when a process
// starts, so each case sets it, runs the window's layout tests in a new
// process (which check every control's place in pixels at that DPI and the
// font's size), and puts the value back. The tests of this program change
// the prefix for every process, so they run alone (RUN_SERIAL).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "child_wait_windows.h"
#include "common/scope_exit.h"

namespace morvel::testing {
namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";

// The LogPixels value, if there is one.
std::optional<DWORD> logPixels() {
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, RRF_RT_REG_DWORD, &type, &value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

// Sets LogPixels, or removes it for nullopt; false on a failure.
bool setLogPixels(std::optional<DWORD> value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    LSTATUS status = ERROR_SUCCESS;
    if (value) {
        status = RegSetValueExW(key, kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value), sizeof *value);
    } else {
        status = RegDeleteValueW(key, kLogPixels);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

struct ChildRun {
    bool ended = false;
    DWORD exitCode = 0;
    std::string output;
};

// Runs the window tests that filter names, with their output joined into
// one pipe, within the children's deadline.
ChildRun runWindowTests(const std::string& filter) {
    ChildRun run;
    char program[MAX_PATH] = {};
    const DWORD n = GetFullPathNameA(WIN32_WINDOW_TESTS_EXE, MAX_PATH, program, nullptr);
    if (n == 0 || n >= MAX_PATH) {
        ADD_FAILURE() << "no full path for " << WIN32_WINDOW_TESTS_EXE;
        return run;
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe: error " << GetLastError();
        return run;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = writeEnd;
    start.hStdError = writeEnd;
    std::string commandLine = "\"" + std::string(program) + "\" --gtest_filter=" + filter;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessA(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &start, &child);
    CloseHandle(writeEnd);
    if (!started) {
        ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
        CloseHandle(readEnd);
        return run;
    }
    readPipeWithin(readEnd, run.output, "the output of the window tests");
    run.ended = waitForProcess(child.hProcess, "the window tests");
    GetExitCodeProcess(child.hProcess, &run.exitCode);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    CloseHandle(readEnd);
    return run;
}

class SystemDpiTest : public ::testing::TestWithParam<int> {};

TEST_P(SystemDpiTest, LayoutInScaledUnits) {
    const int dpi = GetParam();
    // The measure of the font's size: the system's message font at 96 dpi,
    // which this process, started before the change, is drawn at.
    ASSERT_EQ(screenDpi(), 96) << "the Wine prefix is not at 96 dpi (left so by an earlier run?)";
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    const std::string fontAt96 = std::to_string(std::abs(metrics.lfMessageFont.lfHeight));

    const std::optional<DWORD> before = logPixels();
    ASSERT_TRUE(setLogPixels(static_cast<DWORD>(dpi))) << "cannot set LogPixels";
    const ScopeExit restore([&] {
        if (!setLogPixels(before)) ADD_FAILURE() << "cannot put LogPixels back";
    });
    SetEnvironmentVariableA("MORVEL_EXPECT_DPI", std::to_string(dpi).c_str());
    SetEnvironmentVariableA("MORVEL_FONT_HEIGHT_AT_96", fontAt96.c_str());
    const ScopeExit unset([] {
        SetEnvironmentVariableA("MORVEL_EXPECT_DPI", nullptr);
        SetEnvironmentVariableA("MORVEL_FONT_HEIGHT_AT_96", nullptr);
    });

    const ChildRun run = runWindowTests("LayoutTest.*:DpiTest.*");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // A filter that matched nothing would pass as well.
    EXPECT_NE(run.output.find("[       OK ] LayoutTest.EveryControlAtItsPlaceWithItsCaption"), std::string::npos);
    EXPECT_NE(run.output.find("[       OK ] DpiTest.DialogFontAtTheWindowDpi"), std::string::npos);
    EXPECT_NE(run.output.find("[       OK ] LayoutTest.RowMarkScalesWithTheRows"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Raised, SystemDpiTest, ::testing::Values(144, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
}  // namespace morvel::testing
