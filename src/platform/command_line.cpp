#include "platform/command_line.h"

namespace morvel::platform {

// The program name is split by the same rules as the arguments. Windows reads
// it more simply (up to the next blank, or between the first pair of quotes),
// but the two readings differ only for names holding quotes or backslashes
// before quotes, which no file name has, and one rule is easier to follow.
//
// A doubled quote inside a quoted stretch ("a""b") is read as closing and
// reopening the group, giving ab: the older C runtime's reading of it as a
// literal quote is left out, as no command line the program builds has one.
std::vector<std::string> splitCommandLine(std::string_view commandLine) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;  // a quote pair alone still makes an argument
    bool inQuotes = false;

    const std::size_t n = commandLine.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = commandLine[i];
        if ((c == ' ' || c == '\t') && !inQuotes) {
            if (inArgument) {
                args.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            std::size_t run = commandLine.find_first_not_of('\\', i);
            if (run == std::string_view::npos) run = n;
            const std::size_t count = run - i;
            if (run < n && commandLine[run] == '"') {
                current.append(count / 2, '\\');
                if (count % 2 == 1)
                    current.push_back('"');
                else
                    inQuotes = !inQuotes;
                i = run + 1;
            } else {
                current.append(count, '\\');
                i = run;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
            ++i;
        } else {
            current.push_back(c);
            ++i;
        }
    }
    if (inArgument) args.push_back(std::move(current));
    return args;
}

}  // namespace morvel::platform
