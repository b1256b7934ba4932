#pragma once
// The backup copy's fixture, shared by the tests of every platform: a file
// to copy and an old backup of it, longer than the file, so that a copy
// written over the old file in place would show its tail.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "platform/codepage.h"
#include "platform/file_facts.h"
#include "scratch_folder.h"

namespace morvel::platform {

inline std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The entry's modification time, empty when it has none to read.
inline std::optional<std::filesystem::file_time_type> timeOf(const std::string& path) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

// Every name in folder, hidden ones too: a left-over temporary copy shows.
inline std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class BackupCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // Longer than one copy buffer.
        for (int i = 0; i < 600'000; ++i) source += static_cast<char>('a' + i % 23);
        tree.file("app.exe", source);
        tree.file("app.exe.bak", oldBackup);
#ifndef _WIN32
        ::chmod((tree / "app.exe").c_str(), 0775);
        ::chmod((tree / "app.exe.bak").c_str(), 0600);
#endif
    }

    std::optional<CopyFailure> copy(const std::string& from, const std::string& to) {
        return copyFileReplacing(fromAnsi(tree / from), fromAnsi(tree / to));
    }

    // A copy that must fail, report the system's reason (on POSIX, one that
    // holds reason) and leave the old backup and the folder as they were.
    void expectFailureLeavesAllAlone(const char* what, const std::string& from, const std::string& to,
                                     const std::string& reason) {
        const auto before = namesIn(tree.root());
        const auto failed = copy(from, to);
        ASSERT_NE(failed, std::nullopt) << what;
        EXPECT_NE(failed->systemCode, 0) << what;
        const std::string description = toAnsi(failed->description);
#ifdef _WIN32
        (void)reason;
        EXPECT_FALSE(description.empty()) << what;
#else
        EXPECT_NE(description.find(reason), std::string::npos) << what << ": " << description;
#endif
        EXPECT_EQ(contentOf(tree / "app.exe.bak"), oldBackup) << what;
        EXPECT_EQ(namesIn(tree.root()), before) << what;
    }

    const std::string oldBackup = std::string(1'000'000, 'o');
    testing::ScratchFolder tree;
    std::string source;
};

}  // namespace morvel::platform
