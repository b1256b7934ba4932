// Tests of the stand-in packer: run the built program on real files.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>  // mkdtemp
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "argv_log.h"
#include "run_upx.h"

namespace {

namespace fs = std::filesystem;
using fakeupx::RunResult;
using fakeupx::runUpx;

const std::string kMagic("MVPK\x01", 5);
constexpr std::size_t kHeaderSize = 19;

std::string smallText() {
    std::string s;
    for (int i = 0; i < 120; ++i) {
        s += "line " + std::to_string(i) + ": the packer packs what the list holds, file by file\n";
    }
    return s;
}

// Alternating stretches of text and pseudo-random bytes, 300 KB in all.
std::string mixed300k() {
    std::string s;
    std::uint32_t x = 12345;
    const std::string text = smallText();
    while (s.size() < 300 * 1024) {
        s += text.substr(0, 3000);
        for (int i = 0; i < 2000; ++i) {
            x = x * 1103515245u + 12345u;
            s.push_back(static_cast<char>(x >> 24));
        }
    }
    s.resize(300 * 1024);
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
        std::string pattern = (fs::path(::testing::TempDir()) / "fakeupx-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string packed(const std::string& name, const std::string& original) const {
        write(name, original);
        const RunResult r = runUpx({"-5", path(name)});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return read(name);
    }

    fs::path dir_;
};

TEST_F(FakeUpx, EveryLevelPacksAndRestoresEveryContent) {
    const std::vector<std::string> levels{"-1", "-5", "-9", "--best", "--brute", "-0"};
    struct Content {
        const char* name;
        std::string bytes;
    };
    const std::vector<Content> contents{
        {"small text", smallText()},
        {"300 KB mixed", mixed300k()},
        {"all byte values", allByteValues()},
    };
    for (const Content& c : contents) {
        std::map<std::string, std::size_t> packedSize;
        for (const std::string& level : levels) {
            SCOPED_TRACE(std::string(c.name) + " at " + level);
            const std::string file = path("data.bin");
            write("data.bin", c.bytes);

            RunResult r = runUpx({level, file});
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_NE(r.line(6).rfind("upx", 0), 0u) << r.output;
            EXPECT_NE(r.line(6).find(file), std::string::npos) << r.output;
            EXPECT_EQ(r.line(8), "Packed 1 file.") << r.output;
            const std::string packedBytes = read("data.bin");
            EXPECT_EQ(packedBytes.substr(0, kMagic.size()), kMagic);
            EXPECT_LT(packedBytes.size(), c.bytes.size());
            packedSize[level] = packedBytes.size();

            r = runUpx({"-t", file});
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(r.line(6), "tested ok   " + file) << r.output;

            r = runUpx({"-l", file});
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_NE(r.line(6).find(std::to_string(c.bytes.size())), std::string::npos) << r.output;
            EXPECT_EQ(read("data.bin"), packedBytes) << "listing changed the file";

            r = runUpx({"-d", file});
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(r.line(8), "Unpacked 1 file.") << r.output;
            EXPECT_TRUE(read("data.bin") == c.bytes) << "not restored byte for byte";
        }
        SCOPED_TRACE(c.name);
        EXPECT_LE(packedSize["--brute"], packedSize["-1"]) << "the levels make no difference";
    }
    // The mixed content is large enough for the effort to show.
    const std::string mixed = mixed300k();
    write("a", mixed);
    write("b", mixed);
    ASSERT_EQ(runUpx({"-1", path("a")}).exitCode, 0);
    ASSERT_EQ(runUpx({"--brute", path("b")}).exitCode, 0);
    EXPECT_LT(read("b").size(), read("a").size());
}

TEST_F(FakeUpx, ReportsEachFaultOnLineSixAndKeepsTheFile) {
    enum class Setup { Plain, Packed, Damaged, BadChecksum, Missing, Empty };
    struct Case {
        const char* label;
        Setup setup;
        const char* option;
        const char* reason;  // the start of the reason after "upx: <name>: "
        int exitCode;
    };
    const Case cases[] = {
        {"pack a packed file", Setup::Packed, "-9", "already packed", 1},
        {"unpack a plain file", Setup::Plain, "-d", "not packed", 1},
        {"test a plain file", Setup::Plain, "-t", "not packed", 1},
        {"list a plain file", Setup::Plain, "-l", "not packed", 1},
        {"pack a missing file", Setup::Missing, "-9", "not found", 1},
        {"unpack a missing file", Setup::Missing, "-d", "not found", 1},
        {"test a damaged file", Setup::Damaged, "-t", "damaged", 1},
        {"unpack a damaged file", Setup::Damaged, "-d", "damaged", 1},
        {"test a file whose checksum is off", Setup::BadChecksum, "-t", "damaged", 1},
        {"unpack a file whose checksum is off", Setup::BadChecksum, "-d", "damaged", 1},
        {"pack an empty file", Setup::Empty, "-9", "empty file", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(path("f"));
        switch (c.setup) {
            case Setup::Plain: write("f", smallText()); break;
            case Setup::Packed: packed("f", smallText()); break;
            case Setup::Damaged:
            case Setup::BadChecksum: {
                std::string bytes = packed("f", smallText());
                // The middle of the payload, or the checksum field: the data
                // then expands well and only the checksum can tell.
                const std::size_t at = c.setup == Setup::Damaged
                                           ? kHeaderSize + (bytes.size() - kHeaderSize) / 2
                                           : 13;
                bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
                write("f", bytes);
                break;
            }
            case Setup::Missing: break;
            case Setup::Empty: write("f", ""); break;
        }
        const bool existed = fs::exists(path("f"));
        const std::string before = existed ? read("f") : "";

        const RunResult r = runUpx({c.option, path("f")});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_EQ(r.line(6).rfind("upx: " + path("f") + ": " + c.reason, 0), 0u) << r.output;
        EXPECT_EQ(fs::exists(path("f")), existed);
        if (existed) {
            EXPECT_TRUE(read("f") == before) << "the file was changed";
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), existed ? 1 : 0)
            << "a temporary file was left behind";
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
        {{"-q", "-9"}, 7, 4},
    };
    for (const Case& c : cases) {
        std::string label = "options:";
        for (const auto& o : c.options) label += " " + o;
        SCOPED_TRACE(label);
        write("a", smallText());
        write("b", smallText());
        std::vector<std::string> args = c.options;
        for (const char* name : {"a", "b", "missing"}) args.push_back(path(name));

        const RunResult r = runUpx(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.lines().size(), c.lineCount) << r.output;
        EXPECT_EQ(r.line(c.errorLine), "upx: " + path("missing") + ": not found") << r.output;
        if (c.lineCount > 1) {
            EXPECT_EQ(r.lines().back(), "Packed 2 files.") << r.output;
        }
        EXPECT_EQ(read("a").substr(0, kMagic.size()), kMagic);
    }
}

TEST_F(FakeUpx, TellsNamesThatStartWithADashFromOptions) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::vector<std::string> packedFiles;  // made beforehand, expected packed after
        int exitCode;
        std::string expectedLine;  // somewhere in the output, when set
    };
    const Case cases[] = {
        {"the last argument is always a name", {"-9", "-d"}, {"-d"}, 0, ""},
        {"an existing name before the last", {"-foo", "b"}, {"-foo", "b"}, 0, ""},
        {"after --, options are names", {"--", "-q", "b"}, {"-q", "b"}, 0, ""},
        {"an unknown option", {"-x", "b"}, {}, 1, "upx: unknown option -x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        write("b", smallText());
        for (const auto& name : c.packedFiles) write(name, smallText());

        const RunResult r = runUpx(c.args, {}, dir_.string());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_EQ(r.line(0).find("NOT the real UPX") != std::string::npos, true) << r.output;
        for (const auto& name : c.packedFiles) {
            EXPECT_EQ(read(name).substr(0, kMagic.size()), kMagic) << name << " not packed";
        }
        if (c.packedFiles.empty()) {
            EXPECT_EQ(read("b"), smallText()) << "a usage error must touch nothing";
        }
        if (!c.expectedLine.empty()) {
            const auto lines = r.lines();
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.expectedLine), lines.end()) << r.output;
        }
    }
}

