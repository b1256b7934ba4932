// The console capture against real child processes (tests/child), where it
// behaves alike on every platform.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "capture_fixture.h"
#include "platform/event_pump.h"

using morvel::clsConsoleCapture;
using morvel::Error;
using morvel::platform::fromAnsi;
using morvel::platform::toAnsi;
using morvel::testing::Capture;
using morvel::testing::child;
using morvel::testing::eventually;
using morvel::testing::pattern;

TEST(Capture, LargeOutputArrivesWholeInOrderedChunks) {
    Capture c;
    // Every byte value, much more than a pipe holds, written before the
    // child ends: the tail is still in the pipe when its end is seen.
    EXPECT_EQ(c.run(child("pattern 300000")), 0);
    // Byte k is (k * 131 + 7) % 256: 7, 138, 13 and so on. As 131 is odd, any 256 bytes in a row
    // hold every value once, and a lost byte shifts all that follow.
    EXPECT_EQ(c.all(), pattern(300000));
    EXPECT_GT(c.chunks.size(), 1u);
    // A UTF-8 character has at most four bytes, so at most three of a cut one can be carried over
    // to the next read of 4096.
    for (const auto& chunk : c.chunks) EXPECT_LE(chunk.size(), 4096u + 3u) << "a read plus a carried cut character";
}

// How many chunks arrive between two passes of the window's events, at most,
// for a child's script and a listener that takes listenerMs per chunk.
struct ChunksBetweenEvents {
    std::size_t most = 0;
    std::string output;
    std::size_t chunks = 0;
};

// Counts chunks in the read handler and sets the count back in the pump hook, which runs when the
// capture lets the window's events through. The largest count seen is how long those events had to
// wait, measured in chunks.
ChunksBetweenEvents chunksBetweenEvents(const std::string& script, int listenerMs) {
    Capture c;
    std::size_t sincePump = 0;
    ChunksBetweenEvents seen;
    c.object->setReadProcessHandler([&](std::u16string& data) {
        // This handler replaces the one set by the Capture constructor, so it has to store the
        // chunks itself or all() would stay empty.
        c.chunks.push_back(toAnsi(data));
        ++sincePump;
        if (listenerMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(listenerMs));
    });
    const auto start = std::chrono::steady_clock::now();
    bool overdue = false;
    morvel::platform::setPumpHook([&](std::span<const morvel::platform::NativeWaitable> waitFor, int timeoutMs) {
        seen.most = std::max(seen.most, sincePump);
        sincePump = 0;
        // Zero means a look at the events without waiting. A negative timeout is cut to 100 ms so
        // that the check for an overdue run below comes round again.
        if (timeoutMs != 0) morvel::platform::waitForAny(waitFor, timeoutMs < 0 ? 100 : timeoutMs);
        if (!overdue && std::chrono::steady_clock::now() - start > std::chrono::minutes(2)) {
            overdue = true;
            // Terminate goes first because Cancel ends the run but leaves the child alive.
            c.object->Terminate();
            c.object->Cancel();
        }
    });
    c.run(child(script));
    // The hook refers to locals of this function and must be gone before it returns.
    morvel::platform::setPumpHook({});
    // Chunks delivered after the last pass have not been counted by the hook yet.
    seen.most = std::max(seen.most, sincePump);
    EXPECT_FALSE(overdue) << "waited 2 minutes for the run of " << script << " to end: it hangs";
    for (const auto& chunk : c.chunks) EXPECT_LE(chunk.size(), 4096u + 3u) << "a read plus a carried cut character";
    seen.output = c.all();
    seen.chunks = c.chunks.size();
    return seen;
}

TEST(Capture, ABacklogIsReadOutBetweenTheWindowsEvents) {
    // 300 KB in one write: whenever the capture looks, the pipe is full.
    const ChunksBetweenEvents seen = chunksBetweenEvents("pattern 300000", 0);
    EXPECT_EQ(seen.output, pattern(300000));
    // Several chunks per pass, each a read of its own; but the window's
    // events never wait for more than 256 KB.
    EXPECT_GT(seen.most, 1u) << "one chunk per pass of the window's events";
    // 64 chunks of 4096 bytes are 262144 bytes, the 256 KB named above.
    EXPECT_LE(seen.most, 64u) << "the window's events waited for more than 64 chunks";
}

