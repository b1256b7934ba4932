// The start's search for the packer on PATH, when the packer path names no
// file: through the Load event, with stand-in packers on a PATH of the
// test's own.
#include <filesystem>

#include "logic_fixture.h"
#include "platform/conventions.h"
#include "settings/modINIHandling.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
const std::string kPackerName = "upx.exe";
#else
const std::string kPackerName = "upx";
#endif

class PackerDiscoveryTest : public LogicTest {
protected:
    // The stand-in packer, copied under the packer's name into a folder
    // below the scratch folder; executable unless told otherwise.
    std::string placePacker(const std::string& dir, const std::string& name = kPackerName, bool executable = true) {
        fs::create_directories(folder / dir);
        const std::string path = folder / dir + platform::toAnsi(std::u16string(1, platform::pathSeparator())) + name;
        fs::copy_file(packerPath(), path, fs::copy_options::overwrite_existing);
        if (!executable) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        return path;
    }
    std::string folderNamed(const std::string& dir) {
        fs::create_directories(folder / dir);
        return folder / dir;
    }
    std::u16string defaultPacker() const {
        return u16(folder.root()) + platform::pathSeparator() + platform::packerFileName();
    }
    // The log after the three welcome lines.
    std::vector<LogLine> afterWelcome() const {
        std::vector<LogLine> lines = log();
        EXPECT_GE(lines.size(), 3u);
        lines.erase(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(3, std::ssize(lines)));
        return lines;
    }
    std::u16string notFoundLine(const std::vector<std::string>& looked) const {
        std::u16string names, where;
        for (const std::u16string& n : platform::packerSearchNames()) names += (names.empty() ? u"" : u", ") + n;
        for (const std::string& f : looked) where += (where.empty() ? u"" : u", ") + u16(f);
        return u"No packer found (" + names + u"): looked in " + where + u". The \"...\" button sets the packer.";
    }
};

// Found: the path becomes the packer's full path, one white line says
// where, and the close saves it like a browsed path; the next start keeps
// it without searching again.
TEST_F(PackerDiscoveryTest, PackerOnPathBecomesThePackerPathAndIsSaved) {
    const std::string empty = folderNamed("a");
    const std::string packer = placePacker("b");
    setSearchPath({empty, packer.substr(0, packer.size() - kPackerName.size() - 1)});
    start();
    EXPECT_EQ(w().txtUPXSource.text(), u16(packer));
    EXPECT_EQ(afterWelcome(), (std::vector<LogLine>{{u"Found the packer on PATH: " + u16(packer), clrWhite, true}}));
    close();
    EXPECT_EQ(modINIHandling::ReadINI(u"General", u"Path", u"?"), u16(packer));

    setSearchPath({folderNamed("c")});
    start();
    EXPECT_EQ(w().txtUPXSource.text(), u16(packer));
    EXPECT_TRUE(afterWelcome().empty()) << "a packer path that names a file is not searched for";
}

// Not found, or only passed-over entries of the packer's name: the path is
// left as loaded and one red line names where the search went and how to
// set the packer.
TEST_F(PackerDiscoveryTest, NoPackerOnPathSaysWhereItLooked) {
    struct Case {
        const char* what;
        std::function<void()> make;  // puts entries of the packer's name into a/ and b/
    };
    std::vector<Case> cases = {
        {"nothing there", [] {}},
        {"a folder of the packer's name", [&] { fs::create_directories(folder / "a" + "/" + kPackerName); }},
    };
#ifndef _WIN32
    cases.push_back({"a packer without the execute bit", [&] { placePacker("b", "upx", false); }});
    cases.push_back({"every name without the execute bit", [&] {
                         placePacker("a", "upx", false);
                         placePacker("b", "upx-ucl", false);
                     }});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder / "a");
        fs::remove_all(folder / "b");
        const std::string a = folderNamed("a"), b = folderNamed("b");
        c.make();
        setSearchPath({a, b});
        start();
        EXPECT_EQ(w().txtUPXSource.text(), defaultPacker());
        EXPECT_EQ(afterWelcome(), (std::vector<LogLine>{{notFoundLine({a, b}), clrRed, true}}));
        close();
        EXPECT_EQ(modINIHandling::ReadINI(u"General", u"Path", u"?"), defaultPacker());
        fs::remove(folder / "Settings.ini");
    }
}

// A PATH of nothing but empty and relative entries names no folder.
TEST_F(PackerDiscoveryTest, PathWithoutFoldersSaysSo) {
    setKnob("PATH", (std::string(1, kPathListSeparator) + "relative").c_str());
    start();
    ASSERT_EQ(afterWelcome().size(), 1u);
    EXPECT_NE(afterWelcome()[0].text.find(u"PATH names no folder"), std::u16string::npos);
}

#ifndef _WIN32
// A packer that was moved: the saved path names nothing now, and the
// distribution's name on PATH takes its place.
TEST_F(PackerDiscoveryTest, MovedPackerGivesWayToOneOnPath) {
    modINIHandling::WriteINI(u"General", u"Path", u16(folder / "gone/upx"));
    const std::string packer = placePacker("bin", "upx-ucl");
    setSearchPath({folder / "bin"});
    start();
    EXPECT_EQ(w().txtUPXSource.text(), u16(packer));
}
#endif

// A first start with the packer on PATH packs without any setting.
TEST_F(PackerDiscoveryTest, FirstStartWithPackerOnPathPacks) {
    const std::string packer = placePacker("tools");
    setSearchPath({folder / "tools"});
    start();
    folder.file("prog.exe", sample(4000, 3));
    addRows({folder / "prog.exe"});
    compress();
    EXPECT_TRUE(w().messageBox.shown.empty());
    EXPECT_TRUE(isPacked(folder / "prog.exe"));
}

}  // namespace
}  // namespace morvel::testing
