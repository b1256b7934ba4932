#pragma once
// The text of a profile file, without any file access: finding a value in
// it and setting one, on byte strings. The profile services of platforms
// that have none of their own are built on it.
//
// Lines end in LF or CR LF; the last one may lack its line break. A line
// whose first non-blank byte is ";" is a comment. "[name]" opens a section
// (the last "]" closes the name). "key=value" holds a value: the first "="
// splits it, and any ";" after it belongs to the value. Every other line is
// ignored. Lines before the first section belong to no section. A UTF-8
// byte-order mark at the very start (as Notepad writes one) is not part of
// the first line: it is skipped on reading and kept in front on writing.
#include <optional>
#include <string>
#include <string_view>

namespace morvel::platform::profile_text {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// text without the byte-order mark at its start, if it has one.
std::string_view withoutMark(std::string_view text);

// The value of key in the first section named section, blanks around it
// and one pair of matching quotes around it removed; nullopt when the
// section or the key in it is missing.
std::optional<std::string> findValue(std::string_view text, std::string_view section, std::string_view key);

// text with that value set, so that findValue gives value back: one that
// reading would change (blanks at its ends, or a pair of matching quotes
// around it) is written in one more pair of double quotes. An existing key
// keeps its line, up to and including "=" and any blanks after it, and its
// line break; only the value changes. A missing key goes after the last key line of the section (or
// after its name), a missing section at the end; new lines end in CR LF.
std::string withValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value);

// Whether withValue can store these so that findValue finds them again and
// no other line changes meaning: names not empty and without blanks at
// either end, no NUL, CR or LF anywhere, no "=" in the key, and no "[" or
// ";" at the start of the key.
bool canStore(std::string_view section, std::string_view key, std::string_view value);

}  // namespace morvel::platform::profile_text
