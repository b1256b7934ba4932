// The close of the real window while the packer runs: the window's message
// reaches the logic through the run's event pump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

std::string sample(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * seed + i / 7) & 0xFF);
    return bytes;
}

// The stand-in's path as Windows names it (the build knows it by its POSIX
// name).
std::string packerPath() {
    char full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameA(FAKEUPX_PATH, MAX_PATH, full, nullptr);
    return n > 0 && n < MAX_PATH ? std::string(full, n) : std::string(FAKEUPX_PATH);
}

class CloseDuringRunTest : public WindowTest {};

TEST_F(CloseDuringRunTest, CloseDuringARunSavesAndEnds) {
    // The packer takes its time, so the close waiting in the queue is served
    // by the run's event pump while the packer runs.
    SetEnvironmentVariableA("FAKEUPX_SLEEP_MS", "100");
    win32::MainWindow& w = loadedWindow();
    const frmUPXGUI::Controls& c = w.controls();
    folder.file("app.exe", sample(4000, 5));
    c.txtUPXSource.setText(platform::fromAnsi(packerPath()));
    c.lstFiles.addItems({platform::fromAnsi(folder / "app.exe")});
    bool duringRun = false;
    bool savedBeforeEnd = false;
    doubles.onEnd = [&] {
        duringRun = w.logic().console() != nullptr;
        savedBeforeEnd = GetFileAttributesA((folder / "Settings.ini").c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    PostMessageW(w.window(), WM_CLOSE, 0, 0);
    SendMessageW(w.widgets().cmdCompress, BM_CLICK, 0, 0);
    SetEnvironmentVariableA("FAKEUPX_SLEEP_MS", nullptr);
    EXPECT_EQ(doubles.programEnds, 1);
    EXPECT_TRUE(duringRun);
    EXPECT_TRUE(savedBeforeEnd);
}

}  // namespace
}  // namespace morvel::testing
