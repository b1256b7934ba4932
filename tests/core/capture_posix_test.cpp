// The console capture where it relies on POSIX: UTF-8 output, signals,
// descriptors, resource limits and the reaping of children.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_fixture.h"
#include "child_process_run.h"
#include "platform/event_pump.h"
#include "platform/program_end.h"

using morvel::clsConsoleCapture;
using morvel::Error;
using morvel::platform::fromAnsi;
using morvel::platform::toAnsi;
using morvel::testing::Capture;
using morvel::testing::child;
using morvel::testing::eventually;

namespace {

int openDescriptors() {
    int count = 0;
    DIR* d = ::opendir("/proc/self/fd");
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] != '.') ++count;
    }
    ::closedir(d);
    return count - 1;
}

// Children of this process that have ended but were never reaped.
int zombieChildren() {
    int zombies = 0;
    const std::string me = std::to_string(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == me && state == "Z") ++zombies;
    }
    return zombies;
}

bool processGone(pid_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }

// Children of this process that still run.
std::vector<pid_t> runningChildren() {
    std::vector<pid_t> running;
    const std::string me = std::to_string(::getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == me && state != "Z") running.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return running;
}

}  // namespace

TEST(Capture, CharacterCutByChunkBoundaryArrivesWhole) {
    Capture c;
    std::string euros;
    for (int i = 0; i < 5000; ++i) euros += "\xE2\x82\xAC";  // 3 bytes each: 4096 cuts one
    std::string hex;
    for (unsigned char b : euros) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    c.run(child("hex " + hex));
    std::u16string text;
    for (const auto& chunk : c.chunks) text += fromAnsi(chunk);
    EXPECT_EQ(text, std::u16string(5000, u'\u20AC'));
}

TEST(Capture, ChildGetsOnlyItsThreeStandardStreams) {
    const int leaky = ::open("/dev/null", O_RDONLY);  // not close-on-exec
    ASSERT_GE(leaky, 0);
    Capture c;
    c.run(child("fds"));
    EXPECT_EQ(c.all(), "3");
    ::close(leaky);
}

TEST(Capture, PipeFailureRaisesPipeError) {
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    Capture c;
    // Use up every descriptor below a low limit.
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
    // The sanitizers' own checks need descriptors too: every one is given
    // back before the error is looked at.
    const auto giveBack = [&] {
        for (int fd : fillers) ::close(fd);
        fillers.clear();
        ::setrlimit(RLIMIT_NOFILE, &saved);
    };
    bool raised = false;
    try {
        c.run(child("exit 0"));
    } catch (const Error& e) {
        giveBack();
        raised = e.number() == -2147221103 && e.source() == u"ConsoleCapture" &&
                 e.description() == u"An error occured while creating the pipe";
    }
    giveBack();
    EXPECT_TRUE(raised);
    EXPECT_EQ(c.object->CommandLine(), u"");
    EXPECT_EQ(c.object->ProcessID(), 0);
    // The system's reason is kept for the owner to show, until the next run.
    ASSERT_TRUE(c.object->LastPipeFailure().has_value());
    EXPECT_EQ(c.object->LastPipeFailure()->systemCode, EMFILE);
    EXPECT_EQ(c.object->LastPipeFailure()->description, fromAnsi(std::strerror(EMFILE)));
    EXPECT_EQ(c.run(child("exit 3")), 3);
    EXPECT_FALSE(c.object->LastPipeFailure().has_value());
}

TEST(Capture, CancelEndsTheRunButNotTheChild) {
    Capture c;
    pid_t pid = 0;
    c.object->setReadProcessHandler([&](std::u16string&) {
        pid = c.object->ProcessID();
        c.object->Cancel();
    });
    EXPECT_EQ(c.run(child("out x sleep 300 exit 0")), 259);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0) << "the child was stopped";
    EXPECT_TRUE(eventually([&] { return processGone(pid); })) << "the child was never reaped";
    // Cancel outside a run does not touch the next one.
    c.object->Cancel();
    c.object->setReadProcessHandler({});
    EXPECT_EQ(c.run(child("out y exit 2")), 2);
}

