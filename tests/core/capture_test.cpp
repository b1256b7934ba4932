// The console capture against real child processes (tests/child).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "capture/clsConsoleCapture.h"
#include "platform/codepage.h"

using morvel::clsConsoleCapture;
using morvel::Error;
using morvel::platform::fromAnsi;
using morvel::platform::toAnsi;

namespace {

// A command line that runs the test child with the given script.
std::u16string child(const std::string& script) {
    return fromAnsi(std::string("\"") + CAPTURE_CHILD + "\" " + script);
}

struct Capture {
    std::shared_ptr<clsConsoleCapture> object = clsConsoleCapture::create();
    std::vector<std::string> chunks;  // as bytes
    Capture() {
        object->setReadProcessHandler([this](std::u16string& data) { chunks.push_back(toAnsi(data)); });
    }
    std::int32_t run(const std::u16string& cmd, const std::u16string& dir = u"") { return object->RunProcess(cmd, dir); }
    std::string all() const {
        std::string s;
        for (const auto& c : chunks) s += c;
        return s;
    }
};

std::string pattern(long n) {
    std::string s(static_cast<size_t>(n), '\0');
    for (long k = 0; k < n; ++k) s[static_cast<size_t>(k)] = static_cast<char>((k * 131 + 7) % 256);
    return s;
}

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

template <typename Pred>
bool eventually(Pred pred, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

}  // namespace

TEST(Capture, LargeOutputArrivesWholeInOrderedChunks) {
    Capture c;
    // Every byte value, much more than a pipe holds, written before the
    // child ends: the tail is still in the pipe when its end is seen.
    EXPECT_EQ(c.run(child("pattern 300000")), 0);
    EXPECT_EQ(c.all(), pattern(300000));
    EXPECT_GT(c.chunks.size(), 1u);
    for (const auto& chunk : c.chunks) EXPECT_LE(chunk.size(), 4096u + 3u) << "a read plus a carried cut character";
}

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

TEST(Capture, TruncatedCharacterAtTheEndIsDeliveredAsBytes) {
    Capture c;
    c.run(child("hex 41e282"));
    EXPECT_EQ(c.all(), "A\xE2\x82");
}

TEST(Capture, StdoutAndStderrShareThePipe) {
    Capture c;
    c.run(child("out one err two out three"));
    EXPECT_EQ(c.all(), "onetwothree");
}

struct ExitCase {
    const char* script;
    std::int32_t result;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.script; }

class CaptureExit : public testing::TestWithParam<ExitCase> {};

TEST_P(CaptureExit, ResultIsTheChildsStatus) {
    Capture c;
    EXPECT_EQ(c.run(child(GetParam().script)), GetParam().result);
    EXPECT_TRUE(c.chunks.empty()) << "no output, no event";
}

INSTANTIATE_TEST_SUITE_P(Codes, CaptureExit,
                         testing::Values(ExitCase{"exit 0", 0}, ExitCase{"exit 1", 1}, ExitCase{"exit 255", 255},
                                         ExitCase{"sleep 50 exit 2", 2}, ExitCase{"signal 15", 128 + 15},
                                         ExitCase{"signal 9", 128 + 9}));

TEST(Capture, OutputWrittenJustBeforeExitIsDelivered) {
    for (int i = 0; i < 20; ++i) {
        Capture c;
        EXPECT_EQ(c.run(child("sleep 5 out last-words exit 3")), 3);
        EXPECT_EQ(c.all(), "last-words");
    }
}

TEST(Capture, GrandchildHoldingThePipeDoesNotHoldTheRun) {
    Capture c;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.run(child("out hello grandchild 20000 exit 4")), 4);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(c.all(), "hello");
    EXPECT_LT(took, std::chrono::seconds(10)) << "the run waited for the grandchild";
}

TEST(Capture, StartFolder) {
    const auto dir = std::filesystem::temp_directory_path() / "capture start dir";
    std::filesystem::create_directories(dir);
    Capture c;
    c.run(child("pwd"), fromAnsi(dir.string()));
    EXPECT_EQ(c.all(), std::filesystem::canonical(dir).string());

    Capture here;
    here.run(child("pwd"));
    EXPECT_EQ(here.all(), std::filesystem::current_path().string());
}

TEST(Capture, ChildGetsOnlyItsThreeStandardStreams) {
    const int leaky = ::open("/dev/null", O_RDONLY);  // not close-on-exec
    ASSERT_GE(leaky, 0);
    Capture c;
    c.run(child("fds"));
    EXPECT_EQ(c.all(), "3");
    ::close(leaky);
}

class CaptureLaunchFailure : public testing::TestWithParam<std::string> {};

