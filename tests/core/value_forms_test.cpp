// Settings texts back into control values.
#include <gtest/gtest.h>

#include "settings/value_forms.h"

using morvel::settings::truthValue;
using morvel::settings::wholeNumber;

TEST(ValueForms, WholeNumber) {
    struct Case {
        std::u16string_view text;
        std::optional<std::int16_t> value;
    };
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, while 3.5 gives 4 and 2.51, past
    // the half, gives 3. The 16-bit limits hold for the rounded value too, so 32767.5, which would
    // become 32768, has no value.
    const Case cases[] = {
        {u"0", 0},        {u"7", 7},         {u"-1", -1},       {u"+3", 3},        {u"  12  ", 12},
        {u"007", 7},      {u"1.5", 2},       {u"2.5", 2},       {u"3.5", 4},       {u"2.51", 3},
        {u"-2.5", -2},    {u"0.4999", 0},    {u".5", 0},        {u"9.", 9},        {u"32767", 32767},
        {u"-32768", -32768}, {u"32768", std::nullopt}, {u"32767.5", std::nullopt}, {u"-32769", std::nullopt},
        {u"", std::nullopt}, {u"  ", std::nullopt}, {u"abc", std::nullopt}, {u"1a", std::nullopt},
        {u"1 2", std::nullopt}, {u"-", std::nullopt}, {u".", std::nullopt}, {u"9999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        // Copying the 16-bit units into bytes keeps the failure message readable because each row
        // is plain ASCII.
        EXPECT_EQ(wholeNumber(c.text), c.value) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(ValueForms, TruthValue) {
    struct Case {
        std::u16string_view text;
        std::optional<bool> value;
    };
    // A number is true when it is not zero before any rounding: 0.3 is true, though as a whole
    // number it would be 0. Unknown words and empty text give no value, which is distinct from
    // false.
    const Case cases[] = {
        {u"True", true}, {u"TRUE", true}, {u"true", true}, {u"False", false}, {u"fAlSe", false},
        {u" True ", true}, {u"0", false}, {u"1", true}, {u"-1", true}, {u"0.0", false},
        {u"0.3", true}, {u"", std::nullopt}, {u"yes", std::nullopt}, {u"Truee", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truthValue(c.text), c.value) << std::string(c.text.begin(), c.text.end());
    }
}
