// POSIX code page: strict UTF-8, with every byte that is not part of a valid
// sequence carried through as the lone code unit U+DC80 + byte. File names and
// packer output on POSIX are arbitrary bytes, and a name that does not decode
// must still reach the packer exactly as it sits on disk.
#include "platform/codepage.h"

#include <cstdint>
#include <cstring>

namespace morvel::platform {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + byte (0x80..0xFF)

// What a lead byte promises: the length of its sequence and the range its
// second byte must fall in. The narrowed ranges after E0, ED, F0 and F4 are
// what rules out overlong forms, encoded surrogates and code points above
// U+10FFFF; every later byte is 80..BF. Length 0: the byte starts nothing.
struct Lead {
    std::uint8_t length;
    std::uint8_t secondLo;
    std::uint8_t secondHi;
};

constexpr Lead leadOf(unsigned char b) {
    if (b < 0x80) return {1, 0, 0};
    if (b < 0xC2) return {0, 0, 0};  // continuation byte, or overlong C0/C1
    if (b < 0xE0) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b < 0xF0) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b < 0xF4) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

constexpr bool fits(const Lead& lead, std::size_t index, unsigned char b) {
    if (index == 1) return b >= lead.secondLo && b <= lead.secondHi;
    return b >= 0x80 && b <= 0xBF;
}

// Writes the character of a complete, already validated sequence.
inline char16_t* emitSequence(const unsigned char* s, std::size_t length,
                              char16_t* out) {
    char32_t cp;
    switch (length) {
        case 2: cp = (char32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F); break;
        case 3:
            cp = (char32_t(s[0] & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) |
                 (s[2] & 0x3F);
            break;
        default:
            cp = (char32_t(s[0] & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) |
                 (char32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
            break;
    }
    if (cp < 0x10000) {
        *out++ = char16_t(cp);
    } else {
        cp -= 0x10000;
        *out++ = char16_t(0xD800 + (cp >> 10));
        *out++ = char16_t(0xDC00 + (cp & 0x3FF));
    }
    return out;
}

struct DecodeEnd {
    const unsigned char* in;  // first byte not consumed
    char16_t* out;
};

// Decodes [p, end) into out, which must have room for end - p code units: no
// sequence yields more code units than it has bytes. With holdTail, a tail
// that is a valid but unfinished sequence is left unconsumed for the caller to
// complete with later bytes; without it, such a tail is escaped byte by byte.
DecodeEnd decodeUtf8(const unsigned char* p, const unsigned char* end,
                     char16_t* out, bool holdTail) {
    while (p < end) {
        // Captured packer output is nearly all ASCII: take it eight at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ull) break;
            for (int i = 0; i < 8; ++i) out[i] = p[i];
            out += 8;
            p += 8;
        }
        if (p == end) break;

        const unsigned char b = *p;
        if (b < 0x80) {
            *out++ = b;
            ++p;
            continue;
        }
        const Lead lead = leadOf(b);
        if (lead.length == 0) {
            *out++ = char16_t(kEscapeBase + b);
            ++p;
            continue;
        }
        const std::size_t avail = std::size_t(end - p);
        std::size_t matched = 1;
        while (matched < lead.length && matched < avail &&
               fits(lead, matched, p[matched]))
            ++matched;
        if (matched == lead.length) {
            out = emitSequence(p, matched, out);
            p += matched;
        } else if (matched == avail && holdTail) {
            break;
        } else {
            // Only the lead is given up on: the bytes after it are looked at
            // afresh, and being continuation bytes they escape one by one.
            *out++ = char16_t(kEscapeBase + b);
            ++p;
        }
    }
    return {p, out};
}

const unsigned char* bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

std::u16string fromAnsi(std::string_view bytes) {
    std::u16string text(bytes.size(), u'\0');
    const auto* begin = bytesOf(bytes);
    const DecodeEnd done =
        decodeUtf8(begin, begin + bytes.size(), text.data(), false);
    text.resize(std::size_t(done.out - text.data()));
    return text;
}

std::string toAnsi(std::u16string_view text) {
    // No code unit needs more than three bytes; a pair needs four for two.
    std::string bytes(text.size() * 3, '\0');
    char* out = bytes.data();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                const char32_t cp =
                    0x10000 + ((char32_t(c - 0xD800) << 10) | (text[i + 1] - 0xDC00));
                *out++ = char(0xF0 | (cp >> 18));
                *out++ = char(0x80 | ((cp >> 12) & 0x3F));
                *out++ = char(0x80 | ((cp >> 6) & 0x3F));
                *out++ = char(0x80 | (cp & 0x3F));
                ++i;
            } else {
                *out++ = '?';
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            // U+DC80..U+DCFF is an escaped byte. Below that would be an escaped
            // ASCII byte, which decoding never makes since ASCII always decodes.
            *out++ = (c >= 0xDC80 && c <= 0xDCFF) ? char(c - kEscapeBase) : '?';
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    bytes.resize(std::size_t(out - bytes.data()));
    return bytes;
}

std::u16string AnsiStreamDecoder::decode(std::string_view chunk) {
    const auto* p = bytesOf(chunk);
    const auto* end = p + chunk.size();
    std::u16string text(pending_.size() + chunk.size(), u'\0');
    char16_t* out = text.data();

    // Finish the character held back from the last chunk, byte by byte, so the
    // new chunk is never copied just to join it to a few old bytes.
    if (!pending_.empty()) {
        const Lead lead = leadOf(static_cast<unsigned char>(pending_[0]));
        while (pending_.size() < lead.length && p < end &&
               fits(lead, pending_.size(), *p))
            pending_.push_back(char(*p++));
        if (pending_.size() == lead.length) {
            out = emitSequence(bytesOf(pending_), lead.length, out);
            pending_.clear();
        } else if (p == end) {
            return {};  // still unfinished: keep holding it
        } else {
            // Broken off: the lead and the continuation bytes after it are
            // each invalid on their own.
            for (unsigned char b : pending_) *out++ = char16_t(kEscapeBase + b);
            pending_.clear();
        }
    }

    const DecodeEnd done = decodeUtf8(p, end, out, true);
    pending_.assign(reinterpret_cast<const char*>(done.in),
                    std::size_t(end - done.in));
    text.resize(std::size_t(done.out - text.data()));
    return text;
}

std::u16string AnsiStreamDecoder::finish() {
    std::u16string text = fromAnsi(pending_);
    pending_.clear();
    return text;
}

}  // namespace morvel::platform
