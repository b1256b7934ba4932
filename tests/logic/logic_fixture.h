#pragma once
// The fixture of the logic tests: the window's logic over fake controls, its
// program folder (and so its settings file) in a scratch folder of the
// test's own, the stand-in packer at hand, and the log read back as lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "capture/clsConsoleCapture.h"
#include "fake_controls.h"
#include "platform/codepage.h"
#include "platform/conventions.h"
#include "platform/computer_name.h"
#include "platform/event_pump.h"
#include "platform/program_folder.h"
#include "scratch_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace morvel::testing {

// One line of the log as the user sees it.
struct LogLine {
    std::u16string text;
    std::uint32_t colour;  // 0x00BBGGRR; 0xFFFFFFFF when the line mixes colours
    bool centred;
};

inline bool operator==(const LogLine& a, const LogLine& b) {
    return a.text == b.text && a.colour == b.colour && a.centred == b.centred;
}

inline std::string narrow(const std::u16string& text) { return platform::toAnsi(text); }

inline void PrintTo(const LogLine& line, std::ostream* out) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(line.colour));
    *out << '"' << narrow(line.text) << "\" " << colour << (line.centred ? " centred" : "");
}

// Every line but the empty paragraph after the last break.
inline std::vector<LogLine> logLines(const FakeRichTextBox& log) {
    std::vector<LogLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < log.all.size(); ++i) {
        if (log.all[i] != u'\n') continue;
        std::uint32_t colour = log.colours[i];
        if (i > start) {
            colour = log.colours[start];
            for (std::size_t k = start; k < i; ++k) {
                if (log.colours[k] != colour) colour = 0xFFFFFFFF;
            }
        }
        lines.push_back({log.all.substr(start, i - start), colour, log.alignments[i] == 2});
        start = i + 1;
    }
    return lines;
}

