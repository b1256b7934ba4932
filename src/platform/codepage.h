#pragma once
// Conversion between program text (UTF-16) and the system's ANSI code page,
// the byte form of everything that crosses to the operating system: command
// lines, start folders, captured output, file names, the settings file.
//
// Windows: the system's ANSI code page (CP_ACP), converted by the system;
// a character it lacks becomes its default character.
//
// POSIX: the code page is UTF-8, made lossless for any byte string. A byte
// that is not part of a valid UTF-8 sequence becomes the lone code unit
// U+DC80 + byte, and such a code unit turns back into that very byte, so
// bytes -> text -> bytes is the identity. Other lone surrogates, which no
// byte string produces, become "?".
#include <string>
#include <string_view>

namespace morvel::platform {

std::string toAnsi(std::u16string_view text);
std::u16string fromAnsi(std::string_view bytes);

// Whether text survives the trip to the code page and back unchanged. A
// name that does not would reach the system as another name, which may be
// another file. Always true on POSIX for text that came from bytes.
inline bool ansiHoldsExactly(std::u16string_view text) { return fromAnsi(toAnsi(text)) == text; }

// Decodes a byte stream that arrives in chunks. A multi-byte character cut
// by the end of a chunk is held back and decoded with the next chunk, so
// chunk boundaries never break a character; finish() decodes what is left.
class AnsiStreamDecoder {
public:
    std::u16string decode(std::string_view chunk);
    std::u16string finish();
    bool hasPending() const { return !pending_.empty(); }

private:
    std::string pending_;
};

}  // namespace morvel::platform