TEST_F(FakeUpx, ArgvLogKeepsAwkwardArgumentsByteForByte) {
    const std::string log = path("argv.log");
    const std::vector<std::vector<std::string>> runs{
        {"-9", "-qq", "name with  blanks", "quote\"d \"name\"", "-leading dash", "\xff\xfe\x80 not utf-8",
         "", "line\nbreak", "tab\there"},
        {"-d", "C:\\Tools\\App.exe"},
    };
    for (const auto& args : runs) runUpx(args, {"FAKEUPX_ARGV_LOG=" + log});
    EXPECT_EQ(fakeupx::readArgvLog(log), runs);
}

TEST_F(FakeUpx, KeepsPermissionBits) {
    for (const fs::perms mode : {fs::perms(0640), fs::perms(0755), fs::perms(0600), fs::perms(0444)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        write("f", smallText());
        fs::permissions(path("f"), mode);
        for (const char* option : {"-9", "-d"}) {
            const RunResult r = runUpx({option, path("f")});
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(fs::status(path("f")).permissions(), mode) << "after " << option;
        }
        EXPECT_EQ(read("f"), smallText());
        fs::permissions(path("f"), fs::perms(0644));
    }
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
        EXPECT_NE(r.output.find("\nPacked 1 file.\n"), std::string::npos) << r.output.substr(0, 2000);
    };
    const std::vector<Case> cases{
        {"FAKEUPX_EXIT=7", [&](const RunResult& r) { EXPECT_EQ(r.exitCode, 7); completeReport(r); }},
        {"FAKEUPX_SIGNAL=9",
         [&](const RunResult& r) { EXPECT_EQ(r.signal, 9); completeReport(r); }},
        {"FAKEUPX_SLEEP_MS=30", [&](const RunResult& r) { EXPECT_EQ(r.exitCode, 0); completeReport(r); }},
        {"FAKEUPX_GRANDCHILD_MS=100",
         [&](const RunResult& r) { EXPECT_EQ(r.exitCode, 0); completeReport(r); }},
        {"FAKEUPX_BINARY=1",
         [&](const RunResult& r) {
             EXPECT_NE(r.output.find(block + block), std::string::npos);
             completeReport(r);
         }},
        {"FAKEUPX_NO_NEWLINES=5000",
         [&](const RunResult& r) {
             const auto lines = r.lines();
             ASSERT_GT(lines.size(), 4u);
             // The letters run straight into the column titles.
             EXPECT_EQ(lines[4].find_first_not_of("abcdefghijklmnopqrstuvwxyz"), 5000u);
             completeReport(r);
         }},
        {"FAKEUPX_WRITE_MB=1",
         [&](const RunResult& r) {
             const auto lines = r.lines();
             ASSERT_GT(lines.size(), 4u + 16384u);
             EXPECT_EQ(lines[4].rfind("filler line 0 ", 0), 0u);
             EXPECT_EQ(lines[4 + 16383].rfind("filler line 16383 ", 0), 0u);
             EXPECT_EQ(lines[4 + 16383].size(), 63u);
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

// Killed while it writes a file, the stand-in leaves the file as it was and
// its temporary NAME.upx half written beside it, as the real packer does.
TEST_F(FakeUpx, KilledMidWriteLeavesTheFileAndItsTemporary) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        const std::string original = mixed300k();
        write("f", original);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
            ::setenv("FAKEUPX_WRITE_PAUSE_MS", "60000", 1);
            const std::string file = path("f");
            ::execl(FAKEUPX_PATH, "upx", "-9", file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Half of the packed file is in the temporary once it stops growing.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::uintmax_t size = 0;
        while (std::chrono::steady_clock::now() < until) {
            std::error_code ec;
            const std::uintmax_t now = fs::file_size(path("f.upx"), ec);
            if (!ec && now > 0 && now == size) break;
            size = ec ? 0 : now;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_GT(size, 0u) << "the temporary f.upx never appeared";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_TRUE(read("f") == original) << "the file was changed";
        EXPECT_EQ(read("f.upx").substr(0, kMagic.size()), kMagic);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    }
}

TEST_F(FakeUpx, ATemporaryLeftBeforeIsKeptAndTheFileRefused) {
    write("f", smallText());
    write("f.upx", "left by a stopped run");
    const RunResult r = runUpx({"-9", path("f")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.line(6), "upx: " + path("f") + ": cannot create the temporary file f.upx: File exists") << r.output;
    EXPECT_EQ(read("f"), smallText());
    EXPECT_EQ(read("f.upx"), "left by a stopped run");
}

// The knobs for runs that take time: a report written line by line, and
// computing (not sleeping) per file.
TEST_F(FakeUpx, SlowKnobsKeepTheReportAndTakeTheirTime) {
    write("a", smallText());
    write("b", smallText());
    const RunResult plain = runUpx({"-t", path("a"), path("b")});
    struct Case {
        const char* knob;
        std::chrono::milliseconds atLeast;
        bool computes;
    };
    const Case cases[] = {
        {"FAKEUPX_LINE_DELAY_MS=40", std::chrono::milliseconds(40 * 7), false},
        {"FAKEUPX_LINE_DELAY_MS=0", std::chrono::milliseconds(0), false},
        {"FAKEUPX_BUSY_MS=150", std::chrono::milliseconds(300), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knob);
        rusage before{}, after{};
        ::getrusage(RUSAGE_CHILDREN, &before);
        const auto start = std::chrono::steady_clock::now();
        const RunResult r = runUpx({"-t", path("a"), path("b")}, {c.knob});
        const auto took = std::chrono::steady_clock::now() - start;
        ::getrusage(RUSAGE_CHILDREN, &after);
        EXPECT_EQ(r.output, plain.output);
        EXPECT_EQ(r.exitCode, plain.exitCode);
        EXPECT_GE(took, c.atLeast);
        if (c.computes) {
            const auto cpu = [](const rusage& u) {
                return std::chrono::seconds(u.ru_utime.tv_sec) + std::chrono::microseconds(u.ru_utime.tv_usec);
            };
            // A sleeper uses next to none; a loaded machine may give a
            // computer less than the whole time.
            EXPECT_GE(cpu(after) - cpu(before), c.atLeast / 4) << "it slept instead of computing";
        }
    }
}

}  // namespace
