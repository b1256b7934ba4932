// Windows code page: the system's ANSI code page (CP_ACP), converted by the
// system itself, so that the program's bytes mean what every other program
// on that computer makes of them. Characters the code page lacks become
// the system's default character.
#include "platform/codepage.h"

#include <windows.h>

#include <climits>

namespace morvel::platform {
namespace {

// How many bytes at the end of bytes begin a character that the bytes after
// them would complete. A DBCS code page (932, 936, 949, 950) has two-byte
// characters with a known lead byte; UTF-8, where the ANSI code page is set
// to it, leads with the length of its sequence; single-byte code pages have
// no cut characters at all.
std::size_t unfinishedTail(std::string_view bytes) {
    if (bytes.empty()) return 0;
    if (GetACP() == CP_UTF8) {
        std::size_t back = 0;
        while (back < bytes.size() && back < 3 &&
               (static_cast<unsigned char>(bytes[bytes.size() - 1 - back]) & 0xC0) == 0x80)
            ++back;
        if (back == bytes.size()) return 0;
        const auto lead = static_cast<unsigned char>(bytes[bytes.size() - 1 - back]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return length > back + 1 ? back + 1 : 0;
    }
    // A lead byte can also be a trail byte, so the pairs are counted from
    // the start; only the last byte can be a lead without its trail.
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (IsDBCSLeadByte(static_cast<BYTE>(bytes[i]))) {
            if (i + 1 == bytes.size()) return 1;
            i += 2;
        } else {
            ++i;
        }
    }
    return 0;
}

// The conversions take int lengths; longer strings go in pieces, cut where
// no character is split.
constexpr std::size_t kPiece = INT_MAX / 4;

std::size_t pieceOfBytes(std::string_view bytes) {
    if (bytes.size() <= kPiece) return bytes.size();
    return kPiece - unfinishedTail(bytes.substr(0, kPiece));
}

std::size_t pieceOfText(std::u16string_view text) {
    if (text.size() <= kPiece) return text.size();
    return (text[kPiece - 1] >= 0xD800 && text[kPiece - 1] <= 0xDBFF) ? kPiece - 1 : kPiece;
}

}  // namespace

std::string toAnsi(std::u16string_view text) {
    std::string bytes;
    while (!text.empty()) {
        const std::size_t n = pieceOfText(text);
        const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
        const int size = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        if (size > 0) {
            const std::size_t at = bytes.size();
            bytes.resize(at + static_cast<std::size_t>(size));
            WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(n), bytes.data() + at, size, nullptr, nullptr);
        }
        text.remove_prefix(n);
    }
    return bytes;
}

std::u16string fromAnsi(std::string_view bytes) {
    std::u16string text;
    while (!bytes.empty()) {
        const std::size_t n = pieceOfBytes(bytes);
        const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(n), nullptr, 0);
        if (size > 0) {
            const std::size_t at = text.size();
            text.resize(at + static_cast<std::size_t>(size));
            MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(n),
                                reinterpret_cast<wchar_t*>(text.data() + at), size);
        }
        bytes.remove_prefix(n);
    }
    return text;
}

std::u16string AnsiStreamDecoder::decode(std::string_view chunk) {
    std::string bytes = std::move(pending_);
    pending_.clear();
    bytes.append(chunk);
    const std::size_t held = unfinishedTail(bytes);
    pending_.assign(bytes, bytes.size() - held, held);
    bytes.resize(bytes.size() - held);
    return fromAnsi(bytes);
}

std::u16string AnsiStreamDecoder::finish() {
    std::u16string text = fromAnsi(pending_);
    pending_.clear();
    return text;
}

}  // namespace morvel::platform
