// The console capture where it relies on POSIX: UTF-8 output, signals,
// descriptors, resource limits and the reaping of children.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_fixture.h"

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
