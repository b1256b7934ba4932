// The ANSI code page as the system converts it. The POSIX layer's byte
// escapes have no place here: a byte is whatever character the code page
// gives it.
#include "platform/codepage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace morvel::platform {
namespace {

TEST(CodePage, AsciiIsItselfBothWays) {
    std::string bytes;
    std::u16string text;
    // NUL is left out of the loop; the empty string is checked separately below.
    for (int b = 1; b < 0x80; ++b) {
        bytes += char(b);
        text += char16_t(b);
    }
    EXPECT_EQ(fromAnsi(bytes), text);
    EXPECT_EQ(toAnsi(text), bytes);
    EXPECT_EQ(fromAnsi(""), u"");
    EXPECT_EQ(toAnsi(u""), "");
}

// Only single-byte code pages map every byte to a character of its own.
TEST(CodePage, EveryByteOfASingleByteCodePageRoundTrips) {
    CPINFO info{};
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    // In a multi-byte code page a byte from 0x80 up may be only part of a character, so one
    // character per byte cannot be expected there.
    if (info.MaxCharSize != 1) GTEST_SKIP() << "code page " << GetACP() << " is not single-byte";
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, char(b));
        EXPECT_EQ(fromAnsi(one).size(), 1u) << b;
        EXPECT_EQ(toAnsi(fromAnsi(one)), one) << b;
    }
}

// Bytes and text that must convert into each other under code page 1252.
struct Case {
    const char* what;
    std::string_view bytes;
    std::u16string text;
};

TEST(CodePage, Windows1252) {
    // The expected characters hold for this code page alone: byte 80 is the euro sign here and may
    // be something else, or no character, in another.
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
    const Case cases[] = {
        {"Latin-1 letters", "Gr\xFC\xDF" "e \xE9", u"Gr\u00FC\u00DFe \u00E9"},
        {"euro sign", "\x80", u"\u20AC"},
        {"typographic quotes", "\x93" "a\x94", u"\u201Ca\u201D"},
        {"command line", "upx -9 \"C:\\a b.exe\"\r\n", u"upx -9 \"C:\\a b.exe\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fromAnsi(c.bytes), c.text);
        EXPECT_EQ(toAnsi(c.text), c.bytes);
    }
    // A character the code page lacks becomes its default character.
    EXPECT_EQ(toAnsi(u"\u65E5"), "?");
}

TEST(AnsiStreamDecoder, AnySplitIntoTwoChunksDecodesLikeTheWhole) {
    // E9 80 93 is a single character in UTF-8 and three in a single-byte code page. The expected
    // text comes from fromAnsi on the whole string, so the test needs no check of the code page.
    const std::string bytes = "start \xE9\x80\x93 ascii run of text \xFF end";
    const std::u16string whole = fromAnsi(bytes);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        AnsiStreamDecoder decoder;
        std::u16string text = decoder.decode(std::string_view(bytes).substr(0, cut));
        text += decoder.decode(std::string_view(bytes).substr(cut));
        text += decoder.finish();
        EXPECT_EQ(text, whole);
        EXPECT_FALSE(decoder.hasPending());
    }
}

TEST(AnsiStreamDecoder, SingleByteCodePageHoldsNothingBack) {
    CPINFO info{};
    ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
    if (info.MaxCharSize != 1) GTEST_SKIP() << "code page " << GetACP() << " is not single-byte";
    // One decoder serves all 128 bytes, so a byte held back by one call would show up in the text
    // of the next.
    AnsiStreamDecoder decoder;
    for (int b = 0x80; b < 256; ++b) {
        const std::string one(1, char(b));
        EXPECT_EQ(decoder.decode(one), fromAnsi(one)) << b;
        EXPECT_FALSE(decoder.hasPending()) << b;
    }
    // Every byte was a whole character and already given out, so finish has nothing to add.
    EXPECT_EQ(decoder.finish(), u"");
}

}  // namespace
}  // namespace morvel::platform