TEST(Capture, ManyRunsLeakNoDescriptorAndLeaveNoZombie) {
    Capture c;
    c.run(child("exit 0"));  // let lazily opened descriptors settle
    const int before = openDescriptors();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(c.run(child(i % 2 ? "out z exit 1" : "exit 1")), 1);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(zombieChildren(), 0);
}

TEST(Capture, TerminateKillsAChildThatIgnoresSigtermAfterTheGrace) {
    Capture c;
    c.object->setReadProcessHandler([&](std::u16string&) { c.object->Terminate(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.run(child("ignore 15 out x sleep 300000")), 128 + 9);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, clsConsoleCapture::kTerminateGrace);
    EXPECT_LT(took, clsConsoleCapture::kTerminateGrace + std::chrono::seconds(3));
    EXPECT_EQ(zombieChildren(), 0);
}

// The end of the program in the middle of a run: with the run's packer
// terminated first, no process of the run and no reader of its pipe is left;
// without, the reader and the packer go on (they are ended here by hand).
// Runs in a process of its own that adopts the orphans of the program it
// starts, so that what the program leaves shows as its children.
TEST(Capture, ProgramEndAfterTerminateLeavesNothingRunning) {
    for (const bool terminateFirst : {true, false}) {
        SCOPED_TRACE(terminateFirst ? "terminated, then ended" : "ended at once");
        const bool asExpected = morvel::testing::runInChildProcess([terminateFirst] {
            ::prctl(PR_SET_CHILD_SUBREAPER, 1);
            const pid_t program = ::fork();
            if (program == 0) {
                Capture c;
                c.object->setReadProcessHandler([&](std::u16string&) {
                    if (terminateFirst) c.object->Terminate();
                    morvel::platform::endProgramNow(0);
                });
                c.run(child("spawn 300000 sleep 300000"));
                std::_Exit(5);  // the end did not happen
            }
            int status = 0;
            if (::waitpid(program, &status, 0) != program || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
            // What is left: children of ours now, but for those that have
            // ended and wait to be reaped.
            const auto left = [] { return runningChildren(); };
            const bool nothingLeft = eventually([&] { return left().empty(); }, 2000);
            for (pid_t pid : left()) {
                ::kill(-pid, SIGKILL);  // a packer with its grandchild
                ::kill(pid, SIGKILL);
            }
            while (::waitpid(-1, nullptr, 0) > 0) {
            }
            return nothingLeft == terminateFirst;
        });
        EXPECT_TRUE(asExpected);
    }
}

// A read that fails while the output of an ended child is drained ends the
// run: the pipe then has nothing more to give.
TEST(Capture, ReadFailingInTheDrainEndsTheRun) {
    Capture c;
    bool failedInDrain = false;
    c.object->setPipeReaderForTesting(
        [&](const morvel::platform::PipeEnd& end, char* buffer, std::uint32_t, std::uint32_t& got) {
            // The capture reaps the child when it sees its end: from then
            // on it drains.
            const pid_t pid = c.object->ProcessID();
            if (processGone(pid)) {
                failedInDrain = true;
                return false;
            }
            // Before that, one byte once the child has ended, so that the
            // rest is still in the pipe when the capture sees the end.
            eventually([&] { return !morvel::testing::processRuns(pid); });
            return morvel::platform::readPipe(end, buffer, 1, got);
        });
    const auto start = std::chrono::steady_clock::now();
    bool overdue = false;
    morvel::platform::setPumpHook([&](std::span<const morvel::platform::NativeWaitable>, int timeoutMs) {
        if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 5)));
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
            overdue = true;
            c.object->Cancel();
        }
    });
    const std::int32_t result = c.run(child("pattern 3000 exit 3"));
    morvel::platform::setPumpHook({});
    EXPECT_FALSE(overdue) << "the run went on after the read failed";
    EXPECT_TRUE(failedInDrain) << "no read was made in the drain; the test shows nothing";
    EXPECT_EQ(result, 3);
    // The end may be seen before any read: nothing, or the bytes read one
    // at a time in the pass that saw it; the failed read cut the rest.
    EXPECT_EQ(c.all(), morvel::testing::pattern(static_cast<long>(c.all().size())));
    EXPECT_LT(c.all().size(), 3000u);
    // The object serves the next run.
    c.object->setPipeReaderForTesting({});
    EXPECT_EQ(c.run(child("out y exit 2")), 2);
}