TEST(Capture, ASlowListenerLetsTheWindowsEventsRunAfterEachChunk) {
    // Each chunk takes its listener longer than a pass may read.
    const ChunksBetweenEvents seen = chunksBetweenEvents("pattern 40000", 25);
    EXPECT_EQ(seen.output, pattern(40000));
    // Guards the next check: with a single chunk in the whole run, one chunk per pass would prove
    // nothing. At no more than 4099 bytes a chunk, 40000 bytes need at least ten.
    EXPECT_GT(seen.chunks, 1u);
    EXPECT_EQ(seen.most, 1u) << "the window's events waited for a slow listener's chunks";
}

// E2 82 are the first two bytes of a three-byte character. The capture holds such a start back for
// the next read, so at the end of the output it must hand over what it still carries.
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

// Found by GoogleTest through the argument's type; without it a failing case would be shown as the
// raw bytes of the struct.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.script; }

class CaptureExit : public testing::TestWithParam<ExitCase> {};

TEST_P(CaptureExit, ResultIsTheChildsStatus) {
    Capture c;
    EXPECT_EQ(c.run(child(GetParam().script)), GetParam().result);
    EXPECT_TRUE(c.chunks.empty()) << "no output, no event";
}

// On POSIX a child ended by signal n gives 128 + n, so 15 becomes 143 and 9 becomes 137. 255 is
// the largest status a POSIX exit can pass on, which is why the wider code is tried on Windows
// alone.
INSTANTIATE_TEST_SUITE_P(Codes, CaptureExit,
                         testing::Values(ExitCase{"exit 0", 0}, ExitCase{"exit 1", 1}, ExitCase{"exit 255", 255},
                                         ExitCase{"sleep 50 exit 2", 2},
#ifdef _WIN32
                                         // Windows has no signals; any 32-bit code comes through.
                                         ExitCase{"exit 259000", 259000}
#else
                                         ExitCase{"signal 15", 128 + 15}, ExitCase{"signal 9", 128 + 9}
#endif
                                         ));

// Repeated because it depends on timing: the output and the child's end arrive almost together,
// and the capture may notice the end first. It must still empty the pipe before it returns.
TEST(Capture, OutputWrittenJustBeforeExitIsDelivered) {
    for (int i = 0; i < 20; ++i) {
        Capture c;
        EXPECT_EQ(c.run(child("sleep 5 out last-words exit 3")), 3);
        EXPECT_EQ(c.all(), "last-words");
    }
}

// The grandchild inherits the writing end, so the pipe does not reach its end when the child
// exits. The run has to finish on the child's end instead of waiting for the end of the pipe.
TEST(Capture, GrandchildHoldingThePipeDoesNotHoldTheRun) {
    Capture c;
    EXPECT_EQ(c.run(child("out hello grandchild 20000 exit 4")), 4);
    // The grandchild's last words come long after its parent's end.
    EXPECT_EQ(c.all(), "hello") << "the run waited for the grandchild";
}

TEST(Capture, StartFolder) {
    const auto dir = std::filesystem::temp_directory_path() / "capture start dir";
    std::filesystem::create_directories(dir);
    Capture c;
    c.run(child("pwd"), fromAnsi(dir.string()));
    // The temporary folder may be reached through a link, while a process on POSIX sees its
    // current folder with links resolved; canonical brings both to the same form.
    EXPECT_EQ(c.all(), std::filesystem::canonical(dir).string());

    Capture here;
    here.run(child("pwd"));
    EXPECT_EQ(here.all(), std::filesystem::current_path().string());
}

class CaptureLaunchFailure : public testing::TestWithParam<std::string> {};

TEST_P(CaptureLaunchFailure, RaisesLaunchErrorAndResets) {
    const auto dir = std::filesystem::temp_directory_path() / "capture launch";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "plain.txt") << "not a program";
    // Without the right to execute, POSIX refuses to start the file even though it exists.
    std::filesystem::permissions(dir / "plain.txt", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    std::string cmd = GetParam();
    // Turns "DIR/plain.txt" into the file inside the folder made above, and a bare "DIR" into the
    // folder itself. Parameters are fixed before the test body runs, so they cannot hold the path.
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
    // A failed launch must leave the same empty properties as a finished run, or the owner would
    // see a process that does not exist.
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
    // The command itself is a valid one, so the start folder alone causes the error.
    EXPECT_THROW(c.run(child("exit 0"), u"/no/such/folder"), Error);
}

TEST(Capture, PropertiesDuringAndAfterARun) {
    Capture c;
    const std::u16string cmd = child("out x sleep 20");
    std::u16string seenCommand;
    std::int32_t seenPid = 0;
    // RunProcess returns when the run is over, so the values during a run can be read from inside
    // a handler.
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
        // Caught inside the handler, so that the refusal does not unwind through the outer run,
        // which is still on the stack.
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
    // "b" is written after the refused call, so its arrival shows that the first run kept reading.
    EXPECT_EQ(delivered, "ab");
}

