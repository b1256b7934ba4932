// A writer ended at any moment (TerminateProcess) leaves the settings file
// whole: its values are the old ones or the new ones, never a mix of the
// two keys that one write sets or a cut, and no pile of half-made copies.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "child_wait_windows.h"
#include "platform/profile_file.h"
#include "scratch_folder.h"

namespace morvel::platform {
namespace {

constexpr int kKills = 100;

std::string fileWith(const std::string& value) {
    return "; Morvel\r\n[General]\r\nPath=C:\\upx\\upx.exe\r\n\r\n[Portable]\r\nPortablePath=" + value +
           "\r\nExtra=kept\r\n[Other]\r\nPortablePath=" + value + "\r\n";
}

int strayFiles(const std::string& folder) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.path().filename() != "Settings.ini";
    return n;
}

// The writer on path, once its first write is done; its process handle, or
// nullptr.
HANDLE startWriter(const std::string& path, const std::string& a, const std::string& b) {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return nullptr;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::string line = std::string("\"") + PROFILE_WRITER_CHILD + "\" \"" + path + "\" Portable PortablePath " + a +
                       " " + b;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION info{};
    const bool started =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info) != 0;
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return nullptr;
    }
    CloseHandle(info.hThread);
    std::string ready;
    const bool wrote = testing::readPipeWithin(readEnd, ready, "the writer's first write", 1) && ready.size() == 1;
    CloseHandle(readEnd);
    if (!wrote) {
        TerminateProcess(info.hProcess, 1);
        testing::waitForProcess(info.hProcess, "the writer that did not write");
        CloseHandle(info.hProcess);
        return nullptr;
    }
    return info.hProcess;
}

// A file with the UTF-8 mark is changed by other code than one without
// it, between the same copy and move.
class ProfileCrash : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(MarkedOrNot, ProfileCrash, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Marked" : "Plain"; });

TEST_P(ProfileCrash, EndedWriterLeavesOldOrNewValuesWhole) {
    const testing::ScratchFolder folder;
    const std::string path = folder / "Settings.ini";
    const std::string a(3000, 'a'), b(3000, 'b');
    const std::string mark = GetParam() ? "\xEF\xBB\xBF" : "";
    folder.file("Settings.ini", mark + fileWith(a));

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMs(0, 3);
    int sawA = 0, sawB = 0, killsInsideAWrite = 0, mixed = 0;
    for (int i = 0; i < kKills; ++i) {
        // Wine may still hold the handles of the writer ended just before,
        // which can make the next one's first write fail: that write is
        // then refused whole, so try again.
        HANDLE writer = nullptr;
        for (int attempt = 0; attempt < 20 && writer == nullptr; ++attempt) {
            if (attempt > 0) Sleep(50);
            writer = startWriter(path, a, b);
        }
        ASSERT_NE(writer, nullptr) << "writer did not start or could not write, round " << i;
        Sleep(static_cast<DWORD>(delayMs(random)));
        TerminateProcess(writer, 9);
        ASSERT_TRUE(testing::waitForProcess(writer, "the ended writer, round " + std::to_string(i)));
        DWORD code = 0;
        GetExitCodeProcess(writer, &code);
        CloseHandle(writer);
        ASSERT_EQ(code, 9u) << "writer ended by itself, round " << i;

        const std::optional<std::string> value = readProfileString("Portable", "PortablePath", path);
        ASSERT_TRUE(value == a || value == b) << "round " << i << ": " << (value ? value->size() : 0) << " bytes";
        (value == a ? sawA : sawB)++;
        EXPECT_EQ(readProfileString("General", "Path", path), "C:\\upx\\upx.exe") << "round " << i;
        EXPECT_EQ(readProfileString("Portable", "Extra", path), "kept") << "round " << i;
        mixed += readProfileString("Other", "PortablePath", path) != value;
        // The next writer clears what this one left, so there is never
        // more than one.
        const int strays = strayFiles(folder.root());
        ASSERT_LE(strays, 1) << "round " << i;
        killsInsideAWrite += strays;
    }
    std::printf("%d kills, %d of them inside a write, %d left the two keys of a write mixed\n", kKills,
                killsInsideAWrite, mixed);
    EXPECT_EQ(mixed, 0);
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);

    ASSERT_TRUE(writeProfileString("General", "Path", "C:\\upx\\upx.exe", path));
    EXPECT_EQ(strayFiles(folder.root()), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text.starts_with("\xEF\xBB\xBF"), GetParam()) << "the mark stays, and none comes";
}

}  // namespace
}  // namespace morvel::platform
