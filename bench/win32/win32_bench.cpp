// The Win32 window's costs, measured where it runs (Windows, or Wine):
// a batch through the window against the stand-in packer started directly
// on the same files (wall overhead and the program's own CPU per file, the
// window shown and hidden, a stand-in computing ~30 ms per file), and a
// drop of a tree of 20,000 files against a plain recursive FindFirstFile
// walk of the same tree; and the marks of the rows a stopped run did not
// reach on a shown list, at once on 100,000 rows and one by one on 20,000,
// with the paint that follows (MORVEL_BENCH_MARKS_ONLY runs this alone).
// Under Wine:
//   xvfb-run -a env WINEPREFIX=... WINEDEBUG=-all wine64 build-win64/bench/win32/win32_bench.exe
// Own CPU comes from GetProcessTimes of this process; the packer's from the
// direct runs. Wine's server works for the program as well, unseen here.
#include <ole2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/win32/dialog_pump.h"
#include "app/win32/main_window.h"
#include "files/modAllFilesInFolders.h"
#include "platform/codepage.h"
#include "../bench_files.h"

namespace fs = std::filesystem;

namespace {

using morvel::bench::makeFiles;
using morvel::bench::median;

double now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

double cpuOf(HANDLE process) {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return 0;
    auto s = [](FILETIME t) { return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7; };
    return s(kernel) + s(user);
}

struct Figures {
    double wall = 0, own = 0, packer = 0;
};

Figures direct(const std::vector<fs::path>& files) {
    Figures f;
    const double own0 = cpuOf(GetCurrentProcess()), t0 = now();
    for (const auto& file : files) {
        std::string cmd = std::string(FAKEUPX_PATH) + " -1 \"" + file.string() + "\"";
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
        si.hStdOutput = si.hStdError = nul;
        PROCESS_INFORMATION pi{};
        if (CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
            WaitForSingleObject(pi.hProcess, INFINITE);
            f.packer += cpuOf(pi.hProcess);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        CloseHandle(nul);
    }
    f.wall = now() - t0;
    f.own = cpuOf(GetCurrentProcess()) - own0;
    return f;
}

void pumpFor(double seconds) {
    const double end = now() + seconds;
    while (now() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        morvel::win32::dispatchPending(nullptr);
    }
}

Figures throughWindow(const std::vector<fs::path>& files, bool shown) {
    morvel::win32::DialogOverrides o;
    o.messageBox = [](const std::u16string&, const std::u16string&, std::uint32_t) {};
    morvel::win32::MainWindow w(o);
    morvel::win32::installDialogPump(w.window());
    const auto& c = w.controls();
    c.txtUPXSource.setText(morvel::platform::fromAnsi(FAKEUPX_PATH));
    c.cboCompression.setListIndex(0);
    c.cboSilence.setListIndex(0);
    std::vector<std::u16string> rows;
    for (const auto& f : files) rows.push_back(morvel::platform::fromAnsi(f.string()));
    c.lstFiles.addItems(rows);
    if (shown) {
        ShowWindow(w.window(), SW_SHOW);
        UpdateWindow(w.window());
    }
    pumpFor(shown ? 3.0 : 0.2);  // Wine waits for a window manager that never comes
    Figures f;
    const double own0 = cpuOf(GetCurrentProcess()), t0 = now();
    // The button, as the user presses it.
    SendMessageW(w.window(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w.widgets().cmdCompress), BN_CLICKED),
                 reinterpret_cast<LPARAM>(w.widgets().cmdCompress));
    morvel::win32::dispatchPending(w.window());
    f.wall = now() - t0;
    f.own = cpuOf(GetCurrentProcess()) - own0;
    morvel::win32::installDialogPump(nullptr);
    return f;
}

void batch(int files, int rounds, const fs::path& dir) {
    SetEnvironmentVariableA("FAKEUPX_BUSY_MS", "30");
    std::vector<double> shownPct, hiddenPct, shownOwn, hiddenOwn, packer, directOwn;
    for (int r = 0; r < rounds; ++r) {
        const Figures d1 = direct(makeFiles(dir, files));
        const Figures s = throughWindow(makeFiles(dir, files), true);
        const Figures d2 = direct(makeFiles(dir, files));
        const Figures h = throughWindow(makeFiles(dir, files), false);
        shownPct.push_back(100.0 * (s.wall - d1.wall) / d1.wall);
        hiddenPct.push_back(100.0 * (h.wall - d2.wall) / d2.wall);
        shownOwn.push_back(1000.0 * s.own / files);
        hiddenOwn.push_back(1000.0 * h.own / files);
        packer.push_back(1000.0 * (d1.packer + d2.packer) / (2 * files));
        directOwn.push_back(1000.0 * (d1.own + d2.own) / (2 * files));
    }
    const double p = median(packer);
    std::printf("batch, stand-in computing ~30 ms per file, %d files, %d rounds (medians):\n", files, rounds);
    std::printf("  stand-in run directly: packer CPU %.2f ms/file, the loop's own CPU %.3f ms/file\n", p,
                median(directOwn));
    std::printf("  window shown:  wall overhead %+6.2f %%, own CPU %.3f ms/file = %.2f %% of the packer's\n",
                median(shownPct), median(shownOwn), 100.0 * median(shownOwn) / p);
    std::printf("  window hidden: wall overhead %+6.2f %%, own CPU %.3f ms/file = %.2f %% of the packer's\n",
                median(hiddenPct), median(hiddenOwn), 100.0 * median(hiddenOwn) / p);
}

std::size_t plainWalk(const std::wstring& folder) {
    std::size_t files = 0;
    std::vector<std::wstring> below;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (name != L"." && name != L"..") below.push_back(folder + L"\\" + name);
        } else {
            ++files;
        }
    } while (FindNextFileW(h, &found));
    FindClose(h);
    for (const auto& sub : below) files += plainWalk(sub);
    return files;
}

