// Time from starting the program to its window on the screen, measured from
// outside: the bench starts itself as a child that builds the window the
// way the program does (Qt, pump, window, Load, show) and reports when the
// window is first exposed.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/qt/main_window.h"
#include "app/qt/qt_event_pump.h"

extern char** environ;

namespace {

// Reports the phases of one start on stdout and ends at the first expose.
class ExposeWatch final : public QObject {
public:
    explicit ExposeWatch(const QElapsedTimer& clock) : clock_(clock) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            std::printf("shown %.3f\n", clock_.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

int startOnce(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    const double appMs = clock.nsecsElapsed() / 1e6;
    morvel::qt::QtEventPump pump;
    pump.install();
    morvel::qt::MainWindow window;
    const double builtMs = clock.nsecsElapsed() / 1e6;
    window.load();
    const double loadedMs = clock.nsecsElapsed() / 1e6;
    std::printf("phases %.3f %.3f %.3f\n", appMs, builtMs - appMs, loadedMs - builtMs);
    ExposeWatch watch(clock);
    window.show();
    // The platform window exists once the window is shown; its first expose
    // is the moment the window is on the screen.
    window.windowHandle()->installEventFilter(&watch);
    return QApplication::exec();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--once") == 0) return startOnce(argc, argv);

    constexpr int kRuns = 7;
    std::vector<double> total, app, build, load, inMain;
    for (int run = 0; run < kRuns; ++run) {
        int out[2];
        if (::pipe(out) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char once[] = "--once";
        char* childArgv[] = {argv[0], once, nullptr};
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, childArgv, environ) != 0) return 1;
        ::close(out[1]);
        std::string text;
        char buffer[256];
        for (ssize_t n; text.find("shown") == std::string::npos && (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        double a = 0, b = 0, l = 0, s = 0;
        if (std::sscanf(text.c_str(), "phases %lf %lf %lf\nshown %lf", &a, &b, &l, &s) != 4) {
            std::fprintf(stderr, "unexpected child output: %s\n", text.c_str());
            return 1;
        }
        total.push_back(ms);
        app.push_back(a);
        build.push_back(b);
        load.push_back(l);
        inMain.push_back(s);
    }
    std::printf("window start, median of %d runs (platform %s):\n", kRuns,
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default");
    std::printf("  start to window shown: %8.2f ms (fastest %.2f, slowest %.2f)\n", median(total),
                *std::min_element(total.begin(), total.end()), *std::max_element(total.begin(), total.end()));
    std::printf("  of which in main():    %8.2f ms\n", median(inMain));
    std::printf("    QApplication:        %8.2f ms\n", median(app));
    std::printf("    building the window: %8.2f ms\n", median(build));
    std::printf("    Load (settings, log):%8.2f ms\n", median(load));
    return 0;
}
