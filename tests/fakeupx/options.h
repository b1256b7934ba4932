#pragma once
// The stand-in's command line: options first, then file names.
#include <functional>
#include <string>
#include <vector>

namespace fakeupx {

enum class Operation { Compress, Decompress, Test, List };

struct Options {
    Operation operation = Operation::Compress;
    int level = 0;  // level code of packed_format.h
    int quiet = 0;  // 0 full report, 1 no banner (-q), 2 error lines only (-qq)
    std::vector<std::string> files;
    std::string error;  // a usage error; nothing is to be done when set
};

// args are argv[1..]. nameExists tells whether a file system entry of that
// name exists (it settles what an unknown "-x" before the names means).
Options parseOptions(const std::vector<std::string>& args,
                     const std::function<bool(const std::string&)>& nameExists);

}  // namespace fakeupx
