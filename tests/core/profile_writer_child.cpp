// Writes two keys of a profile file in one write over and over, flipping
// both between two values, until killed:
// profile_writer_child <file> <section> <key> <a> <b>. The second key is
// <key> in section "Other".
// It starts with whichever value the file does not hold yet and prints one
// byte after its first write is done, so that its killer knows the file has
// changed at least once.
#include <cstdio>
#include <string>

#include "platform/profile_file.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: profile_writer_child <file> <section> <key> <a> <b>\n");
        return 2;
    }
    const std::string path = argv[1], section = argv[2], key = argv[3];
    const std::string values[2] = {argv[4], argv[5]};
    using morvel::platform::readProfileString;
    const auto write = [&](const std::string& value) {
        return morvel::platform::writeProfileStrings({{section, key, value}, {"Other", key, value}}, path).ok;
    };
    int next = readProfileString(section, key, path) == values[0] ? 1 : 0;
    if (!write(values[next])) {
        std::fprintf(stderr, "profile_writer_child: cannot write %s\n", path.c_str());
        return 1;
    }
    std::fputc('w', stdout);
    std::fflush(stdout);
    for (;;) {
        next = 1 - next;
        if (!write(values[next])) return 1;
    }
}
