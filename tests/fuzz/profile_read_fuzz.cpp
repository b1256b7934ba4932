// The profile reader on any bytes: every read returns, a file read gives
// what the text says, and setting one value changes that value alone.
//
// The input is the file's text. The value written is cut from its first
// bytes; the key it goes to is chosen by the input's length.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_scratch.h"
#include "platform/profile_file.h"
#include "platform/profile_text.h"

namespace {

using morvel::fuzzing::fail;
namespace text = morvel::platform::profile_text;

struct Probe {
    std::string_view section, key;
};

// Every key the program reads and writes, the same names in other cases, and
// names that only look like them.
constexpr Probe kProbes[] = {
    {"General", "Portable"},   {"General", "Path"},         {"General", "PortablePath"},
    {"General", "Subfolders"}, {"General", "Backups"},      {"General", "Compression"},
    {"General", "CompressionLevel"}, {"General", "SilenceLevel"}, {"Portable", "PortablePath"},
    {"Portable alpha", "PortableDrive"}, {"GENERAL", "path"}, {"General ", "Path"},
    {"Portable", "Portable"}, {"Other", "Compression"},
};

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

bool sameKey(const Probe& a, const Probe& b) { return sameName(a.section, b.section) && sameName(a.key, b.key); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);

    // Through the file: the reader gives what the text holds.
    static const std::string path = morvel::fuzzing::scratchFolder() + "/Settings.ini";
    morvel::fuzzing::writeWhole(path, data, size);
    for (const Probe& p : kProbes) {
        if (morvel::platform::readProfileString(p.section, p.key, path) != text::findValue(file, p.section, p.key))
            fail("the file reads differently from its text");
    }

    // One value set: it reads back as it would from a file of its own, and
    // every other key keeps its value.
    std::string value(file.substr(0, 40));
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    const Probe& target = kProbes[size % std::size(kProbes)];
    if (!text::canStore(target.section, target.key, value)) return 0;
    const std::string updated = text::withValue(file, target.section, target.key, value);
    if (text::findValue(updated, target.section, target.key) != value) fail("the value set does not read back");
    for (const Probe& p : kProbes) {
        if (!sameKey(p, target) && text::findValue(updated, p.section, p.key) != text::findValue(file, p.section, p.key))
            fail("setting one value changed another");
    }
    return 0;
}
