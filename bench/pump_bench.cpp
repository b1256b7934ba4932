// The Qt event pump while a child runs: how soon a wait ends once the pipe
// has data, and how much CPU the program uses while it only waits.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/qt/qt_event_pump.h"

using Clock = std::chrono::steady_clock;

namespace {

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    morvel::qt::QtEventPump pump;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 1;
    const std::array<morvel::platform::NativeWaitable, 1> waitOn{fds[0]};

    // 1. Wake-up latency: a thread writes one byte at a known moment while
    //    the pump waits, with the capture's 10 ms limit and with 1000 ms,
    //    where only the descriptor can end the wait early.
    for (int limit : {10, 1000}) {
        constexpr int kWakes = 200;
        std::vector<double> latencies;
        for (int i = 0; i < kWakes; ++i) {
            std::atomic<long long> written{0};
            std::thread writer([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(3000 + (i % 7) * 700));
                written = Clock::now().time_since_epoch().count();
                if (::write(fds[1], "x", 1) != 1) std::abort();
            });
            char c;
            for (;;) {
                pump.pump(waitOn, limit);
                if (written != 0 && ::read(fds[0], &c, 1) == 1) break;
            }
            const long long back = Clock::now().time_since_epoch().count();
            writer.join();
            latencies.push_back((back - written) / 1e3);
        }
        std::sort(latencies.begin(), latencies.end());
        std::printf("wake-up after a write, limit %4d ms: median %.0f us, 95%% %.0f us, worst %.0f us (%d wakes)\n",
                    limit, latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100], latencies.back(),
                    kWakes);
    }

    // 2. Idle: 2 s of 10 ms waits on a quiet pipe, as while a packer thinks.
    const double cpu0 = cpuSeconds();
    const auto t0 = Clock::now();
    int calls = 0;
    while (Clock::now() - t0 < std::chrono::seconds(2)) {
        pump.pump(waitOn, 10);
        ++calls;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    std::printf("idle 2 s with 10 ms waits: %d calls, %.1f ms CPU (%.2f %% of the wall time)\n", calls, cpu * 1e3,
                100 * cpu / wall);
    return 0;
}
