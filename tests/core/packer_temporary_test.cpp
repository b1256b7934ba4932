// The packer's temporary beside a file: the name it tries first, and the
// first free one of its sequence.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "files/packer_temporary.h"
#include "platform/codepage.h"

namespace morvel {
namespace {

using platform::fromAnsi;
using platform::toAnsi;

// The cut is at the last dot after the last separator; without such a dot ".upx" is appended. On
// Windows a drive's colon also ends the folder part, as in "C:ls". A file already named a.upx gets
// its own path back as the candidate.
TEST(PackerTemporary, LastExtensionOfTheNameBecomesUpx) {
    struct Case {
        const char* path;
        const char* temporary;
    };
    const Case cases[] = {
        {"big1.exe", "big1.upx"},
        {"/d/a.tar.gz", "/d/a.tar.upx"},
        {"/usr/bin/ls", "/usr/bin/ls.upx"},
        {"/d/x.y/ls", "/d/x.y/ls.upx"},  // a dot in a folder's name is not the file's
        {"/d/.profile", "/d/.upx"},       // a leading dot starts an extension too
        {"/d/a.", "/d/a.upx"},
        {"/d/a.upx", "/d/a.upx"},
#ifdef _WIN32
        {"C:\\x.y\\ls", "C:\\x.y\\ls.upx"},
        {"C:\\x.y/ls", "C:\\x.y/ls.upx"},
        {"C:ls", "C:ls.upx"},
        {"\\\\srv\\sh.are\\App.EXE", "\\\\srv\\sh.are\\App.upx"},
#else
        {"/d/x.y\\ls", "/d/x.upx"},  // "\" is a letter here
#endif
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toAnsi(packerTemporaryCandidate(fromAnsi(c.path))), c.temporary) << c.path;
    }
}

TEST(PackerTemporary, FirstFreeNameOfTheSequence) {
    // Names taken: all of the sequence before the expected one, and others.
    const auto sequence = [](const std::string& stem, int upTo) {
        // Takes the ".upx" name and the numbers from 0 to upTo - 1. With 999 the last one taken is
        // .998 and .999 stays free; with 1000 nothing is left.
        std::set<std::u16string> taken{fromAnsi(stem + ".upx")};
        // The longest suffix, ".999", needs five bytes with its terminator.
        char digits[8];
        for (int k = 0; k < upTo; ++k) {
            std::snprintf(digits, sizeof digits, ".%03d", k);
            taken.insert(fromAnsi(stem + digits));
        }
        return taken;
    };
    struct Case {
        const char* what;
        std::set<std::u16string> taken;
        std::optional<std::string> temporary;
    };
    const Case cases[] = {
        {"nothing taken", {}, "/d/q.upx"},
        {"others beside it", {u"/d/q.exe", u"/d/q.000", u"/d/q.exe.upx"}, "/d/q.upx"},
        {"the first taken", {u"/d/q.upx"}, "/d/q.000"},
        {"a gap", {u"/d/q.upx", u"/d/q.000", u"/d/q.002"}, "/d/q.001"},
        {"all but the last", sequence("/d/q", 999), "/d/q.999"},
        {"all taken", sequence("/d/q", 1000), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::u16string> asked;
        // The callback answers true for a name that is taken. It also records each question, so
        // the test can check where the search stopped as well as what it returned.
        const auto found = packerTemporary(u"/d/q.exe", [&](const std::u16string& name) {
            asked.push_back(name);
            return c.taken.contains(name);
        });
        if (c.temporary) {
            // Has to stop the test when nothing was found, because the next lines dereference the
            // result.
            ASSERT_TRUE(found);
            EXPECT_EQ(toAnsi(*found), *c.temporary);
            EXPECT_EQ(asked.back(), *found) << "asked past the first free name";
        } else {
            EXPECT_FALSE(found);
            // One question for ".upx" and 1000 for .000 to .999, after which the search gives up.
            EXPECT_EQ(asked.size(), 1001u);
        }
    }
}

// The reverse direction: the suffix must be ".upx" in that exact case, or a dot and exactly three
// decimal digits. So a.99, a.0000 and a.0x0 have no stem, while ".upx" has an empty one, which is
// not the same as none.
TEST(PackerTemporary, StemOfATemporaryName) {
    struct Case {
        const char16_t* name;
        std::optional<std::u16string> stem;
    };
    const Case cases[] = {
        {u"a.upx", u"a"},       {u"a.tar.upx", u"a.tar"}, {u"a.000", u"a"},   {u"a.999", u"a"},
        {u".upx", u""},         {u"a.99", std::nullopt},  {u"a.0000", std::nullopt},
        {u"a.UPX", std::nullopt}, {u"a.exe", std::nullopt}, {u"upx", std::nullopt}, {u"a.0x0", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto stem = packerTemporaryStem(c.name);
        // Converted to an optional of an owning string to match the table's type, with a missing
        // stem still distinct from an empty one.
        EXPECT_EQ(stem ? std::optional<std::u16string>(*stem) : std::nullopt, c.stem) << toAnsi(c.name);
    }
    // The second argument replaces the default ".upx", so an upper-case suffix matches when it is
    // asked for.
    EXPECT_EQ(packerTemporaryStem(u"A.UPX", u".UPX"), std::u16string_view(u"A"));
}

}  // namespace
}  // namespace morvel
