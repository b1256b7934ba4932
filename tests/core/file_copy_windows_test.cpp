// The backup copy on Windows: CopyFileA to a name beside the target, moved
// over it, so that an old backup is replaced whole.
#include "platform/file_facts.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/codepage.h"
#include "scratch_folder.h"

namespace morvel::platform {
namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class BackupCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // Shorter than the old backup, so that a copy written over the old
        // file in place would show its tail.
        for (int i = 0; i < 600'000; ++i) source += static_cast<char>('a' + i % 23);
        tree.file("app.exe", source);
        tree.file("app.exe.bak", std::string(1'000'000, 'o'));
    }

    std::optional<CopyFailure> copy(const std::string& from, const std::string& to) {
        return copyFileReplacing(fromAnsi(tree / from), fromAnsi(tree / to));
    }

    testing::ScratchFolder tree;
    std::string source;
};

TEST_F(BackupCopy, ReplacesTheTargetWhole) {
    ASSERT_EQ(copy("app.exe", "app.exe.bak"), std::nullopt);
    EXPECT_EQ(contentOf(tree / "app.exe.bak"), source);
    ASSERT_EQ(copy("app.exe", "new.bak"), std::nullopt);
    EXPECT_EQ(contentOf(tree / "new.bak"), source);
    EXPECT_EQ(namesIn(tree.root()), (std::set<std::string>{"app.exe", "app.exe.bak", "new.bak"}));
}

TEST_F(BackupCopy, KeepsTheReadOnlyAttributeOfTheSource) {
    ASSERT_TRUE(SetFileAttributesA((tree / "app.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(copy("app.exe", "app.exe.bak"), std::nullopt);
    EXPECT_NE(GetFileAttributesA((tree / "app.exe.bak").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(contentOf(tree / "app.exe.bak"), source);
}

TEST_F(BackupCopy, FailureIsReportedAndLeavesTheOldTargetAlone) {
    tree.folder("dir");
    tree.folder("busy");
    tree.file("busy\\x");
    struct Case {
        const char* what;
        std::string from;
        std::string to;
    };
    const Case cases[] = {
        {"missing source", "missing.exe", "app.exe.bak"},
        {"source is a folder", "dir", "app.exe.bak"},
        {"target folder missing", "app.exe", "nofolder\\app.exe.bak"},
        {"target is a folder in use", "app.exe", "busy"},
    };
    const auto before = namesIn(tree.root());
    for (const Case& c : cases) {
        const auto failed = copy(c.from, c.to);
        ASSERT_NE(failed, std::nullopt) << c.what;
        EXPECT_NE(failed->systemCode, 0) << c.what;
        EXPECT_FALSE(failed->description.empty()) << c.what;
        EXPECT_EQ(contentOf(tree / "app.exe.bak"), std::string(1'000'000, 'o')) << c.what;
        EXPECT_EQ(namesIn(tree.root()), before) << c.what;
        EXPECT_EQ(namesIn(tree / "busy"), std::set<std::string>{"x"}) << c.what;
    }
}

TEST(FileFacts, LengthAttributesAndIdentity) {
    testing::ScratchFolder tree;
    tree.file("five", "12345");
    tree.folder("dir");
    EXPECT_EQ(fileLength(fromAnsi(tree / "five")), 5);
    EXPECT_EQ(fileAttributes(fromAnsi(tree / "five")).value_or(kAttrDirectory) & kAttrDirectory, 0u);
    EXPECT_NE(fileAttributes(fromAnsi(tree / "dir")).value_or(0) & kAttrDirectory, 0u);
    EXPECT_TRUE(fileLength(fromAnsi(tree / "dir")).has_value());
    EXPECT_EQ(fileLength(fromAnsi(tree / "missing")), std::nullopt);
    EXPECT_EQ(fileLength(u""), std::nullopt);
    EXPECT_EQ(fileLength(fromAnsi(tree / "five") + u'\0' + u"x"), std::nullopt);

    const auto a = fileIdentity(fromAnsi(tree / "five"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(fileIdentity(fromAnsi(tree / "dir\\..\\FIVE")), a) << "another path to the same file";
    EXPECT_NE(fileIdentity(fromAnsi(tree / "dir")), a);
    EXPECT_EQ(fileIdentity(fromAnsi(tree / "missing")), std::nullopt);
}

}  // namespace
}  // namespace morvel::platform