inline std::vector<std::u16string> texts(const std::vector<LogLine>& lines) {
    std::vector<std::u16string> out;
    for (const LogLine& l : lines) out.push_back(l.text);
    return out;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What the stand-in packer leaves: its own packed format.
inline bool isPacked(const std::string& path) { return readFile(path).rfind("MVPK\x01", 0) == 0; }

// Bytes that pack well and differ per seed.
inline std::string sample(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = "morvel packs files "[(i * seed) % 19];
    return bytes;
}

inline std::u16string u16(const std::string& ansi) { return platform::fromAnsi(ansi); }

// The stand-in packer's path as this platform names it (a Windows build
// knows it by its POSIX name).
inline std::string packerPath() {
#ifdef _WIN32
    char full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameA(FAKEUPX_PATH, MAX_PATH, full, nullptr);
    return n > 0 && n < MAX_PATH ? std::string(full, n) : std::string(FAKEUPX_PATH);
#else
    return FAKEUPX_PATH;
#endif
}

// The stand-in packer's knobs live in the environment, which the packer
// inherits.
inline void setKnob(const char* name, const char* value) {
#ifdef _WIN32
    SetEnvironmentVariableA(name, value);
    _putenv_s(name, value ? value : "");
#else
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
#endif
}

inline void clearKnobs() {
    for (const char* k : {"FAKEUPX_SLEEP_MS", "FAKEUPX_WRITE_MB", "FAKEUPX_BINARY", "FAKEUPX_NO_NEWLINES",
                          "FAKEUPX_GRANDCHILD_MS", "FAKEUPX_SIGNAL", "FAKEUPX_EXIT", "FAKEUPX_STDERR",
                          "FAKEUPX_LINE_DELAY_MS", "FAKEUPX_WRITE_PAUSE_MS", "FAKEUPX_BUSY_MS",
                          "FAKEUPX_SPAN_LOG", "FAKEUPX_SLEEP_NAMED", "FAKEUPX_TERM_WAITS", "FAKEUPX_AWAIT_STARTS"})
        setKnob(k, nullptr);
}

// What separates the folders of PATH.
#ifdef _WIN32
inline constexpr char kPathListSeparator = ';';
#else
inline constexpr char kPathListSeparator = ':';
#endif

class LogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setProgramFolderForTesting(u16(folder.root()));
        platform::setComputerNameForTesting("ALPHA");
        clearKnobs();
        // The Load event looks for the packer on PATH: the test's own, an
        // empty folder unless the test names others, so that no test
        // depends on what the machine has installed.
        if (const char* path = std::getenv("PATH")) savedPath_ = path;
        folder.folder("empty-path");
        setSearchPath({folder / "empty-path"});
        window = std::make_unique<FakeWindow>();
    }
    void TearDown() override {
        // A failed test shows the whole log: it usually says what went wrong.
        if (HasFailure() && window) {
            for (const LogLine& line : logLines(window->rtbLog))
                std::cerr << "  log: " << ::testing::PrintToString(line) << "\n";
        }
        window.reset();
        platform::setPumpHook({});
        platform::setProgramFolderForTesting(std::nullopt);
        platform::setComputerNameForTesting(std::nullopt);
        clearKnobs();
        setKnob("PATH", savedPath_ ? savedPath_->c_str() : nullptr);
    }

    // PATH for the packer search: these folders, in order.
    void setSearchPath(const std::vector<std::string>& folders) {
        std::string path;
        for (const std::string& f : folders) path += (path.empty() ? "" : std::string(1, kPathListSeparator)) + f;
        setKnob("PATH", path.c_str());
    }

    // A fresh window as created, before its Load event.
    FakeWindow& fresh() {
        window = std::make_unique<FakeWindow>();
        return *window;
    }
    // A fresh window as the program starts it: created, then its Load event.
    FakeWindow& start() {
        window = std::make_unique<FakeWindow>();
        window->frm.Form_Load();
        return *window;
    }
    // The window's Unload event, which ends the program.
    void close() {
        const int before = window->programEnd.ends;
        window->frm.Form_Unload();
        EXPECT_EQ(window->programEnd.ends, before + 1) << "the close did not end the program";
    }

    FakeWindow& w() { return *window; }
    frmUPXGUI& frm() { return window->frm; }

    void usePacker() { window->txtUPXSource.value = u16(packerPath()); }
    void addRows(const std::vector<std::string>& paths) {
        std::vector<std::u16string> rows;
        for (const std::string& p : paths) rows.push_back(u16(p));
        window->lstFiles.addItems(rows);
    }
    void setOptions(std::int16_t level, std::int16_t silence, std::int16_t backups) {
        window->cboCompression.setListIndex(level);
        window->cboSilence.setListIndex(silence);
        window->chkBackups.setValue(backups);
    }
    void compress() { window->frm.cmdCompress_Click(); }
    std::vector<LogLine> log() const { return logLines(window->rtbLog); }

    // Runs action once, from inside the event pump of a run, when afterMs
    // have passed: the way a click or a drop reaches the window during a run.
    void duringTheRun(int afterMs, std::function<void()> action) {
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs);
        platform::setPumpHook([due, action = std::move(action), done = false](
                                  std::span<const platform::NativeWaitable> waitFor, int timeoutMs) mutable {
            // The action is a window event: it ends the wait when it is due.
            if (!done && timeoutMs != 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      due - std::chrono::steady_clock::now()).count() + 1;
                const int bound = static_cast<int>(std::max<std::int64_t>(0, left));
                timeoutMs = timeoutMs < 0 ? bound : std::min(timeoutMs, bound);
            }
            if (timeoutMs != 0) platform::waitForAny(waitFor, timeoutMs);
            if (!done && std::chrono::steady_clock::now() >= due) {
                done = true;
                action();
            }
        });
    }

    // Runs each action once, from inside the run's event pump, when its
    // time (ms after this call) has come, in order. Should the run still go
    // on deadlineMs after this call, the test fails and the run's packer is
    // ended, so that no test waits for a packer that never ends.
    // An action with a ready test waits past its time until the test
    // holds (looked at every 10 ms), as a user waits to see something.
    struct Timed {
        int afterMs;
        std::function<void()> action;
        std::function<bool()> ready = {};
    };
    void stepsDuringTheRun(std::vector<Timed> steps, int deadlineMs = 30000) {
        const auto start = std::chrono::steady_clock::now();
        platform::setPumpHook([this, start, steps = std::move(steps), next = std::size_t{0}, deadlineMs,
                               overdue = false](std::span<const platform::NativeWaitable> waitFor,
                                                int timeoutMs) mutable {
            // The next step and the deadline are window events: each ends
            // the wait when it is due, also a wait without a time limit.
            if (timeoutMs != 0) {
                const int dueMs =
                    overdue ? -1 : next < steps.size() ? std::min(steps[next].afterMs, deadlineMs) : deadlineMs;
                if (dueMs >= 0) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          start + std::chrono::milliseconds(dueMs) - std::chrono::steady_clock::now())
                                          .count() + 1;
                    int bound = static_cast<int>(std::max<std::int64_t>(0, left));
                    if (bound == 0 && next < steps.size() && steps[next].ready) bound = 10;
                    timeoutMs = timeoutMs < 0 ? bound : std::min(timeoutMs, bound);
                }
                if (timeoutMs != 0) platform::waitForAny(waitFor, timeoutMs);
            }
            const auto now = std::chrono::steady_clock::now();
            if (next < steps.size() && now >= start + std::chrono::milliseconds(steps[next].afterMs) &&
                (!steps[next].ready || steps[next].ready())) {
                steps[next++].action();
            }
            if (!overdue && now >= start + std::chrono::milliseconds(deadlineMs)) {
                overdue = true;
                ADD_FAILURE() << "the run was still going on after " << deadlineMs << " ms";
                if (auto console = window->frm.console()) {
                    console->Terminate();
                    console->Cancel();
                }
            }
        });
    }

    ScratchFolder folder;
    std::unique_ptr<FakeWindow> window;

private:
    std::optional<std::string> savedPath_;
};

}  // namespace morvel::testing
