#include "options.h"

#include "packed_format.h"

namespace fakeupx {
namespace {

// Applies a known option; false when arg is not exactly one of them.
bool applyOption(const std::string& arg, Options& o) {
    if (arg.size() == 2 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9') {
        o.level = arg[1] == '0' ? kDefaultLevel : arg[1] - '0';
    } else if (arg == "--best") {
        o.level = kLevelBest;
    } else if (arg == "--brute") {
        o.level = kLevelBrute;
    } else if (arg == "-d") {
        o.operation = Operation::Decompress;
    } else if (arg == "-t") {
        o.operation = Operation::Test;
    } else if (arg == "-l") {
        o.operation = Operation::List;
    } else if (arg == "-q") {
        o.quiet = 1;
    } else if (arg == "-qq") {
        o.quiet = 2;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Morvel passes every file name between double quotes, but quotes only group
// blanks: a name's leading '-' reaches us all the same. So a name such as
// "-foo" or even "-d" must still be taken as a name, by these rules:
//  - the last argument is always a file name, since Morvel's command line
//    always ends in one (so `upx -d "-d"` decompresses the file "-d");
//  - before the first name, only an exact known option string is an option;
//  - another argument starting with '-' there is a file name if such an
//    entry exists, else an unknown option (a usage error, exit 1);
//  - "--" ends the options; from the first name on, everything is a name.
// Of two operation or level options the later one counts.
Options parseOptions(const std::vector<std::string>& args,
                     const std::function<bool(const std::string&)>& nameExists) {
    Options o;
    o.level = kDefaultLevel;
    bool optionsOver = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool last = i + 1 == args.size();
        if (!optionsOver && !last) {
            if (arg == "--") {
                optionsOver = true;
                continue;
            }
            if (applyOption(arg, o)) continue;
            if (!arg.empty() && arg[0] == '-' && !nameExists(arg)) {
                o.error = "unknown option " + arg;
                return o;
            }
        }
        optionsOver = true;
        o.files.push_back(arg);
    }
    if (o.files.empty()) o.error = "no file names given";
    return o;
}

}  // namespace fakeupx
