// The whole close killed at random moments, 1,000 times (MORVEL_SAVE_KILLS
// sets another count): the close writes all its keys in one replacement of
// the file, so the file always holds every key of the old save or every key
// of the new one, never a mix, reads as a whole settings file, and the
// program always starts from it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "child_wait.h"
#include "fake_controls.h"
#include "killed_child.h"
#include "platform/codepage.h"
#include "platform/computer_name.h"
#include "platform/program_folder.h"
#include "saver_options.h"
#include "scratch_folder.h"

namespace morvel {
namespace {

using testing::bytesOf;
using testing::SavedKey;
using testing::strayFiles;

int killCount() {
    const char* n = std::getenv("MORVEL_SAVE_KILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 1000;
}

struct Entry {
    std::string section, key, value;
};

// The file's keys in order, when every line is a section line or a key
// line and the last one ends in CR LF; nullopt otherwise.
std::optional<std::vector<Entry>> parseWhole(const std::string& text) {
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return std::nullopt;
    std::vector<Entry> entries;
    std::string section;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (section.empty() || eq == std::string::npos || eq == 0) return std::nullopt;
        entries.push_back({section, line.substr(0, eq), line.substr(eq + 1)});
    }
    return entries;
}

// Which of the two saves each key's value comes from: 'A', 'B', '=' (both
// write the same) or '?' when it is neither; empty when the keys are not
// those that the two saves write, in their order.
std::string originsOf(const std::vector<Entry>& entries, const std::vector<SavedKey>& keys) {
    if (entries.size() != keys.size()) return {};
    std::string origins;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Entry& e = entries[i];
        const SavedKey& k = keys[i];
        if (e.section != k.section || e.key != k.key) return {};
        origins += k.values[0] == k.values[1] ? (e.value == k.values[0] ? '=' : '?')
                   : e.value == k.values[0]   ? 'A'
                   : e.value == k.values[1]   ? 'B'
                                              : '?';
    }
    return origins;
}

// Starts the saver on folder and returns once it has saved both sets whole;
// its id, or -1.
pid_t startSaver(const std::string& folder) {
    return testing::startWhenReady(SETTINGS_SAVER_CHILD, {folder}, "ready byte from the saver");
}

// How long one whole close takes here, in microseconds.
int saveMicroseconds(const testing::ScratchFolder& folder) {
    platform::setProgramFolderForTesting(platform::fromAnsi(folder.root()));
    platform::setComputerNameForTesting("alpha");
    testing::FakeWindow w;
    const auto start = std::chrono::steady_clock::now();
    constexpr int kSaves = 10;
    for (int i = 0; i < kSaves; ++i) {
        applySaverOptions(w, i % 2 ? testing::kSaverB : testing::kSaverA);
        w.frm.Form_Unload();
    }
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    platform::setProgramFolderForTesting(std::nullopt);
    return static_cast<int>(us.count() / kSaves);
}

TEST(SettingsSaveCrash, KilledCloseLeavesTheOldOrTheNewFileWhole) {
    const testing::ScratchFolder folder;
    const std::string path = folder / "Settings.ini";
    const std::vector<SavedKey> keys = testing::savedKeys();
    const int saveUs = saveMicroseconds(folder);

    const int kills = killCount();
    std::mt19937 random(20240612);
    // Kills land anywhere from the first write of a close to past its end.
    std::uniform_int_distribution<int> delayUs(0, 2 * saveUs);
    int mixed = 0, insideAWrite = 0, survived = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kills; ++i) {
        const pid_t pid = startSaver(folder.root());
        ASSERT_GT(pid, 0) << "the saver did not start or could not save, round " << i;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_TRUE(testing::waitForChild(pid, status, "the killed saver, round " + std::to_string(i)));
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself, round " << i;

        const std::string text = bytesOf(path);
        const auto entries = parseWhole(text);
        ASSERT_TRUE(entries) << "round " << i << ": the file does not read as a whole:\n" << text.substr(0, 300);
        const std::string origins = originsOf(*entries, keys);
        ASSERT_FALSE(origins.empty()) << "round " << i << ": keys missing, added or out of order";
        ASSERT_EQ(origins.find('?'), std::string::npos) << "round " << i << ": a value that no save wrote: " << origins;
        mixed += origins.find('A') != std::string::npos && origins.find('B') != std::string::npos;

        // The program starts from it, every value taken.
        platform::setProgramFolderForTesting(platform::fromAnsi(folder.root()));
        testing::FakeWindow w;
        w.frm.Form_Load();
        platform::setProgramFolderForTesting(std::nullopt);
        ASSERT_EQ(w.programEnd.ends, 0);
        ASSERT_TRUE(w.rtbLog.all.find(u"Bad value") == std::u16string::npos)
            << "round " << i << ": a value was refused at the start";

        // The next close clears what this kill left, so there is never
        // more than one.
        const int strays = strayFiles(folder.root());
        ASSERT_LE(strays, 1) << "round " << i;
        insideAWrite += strays;
        ++survived;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d of %d kills of a close survived in %.1f s (a close takes %d us); %d left old and new keys mixed, "
                "%d landed inside a write\n",
                survived, kills, seconds, saveUs, mixed, insideAWrite);
    std::printf("figure save_kills_survived=%d\nfigure save_kills=%d\nfigure save_kills_mixed=%d\n", survived, kills,
                mixed);
    EXPECT_EQ(mixed, 0) << "kills left keys of both saves in the file";
    EXPECT_GT(insideAWrite, 0) << "no kill landed inside a write";
}

}  // namespace
}  // namespace morvel
