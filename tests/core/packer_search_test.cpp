// Finding the packer on a PATH of the test's own, among stand-in packers.
#include "app/packer_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/conventions.h"
#include "platform/environment.h"
#include "scratch_folder.h"

namespace morvel {
namespace {

using platform::fromAnsi;
using testing::ScratchFolder;

#ifdef _WIN32
const std::string kOwn = "upx.exe";
const char kSep = ';';
#else
const std::string kOwn = "upx";
const char kSep = ':';
#endif

// NoExecuteBit is used by the POSIX cases alone, where the permission bits decide whether a file
// counts as a program.
enum class Kind { Program, NoExecuteBit, Folder };

struct Entry {
    std::string rel;  // below the scratch folder
    Kind kind;
};

// The entries are created on disk first, then path is turned into a PATH value in the order given.
// A folder may be on path without existing, like "a" in the first case.
struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<std::string> path;  // folders below the scratch folder; "" an empty entry, "rel:" a relative one
    std::string expected;           // below the scratch folder; "" none found
};

// Parent folders come first, since neither the file nor the folder could be created without them.
// A Folder entry returns early, so a directory bearing the packer's name keeps its default
// permissions.
void make(const ScratchFolder& s, const Entry& e) {
    const std::string p = s / e.rel;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    if (e.kind == Kind::Folder) {
        std::filesystem::create_directory(p);
        return;
    }
    s.file(e.rel, "#!/bin/sh\nexit 0\n");
    using std::filesystem::perms;
    // This call replaces the whole set of permissions, so the second choice clears any execute bit
    // the file had.
    std::filesystem::permissions(p, e.kind == Kind::Program ? perms::owner_all : perms::owner_read | perms::owner_write);
}

std::vector<Case> cases() {
    // For the case with empty and relative entries the list of searched folders matters as much as
    // the result: it must hold b and nothing else.
    std::vector<Case> c = {
        {"found in a later folder", {{"b/" + kOwn, Kind::Program}}, {"a", "b"}, "b/" + kOwn},
        {"the first folder wins", {{"a/" + kOwn, Kind::Program}, {"b/" + kOwn, Kind::Program}}, {"a", "b"}, "a/" + kOwn},
        {"not found", {{"a/other", Kind::Program}}, {"a", "b"}, ""},
        {"a folder of that name is passed over",
         {{"a/" + kOwn, Kind::Folder}, {"b/" + kOwn, Kind::Program}},
         {"a", "b"},
         "b/" + kOwn},
        {"only a folder of that name", {{"a/" + kOwn, Kind::Folder}}, {"a"}, ""},
        {"empty and relative entries are left out", {{"a/" + kOwn, Kind::Program}}, {"", "rel:a", "b"}, ""},
        {"empty PATH", {{"a/" + kOwn, Kind::Program}}, {}, ""},
        {"a folder named twice is looked in once", {{"b/" + kOwn, Kind::Program}}, {"a", "b", "a"}, "b/" + kOwn},
        {"a folder named twice, nothing found", {}, {"a", "a"}, ""},
    };
#ifndef _WIN32
    c.push_back({"a name without the execute bit is passed over",
                 {{"a/upx", Kind::NoExecuteBit}, {"b/upx", Kind::Program}},
                 {"a", "b"},
                 "b/upx"});
    c.push_back({"only without the execute bit", {{"a/upx", Kind::NoExecuteBit}}, {"a"}, ""});
    c.push_back({"a distribution's name", {{"b/upx-ucl", Kind::Program}}, {"a", "b"}, "b/upx-ucl"});
    // The name outranks the folder: a/upx-ucl comes earlier on PATH, yet b/upx is expected.
    // Looking for both names in one folder before going on to the next would break this.
    c.push_back({"the packer's own name before a distribution's",
                 {{"a/upx-ucl", Kind::Program}, {"b/upx", Kind::Program}},
                 {"a", "b"},
                 "b/upx"});
#endif
    return c;
}

std::string osRel(std::string rel) {
#ifdef _WIN32
    for (char& ch : rel) {
        if (ch == '/') ch = '\\';
    }
#endif
    return rel;
}

TEST(PackerSearch, LooksInEveryFolderOfPathForEachName) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so a packer from the case before cannot be found.
        ScratchFolder s;
        for (const Entry& e : c.entries) make(s, e);
        std::string path;
        std::vector<std::u16string> looked;
        for (std::size_t i = 0; i < c.path.size(); ++i) {
            // The separator goes before each entry but the first, even an empty one. With ":" the
            // entries "", "rel:a" and "b" become ":a:" followed by the full path of b.
            if (i > 0) path += kSep;
            const std::string& f = c.path[i];
            if (f.rfind("rel:", 0) == 0) {
                path += f.substr(4);
            } else if (!f.empty()) {
                path += s / f;
                // Repeats are dropped and the first place in the order is kept, so a, b, a is
                // expected as a, b.
                if (std::find(looked.begin(), looked.end(), fromAnsi(s / f)) == looked.end())
                    looked.push_back(fromAnsi(s / f));
            }
        }
        const PackerSearch search = findPackerOn(fromAnsi(path));
        EXPECT_EQ(search.found, c.expected.empty() ? u"" : fromAnsi(s / osRel(c.expected)));
        // Holds the full list even after a hit: when a already has the packer, b is still expected
        // here.
        EXPECT_EQ(search.looked, looked);
        EXPECT_EQ(search.names, platform::packerSearchNames());

        const std::u16string line = packerSearchLine(search);
        // A failed search must tell the user which folders and name were tried and which button to
        // use instead; a successful one is compared word for word.
        if (c.expected.empty()) {
            for (const std::u16string& folder : looked) EXPECT_NE(line.find(folder), std::u16string::npos);
            EXPECT_NE(line.find(fromAnsi(kOwn)), std::u16string::npos);
            EXPECT_NE(line.find(u"\"...\" button"), std::u16string::npos);
        } else {
            EXPECT_EQ(line, u"Found the packer on PATH: " + search.found);
        }
    }
}

TEST(PackerSearch, ReadsTheProgramsOwnPath) {
    ScratchFolder s;
    make(s, {"bin/" + kOwn, Kind::Program});
    // PATH belongs to the whole process and later tests share it, so the old value is kept and put
    // back before the result is checked.
    const auto saved = platform::environmentVariable(u"PATH");
#ifdef _WIN32
    SetEnvironmentVariableA("PATH", (s / "bin").c_str());
#else
    ::setenv("PATH", (s / "bin").c_str(), 1);
#endif
    const PackerSearch search = findPacker();
#ifdef _WIN32
    // A null value removes the variable, which restores a PATH that was not set before.
    SetEnvironmentVariableA("PATH", saved ? platform::toAnsi(*saved).c_str() : nullptr);
#else
    if (saved) ::setenv("PATH", platform::toAnsi(*saved).c_str(), 1);
#endif
    EXPECT_EQ(search.found, fromAnsi(s / osRel("bin/" + kOwn)));
}

}  // namespace
}  // namespace morvel
