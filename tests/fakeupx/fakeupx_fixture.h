#pragma once
// What the stand-in's own tests share: a folder of the test's own with the
// files it packs, the contents, and what differs between the platforms.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

#include "run_upx.h"
#include "scratch_folder.h"

namespace fakeupx::testing {

namespace fs = std::filesystem;

// The report's line break, and the length of each filler line of
// FAKEUPX_WRITE_MB without it (64 bytes with it).
#ifdef _WIN32
inline const std::string kBreak = "\r\n";
inline constexpr std::size_t kFillerLineLength = 62;
#else
inline const std::string kBreak = "\n";
inline constexpr std::size_t kFillerLineLength = 63;
#endif

inline const std::string kMagic("MVPK\x01", 5);
inline constexpr std::size_t kHeaderSize = 19;

inline std::string smallText() {
    std::string s;
    for (int i = 0; i < 120; ++i) {
        s += "line " + std::to_string(i) + ": the packer packs what the list holds, file by file" + kBreak;
    }
    return s;
}

// Alternating stretches of text and pseudo-random bytes, 300 KB in all.
inline std::string mixed300k() {
    std::string s;
    std::uint32_t x = 12345;
    const std::string text = smallText();
    while (s.size() < 300 * 1024) {
        s += text.substr(0, 3000);
        for (int i = 0; i < 2000; ++i) {
            x = x * 1103515245u + 12345u;
            s.push_back(static_cast<char>(x >> 24));
        }
    }
    s.resize(300 * 1024);
    return s;
}

inline std::string allByteValues() {
    std::string s;
    for (int copy = 0; copy < 4; ++copy) {
        for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    }
    return s;
}

class FakeUpx : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder / name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder.root()), fs::directory_iterator()));
    }
    void removeAll() const {
        for (const auto& e : fs::directory_iterator(folder.root())) fs::remove(e.path());
    }
    std::string packed(const std::string& name, const std::string& original) const {
        write(name, original);
        const RunResult r = runUpx({"-5", path(name)});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return read(name);
    }

    // Once a run paused in mid-write (FAKEUPX_WRITE_PAUSE_MS) has written
    // half of the packed file into f.upx, and it stops growing: its size,
    // or 0 when it never appeared within 20 s.
    std::uintmax_t halfWrittenTemporary() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::uintmax_t size = 0;
        while (std::chrono::steady_clock::now() < until) {
            std::error_code ec;
            const std::uintmax_t now = fs::file_size(path("f.upx"), ec);
            if (!ec && now > 0 && now == size) break;
            size = ec ? 0 : now;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return size;
    }

    morvel::testing::ScratchFolder folder;
};

}  // namespace fakeupx::testing
