/*
 * Checks the conversion between UTF-8 bytes and UTF-16 text in which a byte that cannot be decoded
 * is kept as a lone low surrogate, so that bytes turned into text and back are unchanged. The
 * tests push generated bytes through both directions, then pin the exact text for chosen invalid
 * and valid sequences, then the surrogates that have no byte form. The stream decoder is mostly
 * held to what fromAnsi gives for the whole input: decode takes one chunk after another and may
 * hold an unfinished sequence back, and finish gives out what is left as escapes.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace morvel::platform {
namespace {

// An escaped byte, as decoding gives it for a byte it cannot use.
constexpr char16_t esc(unsigned char b) { return char16_t(0xDC00 + b); }

// Spaced hex pairs for failure messages, where raw invalid bytes would be unreadable: the two
// bytes of U+00E9 print as "C3 A9".
std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    // Reading each byte as unsigned char keeps the index in range where char is signed: 0xE2 >> 4
    // must be 14, not a negative number.
    for (unsigned char b : bytes) {
        if (!s.empty()) s += ' ';
        s += digits[b >> 4];
        s += digits[b & 0xF];
    }
    return s;
}

TEST(CodePage, EveryByteAndBytePairRoundTrips) {
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, char(a));
        // ASSERT stops at the first mismatch; EXPECT could print up to 65792 of them, 256 single
        // bytes and 65536 pairs.
        ASSERT_EQ(toAnsi(fromAnsi(one)), one) << hex(one);
        for (int b = 0; b < 256; ++b) {
            // Braces make a string of two characters; parentheses would read the first value as a
            // repeat count.
            const std::string two{char(a), char(b)};
            ASSERT_EQ(toAnsi(fromAnsi(two)), two) << hex(two);
        }
    }
}

// Longer random byte strings, weighted towards the bytes that start and
// continue sequences, so that near-valid sequences and long ASCII runs both
// come up often.
std::string randomBytes(std::mt19937& rng, std::size_t length) {
    // 0x80, 0x8F, 0x90, 0x9F, 0xA0 and 0xBF are the edges where the byte after E0, ED, F0 or F4
    // changes between allowed and not allowed: ED 9F can go on to a character, ED A0 cannot.
    static const unsigned char pool[] = {
        'a',  'b',  ' ',  '\n', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
        0xC0, 0xC2, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
    std::string s;
    // About one string in four is a run: there some seven bytes in eight are 'x', and the rest
    // come from the pool and break the run at random places.
    const bool asciiRun = rng() % 4 == 0;
    for (std::size_t i = 0; i < length; ++i)
        s += char(asciiRun && rng() % 8 ? 'x' : pool[rng() % sizeof pool]);
    return s;
}

TEST(CodePage, RandomBytesRoundTripWholeAndInChunks) {
    // The fixed seed draws the same bytes each time, so a failure can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 2000; ++round) {
        // Lengths go from 0 to 47, so the empty string is among them.
        const std::string bytes = randomBytes(rng, rng() % 48);
        SCOPED_TRACE(hex(bytes));
        const std::u16string whole = fromAnsi(bytes);
        ASSERT_EQ(toAnsi(whole), bytes);

        AnsiStreamDecoder decoder;
        std::u16string streamed;
        for (std::size_t at = 0; at < bytes.size();) {
            // Chunks of 1 to 6 bytes can cut a four-byte character at any point or take it whole.
            // The minimum keeps the last chunk within the string, so that the loop ends exactly at
            // its size.
            const std::size_t n = std::min<std::size_t>(1 + rng() % 6, bytes.size() - at);
            streamed += decoder.decode(std::string_view(bytes).substr(at, n));
            at += n;
        }
        // If the bytes end inside a sequence, its start is still held in the decoder; without this
        // call the streamed text would be shorter than the whole.
        streamed += decoder.finish();
        ASSERT_EQ(streamed, whole);
    }
}

// Bytes and text that must convert into each other in both directions. The view takes its length
// from the literal's terminating NUL, so a case cannot contain a zero byte.
struct DecodeCase {
    const char* what;
    std::string_view bytes;
    std::u16string text;
};

TEST(CodePage, InvalidSequencesEscapeByteByByte) {
    // Some literals are split, as in "a\x80" "b", because a hex escape takes in every hex digit
    // after it, and b is one. The byte that cuts a sequence short is read afresh: C3 C3 A9 gives
    // an escape for the first C3, then U+00E9 from the other two.
    const DecodeCase cases[] = {
        {"overlong two-byte NUL", "\xC0\x80", {esc(0xC0), esc(0x80)}},
        {"overlong two-byte C1", "\xC1\xBF", {esc(0xC1), esc(0xBF)}},
        {"overlong three-byte", "\xE0\x80\x80", {esc(0xE0), esc(0x80), esc(0x80)}},
        {"overlong three-byte, top", "\xE0\x9F\xBF", {esc(0xE0), esc(0x9F), esc(0xBF)}},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", {esc(0xF0), esc(0x8F), esc(0xBF), esc(0xBF)}},
        {"encoded high surrogate", "\xED\xA0\x80", {esc(0xED), esc(0xA0), esc(0x80)}},
        {"encoded low surrogate", "\xED\xBF\xBF", {esc(0xED), esc(0xBF), esc(0xBF)}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {esc(0xF4), esc(0x90), esc(0x80), esc(0x80)}},
        {"lead F5", "\xF5\x80\x80\x80", {esc(0xF5), esc(0x80), esc(0x80), esc(0x80)}},
        {"bytes FE FF", "\xFE\xFF", {esc(0xFE), esc(0xFF)}},
        {"lone continuation", "a\x80" "b", {u'a', esc(0x80), u'b'}},
        {"truncated at the end", "\xE2\x82", {esc(0xE2), esc(0x82)}},
        {"truncated four-byte at the end", "\xF0\x9F\x98", {esc(0xF0), esc(0x9F), esc(0x98)}},
        {"cut short by ASCII", "\xE2\x82" "A", {esc(0xE2), esc(0x82), u'A'}},
        {"cut short by a valid character", "\xE2\x82\xE2\x82\xAC", {esc(0xE2), esc(0x82), u'\u20AC'}},
        {"lead followed by a lead", "\xC3\xC3\xA9", {esc(0xC3), u'\u00E9'}},
        {"mixed valid and invalid", "a\xC3\xA9\xFF" "b\xE6\x97\xA5\x80",
         {u'a', u'\u00E9', esc(0xFF), u'b', u'\u65E5', esc(0x80)}},
        {"invalid after an ASCII run", "abcdefghij\xFFklmnopqrs",
         u"abcdefghij" + std::u16string{esc(0xFF)} + u"klmnopqrs"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + hex(c.bytes));
        EXPECT_EQ(fromAnsi(c.bytes), c.text);
        EXPECT_EQ(toAnsi(c.text), c.bytes);
    }
}

TEST(CodePage, ValidTextRoundTrips) {
    // U+10080 is the pair D800 DC80, whose low half equals the escape for byte 80. Encoding must
    // therefore join pairs before it looks for escapes, or this character would not come back as
    // F0 90 82 80.
    const DecodeCase cases[] = {
        {"ASCII", "upx -9 \"a b.exe\"\r\n", u"upx -9 \"a b.exe\"\r\n"},
        {"two-byte", "Gr\xC3\xBC\xC3\x9F" "e", u"Gr\u00FC\u00DFe"},
        {"three-byte", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
        {"supplementary", "x\xF0\x9F\x98\x80y", u"x\U0001F600y"},
        {"last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"first after the surrogates", "\xEE\x80\x80", u"\uE000"},
        {"first supplementary", "\xF0\x90\x80\x80", u"\U00010000"},
        {"low half of the pair in the escape range", "\xF0\x90\x82\x80", u"\U00010080"},
        {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"U+FFFF", "\xEF\xBF\xBF", u"\uFFFF"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + hex(c.bytes));
        EXPECT_EQ(toAnsi(c.text), c.bytes);
        EXPECT_EQ(fromAnsi(c.bytes), c.text);
    }
}

TEST(CodePage, LoneSurrogatesThatNoBytesMakeBecomeQuestionMarks) {
    struct Case {
        const char* what;
        std::u16string text;
        std::string_view bytes;
    };
    // Only DC80 to DCFF stand for a byte when unpaired. Any other lone surrogate costs one
    // question mark per unit, so DE00 followed by D83D gives two, and the original text cannot be
    // recovered.
    const Case cases[] = {
        {"lone high surrogate", {u'a', char16_t(0xD800), u'b'}, "a?b"},
        {"high surrogate at the end", {u'a', char16_t(0xDBFF)}, "a?"},
        {"two high surrogates", {char16_t(0xD83D), char16_t(0xD83D)}, "??"},
        {"pair in the wrong order", {char16_t(0xDE00), char16_t(0xD83D)}, "??"},
        {"low surrogate below the escapes", {char16_t(0xDC00), char16_t(0xDC7F)}, "??"},
        {"low surrogate above the escapes", {char16_t(0xDD00), char16_t(0xDFFF)}, "??"},
        {"escapes at both ends of the range", {esc(0x80), esc(0xFF)}, "\x80\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hex(toAnsi(c.text)), hex(c.bytes));
    }
}

TEST(AnsiStreamDecoder, AnySplitIntoTwoChunksDecodesLikeTheWhole) {
    // Characters of every length, invalid bytes and ASCII runs long enough
    // for the fast path, so that every kind of cut comes up.
    const std::string bytes =
        "start \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 ascii run of text "
        "\xE2\x82x \xF0\x9F\x98 \xFF\xED\xA0\x80 \xF4\x8F\xBF\xBF end";
    const std::u16string whole = fromAnsi(bytes);
    // The cut includes 0 and the full size, so an empty first chunk and an empty second chunk are
    // tried too.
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

TEST(AnsiStreamDecoder, HoldsACharacterBackAcrossOneByteChunks) {
    AnsiStreamDecoder decoder;
    EXPECT_EQ(decoder.decode("a\xF0"), u"a");
    EXPECT_EQ(decoder.decode("\x9F"), u"");
    // An empty chunk must neither give out nor drop the held F0 9F.
    EXPECT_EQ(decoder.decode(""), u"");
    EXPECT_EQ(decoder.decode("\x98"), u"");
    EXPECT_TRUE(decoder.hasPending());
    EXPECT_EQ(decoder.decode("\x80" "b"), u"\U0001F600b");
    EXPECT_FALSE(decoder.hasPending());
}

TEST(AnsiStreamDecoder, FinishEmitsATruncatedTailAndStartsAfresh) {
    AnsiStreamDecoder decoder;
    EXPECT_EQ(decoder.decode("ok \xE2\x82"), u"ok ");
    EXPECT_TRUE(decoder.hasPending());
    // Until finish is called, E2 82 could still become a character, so decode may not escape it
    // earlier.
    EXPECT_EQ(decoder.finish(), (std::u16string{esc(0xE2), esc(0x82)}));
    EXPECT_FALSE(decoder.hasPending());
    // What was held back is gone: the next bytes do not complete it.
    EXPECT_EQ(decoder.decode("\xAC"), std::u16string{esc(0xAC)});
    EXPECT_EQ(decoder.finish(), u"");
}

TEST(AnsiStreamDecoder, HeldBytesThatTurnOutInvalidAreEscaped) {
    AnsiStreamDecoder decoder;
    EXPECT_EQ(decoder.decode("\xF0\x9F"), u"");
    // 41 cannot continue F0 9F, so both held bytes come out as escapes, ahead of the new character
    // to keep the order.
    EXPECT_EQ(decoder.decode("\x41"), (std::u16string{esc(0xF0), esc(0x9F), u'A'}));
    EXPECT_FALSE(decoder.hasPending());
}

}  // namespace
}  // namespace morvel::platform
