// How fast the window answers a click while the packer runs: once while the
// packer hangs (sleeps) and once while it floods the log with output. A
// helper thread posts a click request to the window every few milliseconds
// and the window clicks "Make backups" when it gets to it; the time from the
// post to the box changing state is the response time. Goal: under 20 ms.
//
//   response_bench [flood MB, default 100]
// MORVEL_BENCH_PACKERS=N runs N packers at once, each on a file of its own,
// both times (default 1).
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/batch_run.h"
#include "app/qt/main_window.h"
#include "app/qt/qt_event_pump.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Carries the moment it was posted.
class ClickRequest final : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 17);
    explicit ClickRequest(Clock::time_point posted) : QEvent(kType), posted(posted) {}
    Clock::time_point posted;
};

// Lives in the window's thread; clicks the box for every request.
class Clicker final : public QObject {
public:
    explicit Clicker(QCheckBox* box) : box_(box) {
        connect(box_, &QCheckBox::toggled, this, [this] {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - posted_).count();
            std::lock_guard lock(mutex_);
            responses_.push_back(ms);
        });
    }
    std::vector<double> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(responses_, {});
    }
    std::atomic<int> served{0};

protected:
    void customEvent(QEvent* event) override {
        if (event->type() != ClickRequest::kType) return;
        posted_ = static_cast<ClickRequest*>(event)->posted;
        // The press and release a mouse would give the box, on its square.
        const QPointF at(6, box_->height() / 2);
        const QPointF global = box_->mapToGlobal(at);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, global, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box_, &click);
        }
        ++served;
    }

private:
    QCheckBox* box_;
    Clock::time_point posted_;
    std::mutex mutex_;
    std::vector<double> responses_;
};

struct Figures {
    std::size_t count = 0;
    double median = 0, p99 = 0, max = 0;
};

Figures summarise(std::vector<double> v) {
    Figures f;
    if (v.empty()) return f;
    std::sort(v.begin(), v.end());
    f.count = v.size();
    f.median = v[v.size() / 2];
    f.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    f.max = v.back();
    return f;
}

long rssMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
    }
    return -1;
}

// One run of the packer on file with the given knob, probed all the while.
Figures probeRun(morvel::qt::MainWindow& w, Clicker& clicker, const std::vector<fs::path>& files, const char* knob,
                 const std::string& value, double& seconds) {
    qputenv(knob, QByteArray::fromStdString(value));
    w.controls().lstFiles.clear();
    std::vector<std::u16string> rows;
    for (const fs::path& file : files) rows.push_back(morvel::platform::fromAnsi(file.string()));
    w.controls().lstFiles.addItems(rows);
    std::atomic<bool> running{true};
    std::thread prober([&] {
        while (running) {
            const int before = clicker.served;
            QCoreApplication::postEvent(&clicker, new ClickRequest(Clock::now()));
            // One request at a time, so each waits only for the window.
            while (running && clicker.served == before) std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto start = Clock::now();
    w.logic().cmdCompress_Click();
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    running = false;
    prober.join();
    QCoreApplication::processEvents();
    qunsetenv(knob);
    return summarise(clicker.take());
}

void print(const char* what, const Figures& f) {
    std::printf("%s: %zu clicks, median %.2f ms, 99th percentile %.2f ms, max %.2f ms (goal < 20 ms)\n", what,
                f.count, f.median, f.p99, f.max);
}

}  // namespace

int main(int argc, char** argv) {
    const int floodMb = argc > 1 ? std::atoi(argv[1]) : 100;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    morvel::qt::QtEventPump pump;
    pump.install();

    const fs::path dir = fs::temp_directory_path() / ("morvel-response-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    morvel::qt::DialogOverrides o;
    o.messageBox = [](const std::u16string&, const std::u16string&, std::uint32_t) {};
    o.endProgram = [] {};
    morvel::qt::MainWindow w(o);
    const auto& c = w.controls();
    c.txtUPXSource.setText(morvel::platform::fromAnsi(FAKEUPX_PATH));
    c.optTest.setValue(true);  // the file stays as it is: every run finds it unpacked
    c.cboSilence.setListIndex(0);
    w.show();
    QCoreApplication::processEvents();
    Clicker clicker(w.findChild<QCheckBox*>("chkBackups"));

    const char* packersKnob = std::getenv("MORVEL_BENCH_PACKERS");
    const int packers = std::clamp(packersKnob ? std::atoi(packersKnob) : 1, 1, 64);
    w.logic().lstFiles_ChoosePackers(packers);
    std::vector<fs::path> file;
    for (int i = 0; i < packers; ++i) {
        file.push_back(dir / ("probe" + std::to_string(i) + ".bin"));
        std::ofstream(file.back(), std::ios::binary) << std::string(4096, 'p');
    }
    std::printf("%d packer%s at once\n", packers, packers == 1 ? "" : "s");

    double seconds = 0;
    const Figures hang = probeRun(w, clicker, file, "FAKEUPX_SLEEP_MS", "3000", seconds);
    print("packer hangs for 3 s", hang);

    const long rssBefore = rssMb();
    const Figures flood = probeRun(w, clicker, file, "FAKEUPX_WRITE_MB", std::to_string(floodMb), seconds);
    char what[128];
    std::snprintf(what, sizeof what, "packer floods %d MB of lines", floodMb);
    print(what, flood);
    std::printf("  the flood took %.1f s (%.1f MB/s; the log shows the first %lld characters of it); memory %ld MB -> "
                "%ld MB\n",
                seconds, floodMb / seconds, static_cast<long long>(morvel::BatchRun::kOutputShownPerRun), rssBefore,
                rssMb());
    std::printf("figure response_packers=%d\n", packers);
    std::printf("figure response_hang_ms_median=%.2f\nfigure response_hang_ms_max=%.2f\n", hang.median, hang.max);
    std::printf("figure response_flood_ms_median=%.2f\nfigure response_flood_ms_p99=%.2f\nfigure response_flood_ms_max=%.2f\n",
                flood.median, flood.p99, flood.max);
    std::printf("figure flood_mb=%d\nfigure flood_seconds=%.1f\nfigure flood_rss_mb=%ld\n", floodMb, seconds, rssMb() - rssBefore);
    fs::remove_all(dir);
}