void drop(const fs::path& root) {
    fs::remove_all(root);
    for (int d = 0; d < 200; ++d) {
        const fs::path folder = root / ("group" + std::to_string(d / 20)) / ("folder" + std::to_string(d));
        fs::create_directories(folder);
        for (int f = 0; f < 100; ++f) std::ofstream(folder / ("file" + std::to_string(f) + ".exe"));
    }
    std::vector<double> dropTimes, walkTimes, ownWalk, rowsIn;
    int rows = 0;
    for (int r = 0; r < 3; ++r) {
        {
            morvel::win32::MainWindow w;
            w.controls().chkSubfolders.setValue(1);
            const double t0 = now();
            w.logic().lstFiles_OLEDragDrop({morvel::platform::fromAnsi(root.string())});
            morvel::win32::dispatchPending(w.window());
            dropTimes.push_back(now() - t0);
            rows = w.controls().lstFiles.listCount();
        }
        {
            morvel::win32::MainWindow w;
            double t0 = now();
            const auto entries = morvel::modAllFilesInFolders::AllFilesInFolder(morvel::platform::fromAnsi(root.string()), true);
            ownWalk.push_back(now() - t0);
            t0 = now();
            w.controls().lstFiles.addItems(entries);
            rowsIn.push_back(now() - t0);
        }
        const double t0 = now();
        const std::size_t n = plainWalk(root.wstring());
        walkTimes.push_back(now() - t0);
        if (static_cast<int>(n) != rows) std::printf("(the plain walk found %zu files)\n", n);
    }
    std::printf("drop of %d files: %.3f s; plain FindFirstFileW walk: %.3f s; ratio %.2f\n", rows, median(dropTimes),
                median(walkTimes), median(dropTimes) / median(walkTimes));
    std::printf("  phases: the program's walk %.3f s, rows into the list %.3f s\n", median(ownWalk), median(rowsIn));
    fs::remove_all(root);
}

// Paints what waits, as the window does between its events.
void paintNow(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    morvel::win32::dispatchPending(window);
}

// The rows of a shown list of `rows` rows, all but the first, marked as a
// stopped run marks them: at once, or (oneByOne) row by row.
double markNotReached(int rows, bool oneByOne) {
    morvel::win32::MainWindow w;
    ShowWindow(w.window(), SW_SHOWNORMAL);
    pumpFor(3.0);  // Wine waits for a window manager that never comes
    morvel::controls::ListBox& list = w.controls().lstFiles;
    list.addItems(std::vector<std::u16string>(static_cast<std::size_t>(rows), u"C:\\Some folder\\file.exe"));
    list.setRowResult(0, morvel::controls::RowMark::Done, u"Done");
    paintNow(w.window());
    const std::u16string tip = u"Not processed: the run was stopped";
    const double t0 = now();
    if (oneByOne) {
        for (int row = 1; row < rows; ++row) list.setRowResult(row, morvel::controls::RowMark::Skipped, tip);
    } else {
        list.setRowResults(1, rows - 1, morvel::controls::RowMark::Skipped, tip);
    }
    paintNow(w.window());
    return now() - t0;
}

void notReached() {
    std::vector<double> atOnce;
    for (int r = 0; r < 3; ++r) atOnce.push_back(markNotReached(100000, false));
    std::printf("marking the rows a stopped run did not reach, shown: 100,000 rows at once %.1f ms (median of 3)\n",
                1000 * median(atOnce));
    // Row by row costs seconds under Wine: one round, on fewer rows.
    std::printf("  20,000 rows one by one, as before: %.1f ms\n", 1000 * markNotReached(20000, true));
    std::fflush(stdout);
}

}  // namespace

int main() {
    OleInitialize(nullptr);
    notReached();
    if (GetEnvironmentVariableA("MORVEL_BENCH_MARKS_ONLY", nullptr, 0)) {
        OleUninitialize();
        return 0;
    }
    const fs::path dir = fs::temp_directory_path() / "morvel-win32-bench";
    if (!GetEnvironmentVariableA("MORVEL_BENCH_DROP_ONLY", nullptr, 0)) batch(40, 3, dir / "batch");
    drop(dir / "drop");
    fs::remove_all(dir);
    OleUninitialize();
}
