// 10,000 runs of the stand-in packer in one capture object: afterwards the
// process holds no more descriptors than before, no child is left
// unreaped, and the heap has not grown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "capture/clsConsoleCapture.h"
#include "platform/codepage.h"
#include "process_usage.h"
#include "scratch_folder.h"

namespace morvel {
namespace {

constexpr int kRuns = 10000;

TEST(CaptureSoak, TenThousandPackerRunsLeakNothing) {
    const testing::ScratchFolder folder;
    const std::string file = folder / "probe.bin";
    folder.file("probe.bin", std::string(2000, 's'));
    // -l on an unpacked file: a short report and exit code 2, file untouched.
    const std::u16string cmd = platform::fromAnsi(std::string(FAKEUPX_PATH) + " -l \"" + file + "\"");

    auto capture = clsConsoleCapture::create();
    std::int64_t delivered = 0;
    capture->setReadProcessHandler([&](std::u16string& data) { delivered += static_cast<std::int64_t>(data.size()); });
    ASSERT_EQ(capture->RunProcess(cmd, u""), 2);  // lazily opened things settle
    const int fdsBefore = testing::openDescriptors();
    const std::int64_t heapBefore = testing::heapInUse(), rssBefore = testing::residentBytes();

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) ASSERT_EQ(capture->RunProcess(cmd, u""), 2) << "run " << i;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const int fdsAfter = testing::openDescriptors(), zombies = testing::zombieChildren();
    const std::int64_t heapGrowth = testing::heapInUse() - heapBefore;
    const std::int64_t rssGrowth = testing::residentBytes() - rssBefore;
    std::printf("%d packer runs in one capture object in %.1f s (%.2f ms each), %lld characters delivered: "
                "descriptors %d -> %d, %d zombies, heap %+lld bytes, resident memory %+lld KB\n",
                kRuns, seconds, 1000 * seconds / kRuns, static_cast<long long>(delivered), fdsBefore, fdsAfter, zombies,
                static_cast<long long>(heapGrowth), static_cast<long long>(rssGrowth / 1024));
    std::printf("figure capture_soak_runs=%d\nfigure capture_soak_fd_leak=%d\nfigure capture_soak_zombies=%d\n"
                "figure capture_soak_rss_kb=%lld\n",
                kRuns, fdsAfter - fdsBefore, zombies, static_cast<long long>(rssGrowth / 1024));
    EXPECT_EQ(fdsAfter, fdsBefore);
    EXPECT_EQ(zombies, 0);
    EXPECT_GT(delivered, kRuns * 100);
    if (testing::kHeapFiguresMeanSomething) {
        EXPECT_LT(heapGrowth, 256 * 1024) << "the heap grew with the runs";
    }
}

}  // namespace
}  // namespace morvel
