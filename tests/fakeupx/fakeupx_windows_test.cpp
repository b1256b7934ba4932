// The stand-in on Windows: CR LF reports, the read-only attribute in place
// of permission bits, and a run ended from outside in place of signals.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "child_wait_windows.h"
#include "fakeupx_fixture.h"
#include "run_upx.h"

namespace fakeupx::testing {
namespace {

TEST_F(FakeUpx, ReportLinesEndInCrLf) {
    write("a", smallText());
    const RunResult r = runUpx({"-9", path("a"), path("missing")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.line(0).find("NOT the real UPX") != std::string::npos, true) << r.output;
    EXPECT_EQ(r.line(7), "upx: " + path("missing") + ": not found") << r.output;
    EXPECT_EQ(r.lines().back(), "Packed 1 file.") << r.output;
    EXPECT_EQ(r.output.find("\r\n\r\n") != std::string::npos, true) << "the empty line before the summary";
    for (std::size_t at = r.output.find('\n'); at != std::string::npos; at = r.output.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && r.output[at - 1] == '\r') << "a bare LF at " << at;
    }
}

TEST_F(FakeUpx, KeepsTheReadOnlyAttribute) {
    write("f", smallText());
    ASSERT_TRUE(SetFileAttributesA(path("f").c_str(), FILE_ATTRIBUTE_READONLY));
    for (const char* option : {"-9", "-d"}) {
        const RunResult r = runUpx({option, path("f")});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(GetFileAttributesA(path("f").c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "after " << option;
    }
    EXPECT_EQ(read("f"), smallText());
    EXPECT_EQ(entries(), 1u);
}

// Ended while it writes a file, the stand-in leaves the file as it was and
// its temporary NAME.upx half written beside it, as the real packer does.
TEST_F(FakeUpx, EndedMidWriteLeavesTheFileAndItsTemporary) {
    const std::string original = mixed300k();
    write("f", original);
    SetEnvironmentVariableA("FAKEUPX_WRITE_PAUSE_MS", "60000");
    std::string line = "\"" FAKEUPX_PATH "\" -9 \"" + path("f") + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &info) != 0;
    SetEnvironmentVariableA("FAKEUPX_WRITE_PAUSE_MS", nullptr);
    ASSERT_TRUE(started) << line;
    const std::uintmax_t size = halfWrittenTemporary();
    TerminateProcess(info.hProcess, 1);
    const bool ended = morvel::testing::waitForProcess(info.hProcess, "the stand-in ended in mid-write", 10000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    ASSERT_TRUE(ended);
    ASSERT_GT(size, 0u) << "the temporary f.upx never appeared";
    EXPECT_TRUE(read("f") == original) << "the file was changed";
    EXPECT_EQ(read("f.upx").substr(0, kMagic.size()), kMagic);
    EXPECT_EQ(entries(), 2u);
}

}  // namespace
}  // namespace fakeupx::testing
