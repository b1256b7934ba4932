// Which level a run uses when a level box may hold typed text, and which
// entry a saved level restores.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/list_entry.h"

using morvel::chosenEntryIndex;
using morvel::savedEntryIndex;

namespace {

// Positions count from 0, so the text "5" is entry 4, "Best" is 9 and the last valid index is 10.
const std::vector<std::u16string> kEntries = {u"1", u"2", u"3", u"4", u"5",    u"6",
                                              u"7", u"8", u"9", u"Best", u"Brute (very slow!)"};

}  // namespace

TEST(CompressionLevel, RunUsesTheSelectedOrTheTypedEntryOrNone) {
    struct Case {
        const char* what;
        std::int16_t listIndex;
        std::u16string typed;
        std::optional<std::int16_t> expected;
    };
    // An index from 0 to 10 is taken as it is; only -1 lets the typed text decide. That is why -2
    // gives nothing even though its text "1" names an entry. The text must equal a whole entry,
    // apart from case and outer blanks, and is not read as an index: "7" gives 6, while "10" gives
    // nothing because no entry reads "10".
    const Case cases[] = {
        {"selected entry", 4, u"5", 4},
        {"selected last entry", 10, u"Brute (very slow!)", 10},
        {"typed digit matches its entry", -1, u"7", 6},
        {"typed with blanks around", -1, u"  9\t", 8},
        {"typed word in another case", -1, u"best", 9},
        {"typed whole text of the last entry", -1, u"BRUTE (VERY SLOW!)", 10},
        {"typed 0 is no level", -1, u"0", std::nullopt},
        {"typed 10 is no level", -1, u"10", std::nullopt},
        {"typed part of an entry", -1, u"Brute", std::nullopt},
        {"typed -9", -1, u"-9", std::nullopt},
        {"typed nothing", -1, u"", std::nullopt},
        {"typed blanks", -1, u"   ", std::nullopt},
        {"index beyond the list", 11, u"", std::nullopt},
        {"index below -1", -2, u"1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chosenEntryIndex(c.listIndex, c.typed, kEntries), c.expected) << c.what;
    }
    // With no entries there is nothing for the text to match, and even index 0 is past the end.
    EXPECT_EQ(chosenEntryIndex(-1, u"1", {}), std::nullopt) << "no entries";
    EXPECT_EQ(chosenEntryIndex(0, u"1", {}), std::nullopt) << "no entries, index 0";
}

// -1 is what a close saves for typed text: the first start's entry, which
// here is 2 to tell it from the entries the text names.
TEST(CompressionLevel, SavedLevelNamesAnEntryOrTheFirstStartsOrIsBad) {
    // The saved text is a number counting from 0, not an entry's text, so "10" is the last entry
    // here although it names none when typed. Fractions round to the nearest whole before the
    // range is checked: "3.6" gives 4, and "-1.4" becomes -1 and so gives 2. "70000" does not fit
    // 16 bits and must come back as bad, not wrapped round to some other number.
    struct Case {
        std::u16string saved;
        std::optional<std::int16_t> expected;
    };
    const Case cases[] = {
        {u"0", 0},     {u"10", 10},     {u" 4 ", 4},      {u"3.6", 4},         {u"-1", 2},
        {u" -1 ", 2},  {u"-1.4", 2},    {u"-2", std::nullopt},
        {u"11", std::nullopt},          {u"", std::nullopt}, {u"best", std::nullopt}, {u"70000", std::nullopt},
        {u"-32768", std::nullopt},
    };
    for (const Case& c : cases) {
        // 11 is the number of entries, which makes "11" the first index too high, and 2 is the
        // entry that -1 stands for.
        EXPECT_EQ(savedEntryIndex(c.saved, 11, 2), c.expected) << "saved \"" << std::string(c.saved.begin(), c.saved.end()) << "\"";
    }
}