TEST_P(CaptureLaunchFailure, RaisesLaunchErrorAndResets) {
    const auto dir = std::filesystem::temp_directory_path() / "capture launch";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "plain.txt") << "not a program";
    std::filesystem::permissions(dir / "plain.txt", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    std::string cmd = GetParam();
    if (cmd.rfind("DIR", 0) == 0) cmd = dir.string() + cmd.substr(3);
    Capture c;
    try {
        c.run(fromAnsi(cmd));
        FAIL() << "launched: " << cmd;
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), -2147221102);
        EXPECT_EQ(e.source(), u"ConsoleCapture");
        EXPECT_EQ(e.description(), u"An error occured while launching the process");
    }
    EXPECT_EQ(c.object->CommandLine(), u"");
    EXPECT_EQ(c.object->ProcessID(), 0);
    EXPECT_TRUE(c.chunks.empty());
    // The object serves the next run.
    EXPECT_EQ(c.run(child("exit 7")), 7);
}

INSTANTIATE_TEST_SUITE_P(Programs, CaptureLaunchFailure,
                         testing::Values("DIR/missing-program", "DIR", "DIR/plain.txt", "", "   ",
                                         "no-such-program-on-path-4711 -9"));

TEST(Capture, BadStartFolderIsALaunchFailure) {
    Capture c;
    EXPECT_THROW(c.run(child("exit 0"), u"/no/such/folder"), Error);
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
    bool raised = false;
    try {
        c.run(child("exit 0"));
    } catch (const Error& e) {
        raised = e.number() == -2147221103 && e.source() == u"ConsoleCapture" &&
                 e.description() == u"An error occured while creating the pipe";
    }
    for (int fd : fillers) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(raised);
    EXPECT_EQ(c.object->CommandLine(), u"");
    EXPECT_EQ(c.object->ProcessID(), 0);
}

TEST(Capture, PropertiesDuringAndAfterARun) {
    Capture c;
    const std::u16string cmd = child("out x sleep 20");
    std::u16string seenCommand;
    std::int32_t seenPid = 0;
    c.object->setReadProcessHandler([&](std::u16string&) {
        seenCommand = c.object->CommandLine();
        seenPid = c.object->ProcessID();
    });
    c.run(cmd);
    EXPECT_EQ(seenCommand, cmd);
    EXPECT_GT(seenPid, 0);
    EXPECT_EQ(c.object->CommandLine(), u"");
    EXPECT_EQ(c.object->ProcessID(), 0);
}

TEST(Capture, SecondRunOnTheSameObjectIsRefusedAndTheFirstGoesOn) {
    Capture c;
    std::int32_t nested = 0;
    std::string delivered;
    c.object->setReadProcessHandler([&](std::u16string& data) {
        delivered += toAnsi(data);
        try {
            c.object->RunProcess(child("exit 0"), u"");
        } catch (const Error& e) {
            nested = e.number();
            EXPECT_EQ(e.source(), u"ConsoleCapture");
            EXPECT_EQ(e.description(), u"A process is already running");
        }
    });
    EXPECT_EQ(c.run(child("out a sleep 30 out b exit 5")), 5);
    EXPECT_EQ(nested, -2147221104);
    EXPECT_EQ(delivered, "ab");
}

TEST(Capture, NestedRunOnAnotherObjectRunsToItsEnd) {
    Capture outer, inner;
    std::int32_t innerResult = -1;
    outer.object->setReadProcessHandler([&](std::u16string&) {
        if (innerResult == -1) innerResult = inner.run(child("out inner exit 6"));
    });
    EXPECT_EQ(outer.run(child("out outer exit 1")), 1);
    EXPECT_EQ(innerResult, 6);
    EXPECT_EQ(inner.all(), "inner");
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

TEST(Capture, ObjectOutlivesItsOwnerDuringARun) {
    auto owner = clsConsoleCapture::create();
    std::weak_ptr<clsConsoleCapture> weak = owner;
    bool aliveInHandler = false;
    clsConsoleCapture* raw = owner.get();
    owner->setReadProcessHandler([&](std::u16string&) {
        owner.reset();
        aliveInHandler = !weak.expired();
    });
    EXPECT_EQ(raw->RunProcess(child("out x out y exit 3"), u""), 3);
    EXPECT_TRUE(aliveInHandler);
    EXPECT_TRUE(weak.expired());
}

TEST(Capture, ManyRunsLeakNoDescriptorAndLeaveNoZombie) {
    Capture c;
    c.run(child("exit 0"));  // let lazily opened descriptors settle
    const int before = openDescriptors();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(c.run(child(i % 2 ? "out z exit 1" : "exit 1")), 1);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(zombieChildren(), 0);
}
