// The file manager as the system starts it: a stand-in "xdg-open" first on
// PATH records what it was given.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/file_manager.h"
#include "scratch_folder.h"

namespace morvel::testing {
namespace {

// Its arguments, each ended by a NUL, into $MORVEL_OPENED; then the file
// $MORVEL_OPENED.done. Shell built-ins only: the tests' PATH has nothing
// else.
constexpr char kStandIn[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$MORVEL_OPENED\"\n"
    ": > \"$MORVEL_OPENED.done\"\n";

std::vector<std::string> argumentsIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> args;
    for (std::size_t from = 0; from < all.size();) {
        const std::size_t end = all.find('\0', from);
        args.push_back(all.substr(from, end - from));
        from = end + 1;
    }
    return args;
}

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* p = std::getenv("PATH")) savedPath_ = p;
        folder.folder("bin");
        folder.folder("files");
        ::setenv("MORVEL_OPENED", (folder / "opened").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        ::unsetenv("MORVEL_OPENED");
    }
    void installStandIn() {
        std::ofstream(folder / "bin/xdg-open") << kStandIn;
        ::chmod((folder / "bin/xdg-open").c_str(), 0755);
        // First on PATH, before an empty entry and a folder that is not there.
        ::setenv("PATH", (folder / "bin" + ":/nonexistent:").c_str(), 1);
    }
    // The stand-in's arguments once it has ended; fails after 20 s.
    std::vector<std::string> waitForStandIn() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(folder / "opened.done")) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the stand-in xdg-open did not run within 20 s";
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return argumentsIn(folder / "opened");
    }

    ScratchFolder folder;

private:
    std::string savedPath_;
};

// The file's folder is one argument, however it is spelled: nothing in a
// name reaches a shell.
TEST_F(FileManagerTest, TheFolderIsOneArgument) {
    installStandIn();
    const char* names[] = {
        "plain", "with spaces", "\"double\" quotes", "it's", "$(touch pwned); `touch pwned` | & > <", "-dash",
        "tab\there", "back\\slash \\\"",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::filesystem::remove(folder / "opened.done");
        const std::string dir = folder / "files/" + name;
        folder.folder(std::string("files/") + name);
        folder.file(std::string("files/") + name + "/app.exe");
        const auto failure = platform::showInFileManager(platform::fromAnsi(dir + "/app.exe"));
        ASSERT_FALSE(failure) << platform::toAnsi(*failure);
        EXPECT_EQ(waitForStandIn(), std::vector<std::string>{dir});
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// An opener that cannot start: the system's reason, from the exec itself
// where it comes to that.
TEST_F(FileManagerTest, AnOpenerThatCannotStartSaysWhy) {
    struct Case {
        const char* what;
        const char* content;  // of bin/xdg-open; none: there is no such file
        const char* failure;
    };
    const Case cases[] = {
        {"none on PATH", nullptr, "Cannot start xdg-open: No such file or directory"},
        {"not a program", "\x7f" "ELF but not really", "Cannot start xdg-open: Exec format error"},
    };
    folder.file("files/app.exe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "bin/xdg-open");
        if (c.content) {
            std::ofstream(folder / "bin/xdg-open") << c.content;
            ::chmod((folder / "bin/xdg-open").c_str(), 0755);
        }
        ::setenv("PATH", (folder / "bin").c_str(), 1);
        const auto failure = platform::showInFileManager(platform::fromAnsi(folder / "files/app.exe"));
        ASSERT_TRUE(failure);
        EXPECT_EQ(platform::toAnsi(*failure), c.failure);
    }
}

}  // namespace
}  // namespace morvel::testing
