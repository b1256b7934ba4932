#include <cstdio>
#include <memory>

#include "platform/profile_file.h"
#include "platform/profile_text.h"

namespace morvel::platform {

std::optional<std::string> readProfileString(std::string_view section, std::string_view key,
                                             const std::string& path) {
    // A file that cannot be opened or read (a folder of that name, say)
    // reads as if every key were missing, so every read falls back to its
    // default.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!file) return std::nullopt;
    std::string text;
    char buffer[8192];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) text.append(buffer, n);
    if (std::ferror(file.get())) return std::nullopt;
    return profile_text::findValue(text, section, key);
}

}  // namespace morvel::platform