TEST(Capture, NestedRunOnAnotherObjectRunsToItsEnd) {
    Capture outer, inner;
    std::int32_t innerResult = -1;
    outer.object->setReadProcessHandler([&](std::u16string&) {
        // The check for -1 starts the inner run once, even if the outer output came in more than
        // one chunk.
        if (innerResult == -1) innerResult = inner.run(child("out inner exit 6"));
    });
    EXPECT_EQ(outer.run(child("out outer exit 1")), 1);
    EXPECT_EQ(innerResult, 6);
    EXPECT_EQ(inner.all(), "inner");
}

// The handler drops the last outside reference while RunProcess is on the stack. The run must hold
// one of its own until it ends, and release it then: the weak pointer is alive in the handler and
// expired afterwards.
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

// Terminate ends the child at once, with what it started, and the run ends
// normally after the child is reaped.
constexpr std::int32_t kTerminated = 128 + 15;

TEST(Capture, TerminateEndsTheChildAndWhatItStartedAndTheRunGoesOn) {
    // A child that writes nothing gives the handler no call to act in, so that case asks from the
    // pump.
    enum class From { Handler, Pump };
    struct Case {
        const char* what;
        const char* script;
        From from;
    };
    const Case cases[] = {
        {"a hanging child", "out x sleep 300000", From::Handler},
        {"a child that writes nothing", "sleep 300000", From::Pump},
        {"a flooding child", "flood", From::Handler},
        {"a grandchild holding the pipe", "spawn 300000 sleep 300000", From::Handler},
        {"the child ended, its grandchild still writes", "spawn 300000 exit 0", From::Handler},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Capture capture;
        std::int64_t childId = 0;
        std::string firstChunk;
        bool terminated = false;
        bool asked = false;
        const auto terminate = [&] {
            // Handler and pump may come here many times; a repeated request would overwrite
            // childId and terminated with later answers.
            if (asked) return;
            asked = true;
            childId = capture.object->ProcessID();
            terminated = capture.object->Terminate();
        };
        capture.object->setReadProcessHandler([&](std::u16string& data) {
            if (firstChunk.empty()) firstChunk = toAnsi(data);
            if (c.from == From::Handler) terminate();
        });
        // The pump stands in for the window: a click on Stop after a while,
        // and, should the run not end, a Cancel that ends the test.
        const auto start = std::chrono::steady_clock::now();
        bool overdue = false;
        morvel::platform::setPumpHook([&](std::span<const morvel::platform::NativeWaitable>, int timeoutMs) {
            // Short sleeps keep the hook coming back often enough to notice the 200 ms and the 20
            // s below, however long a wait the capture asks for.
            if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 5)));
            const auto since = std::chrono::steady_clock::now() - start;
            if (c.from == From::Pump && since > std::chrono::milliseconds(200)) terminate();
            if (since > std::chrono::seconds(20)) {
                overdue = true;
                capture.object->Cancel();
            }
        });
        const std::int32_t result = capture.run(child(c.script));
        // The hook refers to variables of this round of the loop, so it is taken out before they
        // go.
        morvel::platform::setPumpHook({});
        ASSERT_FALSE(overdue) << "the run did not end after Terminate";
        EXPECT_TRUE(asked);
        EXPECT_TRUE(terminated);
        // A child that had ended by itself keeps its own status.
        if (std::string(c.script).find("exit 0") == std::string::npos) {
            EXPECT_EQ(result, kTerminated);
        }
        EXPECT_FALSE(morvel::testing::processRuns(childId)) << "the child still runs";
        if (std::string(c.script).rfind("spawn", 0) == 0) {
            // The spawn scripts print the grandchild's process number first, which is why the
            // first chunk was kept.
            const std::int64_t grandchild = std::atoll(firstChunk.c_str());
            ASSERT_GT(grandchild, 0) << firstChunk;
            // The grandchild is not a child of this process, so the run does not reap it; its end
            // may show a little later and is waited for up to 3 seconds.
            EXPECT_TRUE(eventually([&] { return !morvel::testing::processRuns(grandchild); }, 3000))
                << "the grandchild still runs";
        }
        EXPECT_EQ(capture.object->ProcessID(), 0);
        // The object serves the next run, and Terminate outside a run does
        // nothing to it.
        EXPECT_FALSE(capture.object->Terminate());
        capture.object->setReadProcessHandler({});
        EXPECT_EQ(capture.run(child("out y exit 7")), 7);
    }
}
