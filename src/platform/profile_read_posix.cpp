#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/codepage.h"
#include "platform/profile_file.h"
#include "platform/profile_text.h"
#include "platform/unique_fd_posix.h"

namespace morvel::platform {

std::optional<std::string> readProfileString(std::string_view section, std::string_view key,
                                             const std::string& path) {
    // A file that cannot be opened or read reads as if every key were
    // missing, so every read falls back to its default. Only an ordinary
    // file is read at all: opening a named pipe would wait for a writer
    // (O_NONBLOCK spares that), and a device such as /dev/zero never ends.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return profile_text::findValue(text, section, key);
}

// The code page is UTF-8 here, so a file with the mark and one without
// hold the same bytes for the same text.
std::optional<std::u16string> readProfileText(std::u16string_view section, std::u16string_view key,
                                              const std::u16string& path) {
    const std::optional<std::string> value = readProfileString(toAnsi(section), toAnsi(key), toAnsi(path));
    if (!value) return std::nullopt;
    return fromAnsi(*value);
}

}  // namespace morvel::platform
