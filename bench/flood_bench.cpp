// How fast the console capture takes a flood: the stand-in packer writing
// MORVEL_BENCH_MB (100) MB of 64-byte lines through the capture, with a
// listener that only counts, MORVEL_BENCH_ROUNDS (3) times. Prints each
// round's wall time, MB/s, the program's own CPU, the chunks delivered,
// the loop's passes of the window's events and its waits for output, then
// the medians. Built for Linux (build/bench/flood_bench) and for Windows
// (build-win64/bench/win32/flood_bench.exe, run under Wine with the build's
// prefix). For the loaded case, pin it and two spinning shells to
// two cores:
//   (taskset -c 0,1 bash -c 'while :; do :; done' &); (... &)
//   taskset -c 0,1 build/bench/flood_bench
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "bench_files.h"
#include "capture/clsConsoleCapture.h"
#include "platform/codepage.h"
#include "platform/event_pump.h"

namespace {

// The program's own processor time, every thread.
double cpuSeconds() {
#ifdef _WIN32
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto s = [](FILETIME t) { return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7; };
    return s(kernel) + s(user);
#else
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
#endif
}

void setKnob(const char* name, const std::string& value) {
#ifdef _WIN32
    SetEnvironmentVariableA(name, value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

int number(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

}  // namespace

int main() {
    const int mb = number("MORVEL_BENCH_MB", 100);
    const int rounds = number("MORVEL_BENCH_ROUNDS", 3);
    setKnob("FAKEUPX_WRITE_MB", std::to_string(mb));

    auto capture = morvel::clsConsoleCapture::create();
    std::size_t characters = 0, chunks = 0;
    capture->setReadProcessHandler([&](std::u16string& data) {
        characters += data.size();
        ++chunks;
    });

    // The default pump, counting its passes and waits and the time they
    // take.
    std::size_t pumps = 0, waits = 0;
    double pumped = 0, waited = 0;
    auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    };
    morvel::platform::setPumpHook([&](std::span<const morvel::platform::NativeWaitable> waitFor, int timeoutMs) {
        if (timeoutMs != 0) {
            const auto start = std::chrono::steady_clock::now();
            morvel::platform::waitForAny(waitFor, timeoutMs);
            waited += since(start);
            ++waits;
        }
        const auto start = std::chrono::steady_clock::now();
        morvel::platform::dispatchSystemEvents();
        pumped += since(start);
        ++pumps;
    });

    const auto dir = std::filesystem::temp_directory_path() / "morvel-flood-bench";
    std::vector<double> walls, rates, cpus;
    std::printf("flood of %d MB from the stand-in packer, %d rounds\n", mb, rounds);
    for (int round = 0; round < rounds; ++round) {
        // A fresh file each round: the stand-in packs it, and refuses a
        // packed one.
        const auto file = morvel::bench::makeFiles(dir, 1).front();
        characters = chunks = pumps = waits = 0;
        pumped = waited = 0;
        const double cpu0 = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t code =
            capture->RunProcess(morvel::platform::fromAnsi(std::string(FAKEUPX_PATH) + " -1 \"" + file.string() + "\""), u"");
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = cpuSeconds() - cpu0;
        const double got = static_cast<double>(characters) / 1e6;
        walls.push_back(wall);
        rates.push_back(got / wall);
        cpus.push_back(cpu);
        std::printf("  round %d: %.2f s, %.1f MB/s, %.2f s CPU of our own (%.0f %% of the wall), %zu chunks of %.0f "
                    "bytes on average, %zu event passes taking %.2f s, %zu waits taking %.2f s, exit code %d\n",
                    round + 1, wall, got / wall, cpu, 100 * cpu / wall, chunks,
                    chunks ? static_cast<double>(characters) / static_cast<double>(chunks) : 0.0, pumps, pumped,
                    waits, waited, code);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    using morvel::bench::median;
    std::printf("median: %.2f s, %.1f MB/s, %.2f s CPU of our own\n", median(walls), median(rates), median(cpus));
}
