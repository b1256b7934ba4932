// Figures of the console capture: the program's own CPU while a child
// sleeps, and the throughput of capturing a large output.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "capture/clsConsoleCapture.h"
#include "platform/codepage.h"

using morvel::clsConsoleCapture;
using morvel::platform::fromAnsi;

namespace {

// Adds user and system time of this process alone; RUSAGE_SELF leaves out children, so what sleep
// or cat burns stays out of the figures.
double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The steady clock has an arbitrary zero, so only the difference of two calls means anything.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main() {
    auto capture = clsConsoleCapture::create();
    std::size_t bytes = 0;
    // Counts UTF-16 units, not raw bytes, and is not reset between the two runs.
    capture->setReadProcessHandler([&](std::u16string& data) { bytes += data.size(); });

    // 1. A child that sleeps 3 s writing nothing.
    double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    capture->RunProcess(u"/bin/sleep 3", u"");
    double cpu = cpuSeconds() - cpu0, wall = wallSeconds() - wall0;
    std::printf("idle child: %.2f s wall, %.3f s CPU of our own = %.2f %% (goal < 1 %%)\n", wall, cpu,
                100.0 * cpu / wall);

    // 2. 100 MB of output, against cat of the same bytes into /dev/null.
    const auto file = std::filesystem::temp_directory_path() / "morvel-capture-bench.bin";
    {
        std::ofstream out(file, std::ios::binary);
        std::string line(99, 'x');
        line += '\n';
        // 1,048,576 lines of 100 bytes make 104,857,600 bytes, so mb below is 104.86 and prints as
        // 105.
        for (int i = 0; i < 1024 * 1024; ++i) out << line;
    }
    const double mb = std::filesystem::file_size(file) / 1e6;
    wall0 = wallSeconds();
    cpu0 = cpuSeconds();
    capture->RunProcess(fromAnsi("/bin/cat " + file.string()), u"");
    wall = wallSeconds() - wall0;
    cpu = cpuSeconds() - cpu0;
    wall0 = wallSeconds();
    // The shell that system starts is part of this time too.
    std::system(("cat " + file.string() + " > /dev/null").c_str());
    const double catWall = wallSeconds() - wall0;
    std::printf("capture of %.0f MB: %.3f s (%.0f MB/s, %.3f s CPU of our own, %zu characters)\n", mb, wall, mb / wall,
                cpu, bytes);
    // A ratio of wall times: 0.5 s captured against 0.1 s for cat gives 5.0.
    std::printf("cat into /dev/null: %.3f s (%.0f MB/s); capture/cat = %.1f\n", catWall, mb / catWall, wall / catWall);
    std::filesystem::remove(file);
}
