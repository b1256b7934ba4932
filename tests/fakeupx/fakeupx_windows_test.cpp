// The stand-in packer on Windows: the same program as on POSIX, with CR LF
// reports, attribute bits in place of permission bits, arguments that pass
// through a Windows command line, and no signals.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "argv_log.h"
#include "run_upx.h"

namespace {

namespace fs = std::filesystem;
using fakeupx::RunResult;
using fakeupx::runUpx;

const std::string kMagic("MVPK\x01", 5);

std::string smallText() {
    std::string s;
    for (int i = 0; i < 120; ++i) {
        s += "line " + std::to_string(i) + ": the packer packs what the list holds, file by file\r\n";
    }
    return s;
}

std::string allByteValues() {
    std::string s;
    for (int copy = 0; copy < 4; ++copy) {
        for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    }
    return s;
}

class FakeUpx : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH + 1] = {};
        GetTempPathA(sizeof temp, temp);
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
            const std::string candidate = std::string(temp) + "fakeupx-" + std::to_string(GetCurrentProcessId()) +
                                          "-" + std::to_string(++counter);
            if (CreateDirectoryA(candidate.c_str(), nullptr)) dir_ = candidate;
        }
        ASSERT_FALSE(dir_.empty()) << "cannot make a folder in " << temp;
    }
    void TearDown() override {
        for (const auto& e : fs::directory_iterator(dir_)) SetFileAttributesA(e.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return dir_ + "\\" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    std::string dir_;
};

TEST_F(FakeUpx, EveryLevelPacksAndRestoresEveryContent) {
    const std::vector<std::string> contents{smallText(), allByteValues(), "x", std::string(70000, 'z')};
    for (const char* level : {"-1", "-5", "-9", "--best", "--brute", "-0"}) {
        for (std::size_t i = 0; i < contents.size(); ++i) {
            SCOPED_TRACE(std::string(level) + ", content " + std::to_string(i));
            write("f.exe", contents[i]);
            const RunResult packed = runUpx({level, path("f.exe")});
            EXPECT_EQ(packed.exitCode, 0) << packed.output;
            EXPECT_EQ(read("f.exe").substr(0, kMagic.size()), kMagic);
            EXPECT_EQ(runUpx({"-t", path("f.exe")}).exitCode, 0);
            const RunResult unpacked = runUpx({"-d", path("f.exe")});
            EXPECT_EQ(unpacked.exitCode, 0) << unpacked.output;
            EXPECT_TRUE(read("f.exe") == contents[i]) << "not restored";
            EXPECT_EQ(entries(), 1u) << "a temporary file was left behind";
        }
    }
}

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

TEST_F(FakeUpx, QuietLevelsDropBannerThenAllButErrors) {
    struct Case {
        std::vector<std::string> options;
        std::size_t lineCount;
        std::size_t errorLine;
    };
    const Case cases[] = {
        {{}, 11, 8},
        {{"-q"}, 7, 4},
        {{"-qq"}, 1, 0},
    };
    for (const Case& c : cases) {
        write("a", smallText());
        write("b", smallText());
        std::vector<std::string> args = c.options;
        for (const char* name : {"a", "b", "missing"}) args.push_back(path(name));
        const RunResult r = runUpx(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.lines().size(), c.lineCount) << r.output;
        EXPECT_EQ(r.line(c.errorLine), "upx: " + path("missing") + ": not found") << r.output;
    }
}

TEST_F(FakeUpx, ArgvLogKeepsAwkwardArgumentsThroughTheCommandLine) {
    const std::string log = path("argv.log");
    const std::vector<std::vector<std::string>> runs{
        {"-9", "-qq", "name with  blanks", "quote\"d \"name\"", "-leading dash", "caf\xE9 \x80", "", "tab\there",
         "ends in a backslash\\", "C:\\Tools\\App.exe"},
        {"-d", "\\\\server\\share\\a b.exe"},
    };
    for (const auto& args : runs) runUpx(args, {"FAKEUPX_ARGV_LOG=" + log});
    EXPECT_EQ(fakeupx::readArgvLog(log), runs);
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

TEST_F(FakeUpx, KnobsShapeOutputAndEnd) {
    struct Case {
        std::string knob;
        std::function<void(const RunResult&)> check;
    };
    const std::string block = [] {
        std::string b;
        for (int i = 0; i < 256; ++i) b.push_back(static_cast<char>(i));
        return b;
    }();
    const auto completeReport = [](const RunResult& r) {
        EXPECT_NE(r.output.find("\r\nPacked 1 file.\r\n"), std::string::npos) << r.output.substr(0, 2000);
    };
    const std::vector<Case> cases{
        {"FAKEUPX_EXIT=7", [&](const RunResult& r) { EXPECT_EQ(r.exitCode, 7); completeReport(r); }},
        // The C runtime ends the program with code 3 for the signals it knows.
        {"FAKEUPX_SIGNAL=22", [&](const RunResult& r) { EXPECT_EQ(r.exitCode, 3); completeReport(r); }},
        {"FAKEUPX_SLEEP_MS=30", [&](const RunResult& r) { EXPECT_EQ(r.exitCode, 0); completeReport(r); }},
        {"FAKEUPX_GRANDCHILD_MS=100", [&](const RunResult& r) { EXPECT_EQ(r.exitCode, 0); completeReport(r); }},
        {"FAKEUPX_BINARY=1",
         [&](const RunResult& r) {
             EXPECT_NE(r.output.find(block + block), std::string::npos);
             completeReport(r);
         }},
        {"FAKEUPX_NO_NEWLINES=5000",
         [&](const RunResult& r) {
             const auto lines = r.lines();
             ASSERT_GT(lines.size(), 4u);
             EXPECT_EQ(lines[4].find_first_not_of("abcdefghijklmnopqrstuvwxyz"), 5000u);
             completeReport(r);
         }},
        {"FAKEUPX_WRITE_MB=1",
         [&](const RunResult& r) {
             const auto lines = r.lines();
             ASSERT_GT(lines.size(), 4u + 16384u);
             EXPECT_EQ(lines[4].rfind("filler line 0 ", 0), 0u);
             EXPECT_EQ(lines[4 + 16383].size(), 62u) << "64 bytes with the CR LF";
             completeReport(r);
         }},
        {"FAKEUPX_SLEEP_MS=soon",
         [&](const RunResult& r) {
             EXPECT_EQ(r.exitCode, 1);
             EXPECT_EQ(r.line(4).rfind("upx: FAKEUPX_SLEEP_MS: ", 0), 0u) << r.output;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knob);
        write("f", smallText());
        c.check(runUpx({"-9", path("f")}, {c.knob}));
    }
}

TEST_F(FakeUpx, ErrorLinesOnStderrKeepTheirPlace) {
    write("a", smallText());
    const RunResult r = runUpx({"-9", path("missing"), path("a")}, {"FAKEUPX_STDERR=1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.line(6), "upx: " + path("missing") + ": not found") << r.output;
    EXPECT_NE(r.line(7).find(path("a")), std::string::npos) << r.output;
}

// Ended while it writes a file, the stand-in leaves the file as it was and
// its temporary NAME.upx half written beside it, as the real packer does.
TEST_F(FakeUpx, EndedMidWriteLeavesTheFileAndItsTemporary) {
    std::string original;
    for (int i = 0; i < 3000; ++i) original += smallText().substr(0, 100) + std::to_string(i * 7919 % 1000);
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::uintmax_t size = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::error_code ec;
        const std::uintmax_t now = fs::file_size(path("f.upx"), ec);
        if (!ec && now > 0 && now == size) break;
        size = ec ? 0 : now;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    ASSERT_GT(size, 0u) << "the temporary f.upx never appeared";
    EXPECT_TRUE(read("f") == original) << "the file was changed";
    EXPECT_EQ(read("f.upx").substr(0, kMagic.size()), kMagic);
    EXPECT_EQ(entries(), 2u);
}

TEST_F(FakeUpx, ATemporaryLeftBeforeIsKeptAndTheFileRefused) {
    write("f", smallText());
    write("f.upx", "left by a stopped run");
    const RunResult r = runUpx({"-9", path("f")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.line(6).rfind("upx: " + path("f") + ": cannot create the temporary file f.upx: ", 0), 0u) << r.output;
    EXPECT_EQ(read("f"), smallText());
    EXPECT_EQ(read("f.upx"), "left by a stopped run");
}

}  // namespace
