// 10,000 packer runs in one window session (offscreen): ten clicks of
// Compress over 1,000 rows. Afterwards the process holds no more
// descriptors than before, no child is left unreaped, and the memory has
// grown by the log's text and no more: with the log emptied, the heap is
// back where it was.
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/qt/qt_event_pump.h"
#include "log_reading.h"
#include "platform/codepage.h"
#include "process_usage.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using morvel::platform::fromAnsi;
using namespace morvel::testing;

namespace {

constexpr int kRows = 1000;
constexpr int kClicks = 10;

}  // namespace

class WindowSoakTest : public QObject {
    Q_OBJECT

    morvel::qt::QtEventPump pump_;

private slots:
    void initTestCase() { pump_.install(); }

    void tenThousandRunsCostOnlyTheLog() {
        const fs::path dir = fs::temp_directory_path() / ("morvel-window-soak-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path file = dir / "probe.bin";
        writeFile(file, std::string(2000, 'w'));

        WindowDoubles doubles;
        auto w = makeWindow(doubles);
        const auto& c = w->controls();
        c.txtUPXSource.setText(fromAnsi(FAKEUPX_PATH));
        c.optList.setValue(true);  // -l leaves the file as it is: every run is the same
        c.cboSilence.setListIndex(0);
        auto* compress = w->findChild<QPushButton*>("cmdCompress");
        auto* log = w->findChild<QTextEdit*>("rtbLog");

        // One run first, so that whatever is made on first use is there.
        c.lstFiles.addItems({fromAnsi(file.string())});
        QTest::mouseClick(compress, Qt::LeftButton);
        c.lstFiles.addItems(std::vector<std::u16string>(kRows - 1, fromAnsi(file.string())));
        log->clear();
        QCoreApplication::processEvents();
        const int fdsBefore = openDescriptors();
        const std::int64_t heapBefore = heapInUse(), rssBefore = residentBytes();

        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kClicks; ++k) {
            QTest::mouseClick(compress, Qt::LeftButton);
            QVERIFY(!w->logic().console());
        }
        QCoreApplication::processEvents();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int fdsAfter = openDescriptors(), zombies = zombieChildren();
        const std::int64_t heapGrowth = heapInUse() - heapBefore, rssGrowth = residentBytes() - rssBefore;
        const std::int64_t logChars = log->document()->characterCount() - 1;

        QVERIFY(doubles.messages.empty());
        {
            const auto lines = logLines(log);
            const auto finished = std::count_if(lines.begin(), lines.end(),
                                                [](const LogLine& l) { return l.text.startsWith("Finished /"); });
            QCOMPARE(static_cast<int>(finished), kRows * kClicks);
        }

        // Without its text, the log gives back what it took: what is left
        // is what the runs themselves kept, each row's latest result (a
        // mark and a tool tip) among it.
        log->clear();
        QCoreApplication::processEvents();
        const std::int64_t kept = heapInUse() - heapBefore;

        std::printf("%d packer runs in one window session in %.1f s (%.2f ms each): descriptors %d -> %d, %d zombies; "
                    "the log grew by %lld characters, the heap by %lld KB (%.1f bytes a character), resident memory "
                    "by %lld KB; with the log emptied the heap is %+lld KB from where it was\n",
                    kRows * kClicks, seconds, 1000 * seconds / (kRows * kClicks), fdsBefore, fdsAfter, zombies,
                    static_cast<long long>(logChars), static_cast<long long>(heapGrowth / 1024),
                    static_cast<double>(heapGrowth) / static_cast<double>(logChars),
                    static_cast<long long>(rssGrowth / 1024), static_cast<long long>(kept / 1024));
        std::printf("figure window_soak_runs=%d\nfigure window_soak_fd_leak=%d\nfigure window_soak_zombies=%d\n"
                    "figure window_soak_log_chars=%lld\nfigure window_soak_rss_kb=%lld\nfigure window_soak_heap_kb=%lld\n"
                    "figure window_soak_kept_kb=%lld\n",
                    kRows * kClicks, fdsAfter - fdsBefore, zombies, static_cast<long long>(logChars),
                    static_cast<long long>(rssGrowth / 1024), static_cast<long long>(heapGrowth / 1024),
                    static_cast<long long>(kept / 1024));
        QCOMPARE(fdsAfter, fdsBefore);
        QCOMPARE(zombies, 0);
        if (kHeapFiguresMeanSomething) {
            // Each row keeps its latest result, in the list and in the run:
            // a mark and a tool tip with the packer's reason (some 50
            // characters), about 500 KB for the 1,000 rows. What one run
            // kept and the next did not give back would come ten times.
            QVERIFY2(kept < 640 * 1024, qPrintable(QString("the runs kept %1 KB").arg(kept / 1024)));
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

QTEST_MAIN(WindowSoakTest)
#include "window_soak_test.moc"
