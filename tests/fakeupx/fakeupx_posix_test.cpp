// The stand-in on POSIX: permission bits, signals in mid-write, and the
// slow knobs measured by the time the children took.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>  // setenv
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "child_wait.h"
#include "fakeupx_fixture.h"
#include "run_upx.h"

namespace fakeupx::testing {
namespace {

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

// Killed while it writes a file, the stand-in leaves the file as it was and
// its temporary NAME.upx half written beside it, as the real packer does.
TEST_F(FakeUpx, KilledMidWriteLeavesTheFileAndItsTemporary) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        removeAll();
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
        const std::uintmax_t size = halfWrittenTemporary();
        ::kill(pid, signal);
        int status = 0;
        ASSERT_TRUE(morvel::testing::waitForChild(pid, status, "the stand-in killed in mid-write"));
        ASSERT_GT(size, 0u) << "the temporary f.upx never appeared";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_TRUE(read("f") == original) << "the file was changed";
        EXPECT_EQ(read("f.upx").substr(0, kMagic.size()), kMagic);
        EXPECT_EQ(entries(), 2u);
    }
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
}  // namespace fakeupx::testing
