#pragma once
// File names that break careless quoting, splitting, decoding or path
// handling, generated the same way on every run: blanks, tabs, leading
// dashes, quotes, backslashes (trailing ones too), shell characters, line
// breaks, wildcards, percent signs, control bytes, non-ASCII text, bytes
// that are not UTF-8, and names of the full 255 bytes.
//
// None starts with "." (the program treats such names as hidden and never
// lists them) and none holds "/" or NUL, which no name can.
#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace morvel::testing {

inline const std::vector<std::string>& hostileTokens() {
    static const std::vector<std::string> tokens = {
        " ", "  ", "\t", "-", "--", "-d", "-9", "--best", "-q", "\"", "\"\"", "\\", "\\\\", "\\\"", "\\\\\"",
        "'", "$", "$HOME", "${IFS}", "$(id)", "`", "`id`", ";", "|", "&", "&&", "\n", "\r", "\r\n", "*", "?",
        "[", "]", "[a-z]", "{a,b}", "~", "#", "%", "%20", "%0A", "%%", "!", "(", ")", "<", ">", "=", ":", ",",
        "^", "@", "+", "\x01", "\x1b[31m", "\x7f", "\xc3\xa4", "e\xcc\x81", "\xe2\x82\xac", "\xe6\x97\xa5\xe6\x9c\xac",
        "\xf0\x9f\x99\x82", "\xe2\x80\x8b", "\xe2\x80\xae", "\xef\xbb\xbf", "\xff", "\xfe", "\x80", "\xc3",
        "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a", "b", "x.exe", "upx", "Finished all files",
    };
    return tokens;
}

inline bool isUsableName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// At least count distinct names; the same ones on every call.
inline std::vector<std::string> hostileNames(std::size_t count) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    const auto add = [&](std::string name) {
        if (isUsableName(name) && seen.insert(name).second) names.push_back(std::move(name));
    };
    const auto& tokens = hostileTokens();
    // Every token alone, at either end and in the middle of a name.
    for (const std::string& t : tokens) {
        add(t);
        add(t + "x");
        add("x" + t);
        add("x" + t + "y");
        add(t + t);
        add("name " + t + " end");
    }
    // The full 255 bytes, of one kind and of many.
    add(std::string(255, 'a'));
    add(std::string(255, '\\'));
    add(std::string(255, '\xff'));
    add("-" + std::string(254, ' '));
    add("a" + std::string(253, ' ') + "\"");
    std::string euros;
    while (euros.size() + 3 <= 255) euros += "\xe2\x82\xac";
    add(euros);
    std::string mixed;
    for (std::size_t i = 0; mixed.size() < 255; ++i) mixed += tokens[i % tokens.size()];
    add(mixed.substr(0, 255));
    // Random mixes of tokens and random bytes, until there are enough.
    std::mt19937 random(4096);
    std::uniform_int_distribution<std::size_t> pickToken(0, tokens.size() - 1);
    std::uniform_int_distribution<int> pickByte(1, 255);
    std::uniform_int_distribution<int> length(1, 12);
    for (std::size_t round = 0; names.size() < count; ++round) {
        std::string name;
        const int parts = length(random);
        for (int p = 0; p < parts; ++p) {
            if (round % 3 == 2) {
                const char b = static_cast<char>(pickByte(random));
                if (b != '/') name += b;
            } else {
                name += tokens[pickToken(random)];
            }
        }
        add(name.substr(0, 255));
    }
    return names;
}

// A folder name of n bytes (1..255) made of hostile tokens, for building
// long paths; different salts give different names.
inline std::string hostileFolderName(std::size_t n, std::size_t salt) {
    const auto& tokens = hostileTokens();
    std::string name = "f" + std::to_string(salt);
    for (std::size_t i = salt; name.size() < n; ++i) name += tokens[(i * 7) % tokens.size()];
    name.resize(n);
    return name;
}

}  // namespace morvel::testing
