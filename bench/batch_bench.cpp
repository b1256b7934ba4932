// A batch of 200 files of about 100 KB through the window (offscreen),
// against the stand-in packer run directly on the same files 200 times: the
// program's own work per file, and its wake-up when a packer ends, must be
// small beside the packer's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/qt/main_window.h"
#include "app/qt/qt_event_pump.h"
#include "platform/codepage.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 200;

std::vector<fs::path> makeFiles(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<fs::path> files;
    for (int f = 0; f < kFiles; ++f) {
        std::string bytes;
        for (int i = 0; i < 100 * 1024; ++i) bytes += static_cast<char>("packer bench text "[(i * (f + 3)) % 18]);
        files.push_back(dir / ("file" + std::to_string(f) + ".bin"));
        std::ofstream(files.back(), std::ios::binary) << bytes;
    }
    return files;
}

double direct(const std::vector<fs::path>& files) {
    QElapsedTimer t;
    t.start();
    for (const auto& f : files) {
        std::string file = f.string();
        char* argv[] = {const_cast<char*>(FAKEUPX_PATH), const_cast<char*>("-1"), file.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        posix_spawn(&pid, FAKEUPX_PATH, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int st;
        waitpid(pid, &st, 0);
    }
    return t.nsecsElapsed() / 1e9;
}

double throughWindow(const std::vector<fs::path>& files, std::int16_t silence, bool shown) {
    morvel::qt::DialogOverrides o;
    o.messageBox = [](const std::u16string&, const std::u16string&, std::uint32_t) {};
    morvel::qt::MainWindow w(o);
    const auto& c = w.controls();
    c.txtUPXSource.setText(morvel::platform::fromAnsi(FAKEUPX_PATH));
    c.cboCompression.setListIndex(0);
    c.cboSilence.setListIndex(silence);
    std::vector<std::u16string> rows;
    for (const auto& f : files) rows.push_back(morvel::platform::fromAnsi(f.string()));
    c.lstFiles.addItems(rows);
    if (shown) w.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    w.logic().cmdCompress_Click();
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    morvel::qt::QtEventPump pump;
    pump.install();
    const fs::path dir = fs::temp_directory_path() / "morvel-batch-bench";
    // Alternate and keep the best of three, so a busy moment does not decide.
    double bestDirect = 1e9, bestWindow = 1e9, bestSilent = 1e9, bestHidden = 1e9;
    for (int round = 0; round < 3; ++round) {
        bestDirect = std::min(bestDirect, direct(makeFiles(dir)));
        bestWindow = std::min(bestWindow, throughWindow(makeFiles(dir), 0, true));
        bestSilent = std::min(bestSilent, throughWindow(makeFiles(dir), 3, true));
        bestHidden = std::min(bestHidden, throughWindow(makeFiles(dir), 0, false));
    }
    std::printf("200 files of 100 KB: stand-in run directly %.3f s, through the window %.3f s; ratio %.3f (goal <= 1.05)\n",
                bestDirect, bestWindow, bestWindow / bestDirect);
    std::printf("  with all packer output silenced: %.3f s (ratio %.3f); window hidden: %.3f s (ratio %.3f)\n",
                bestSilent, bestSilent / bestDirect, bestHidden, bestHidden / bestDirect);
    fs::remove_all(dir);
}
