// A whole run through the real Compress button with the stand-in packer:
// files packed, backups identical, the log's lines in order.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "log_reading.h"
#include "platform/codepage.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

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

class BatchRunTest : public WindowTest {};

TEST_F(BatchRunTest, CompressesEveryRowWithBackupsAndLogsInOrder) {
    win32::MainWindow& w = makeWindow();
    const frmUPXGUI::Controls& c = w.controls();
    const std::string a = folder / "first file.bin";
    const std::string missing = folder / "gone.bin";
    const std::string b = folder / "second.bin";
    const std::string aBytes = sample(20000, 7);
    const std::string bBytes = sample(50000, 3);
    folder.file("first file.bin", aBytes);
    folder.file("second.bin", bBytes);

    const std::string packer = packerPath();
    c.txtUPXSource.setText(platform::fromAnsi(packer));
    c.chkBackups.setValue(1);
    c.cboCompression.setListIndex(8);
    c.cboSilence.setListIndex(0);
    c.lstFiles.addItems({platform::fromAnsi(a), platform::fromAnsi(missing), platform::fromAnsi(b)});
    SendMessageW(w.widgets().cmdCompress, BM_CLICK, 0, 0);

    EXPECT_TRUE(doubles.messages.empty());
    EXPECT_EQ(readFile(a + ".bak"), aBytes);
    EXPECT_EQ(readFile(b + ".bak"), bBytes);
    EXPECT_EQ(readFile(a).rfind("MVPK\x01", 0), 0u);
    EXPECT_EQ(readFile(b).rfind("MVPK\x01", 0), 0u);
    EXPECT_EQ(c.lstFiles.listIndex(), 2);  // the last row stays selected
    EXPECT_EQ(w.logic().console(), nullptr);

    const std::vector<LogLine> lines = logLines(w.widgets().rtbLog, c.rtbLog.text());
    struct Expected {
        std::string text;
        std::uint32_t colour;
    };
    const std::string command = packer + " -9 ";
    const std::vector<Expected> marks = {
        {"Starting " + command + "\"" + a + "\"", clrWhite}, {"Finished " + a, clrGreen},
        {"File not found: " + missing, clrRed},              {"Starting " + command + "\"" + b + "\"", clrWhite},
        {"Finished " + b, clrGreen},                         {"Finished all files", clrRed},
    };
    std::size_t at = 0;
    for (const Expected& mark : marks) {
        SCOPED_TRACE(mark.text);
        while (at < lines.size() && lines[at].text != platform::fromAnsi(mark.text)) ++at;
        ASSERT_LT(at, lines.size()) << "missing or out of order";
        EXPECT_EQ(lines[at].colour, mark.colour);
        EXPECT_TRUE(lines[at].centred);
    }
    EXPECT_EQ(at, lines.size() - 1) << "the closing line is the last";
    // The packer's own report stands between the start and the finish.
    std::size_t start = 0;
    while (lines[start].text.rfind(u"Starting ", 0) != 0) ++start;
    std::size_t finish = start;
    while (lines[finish].text.rfind(u"Finished ", 0) != 0) ++finish;
    EXPECT_GT(finish - start, 2u);
}

TEST_F(BatchRunTest, CloseDuringARunSavesAndEnds) {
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
