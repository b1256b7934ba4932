#pragma once
// What the stand-in does to one file, for each operation.
#include <cstdint>
#include <functional>
#include <string>

#include "options.h"

namespace fakeupx {

struct Outcome {
    enum class Kind { Done, Warning, Error };
    Kind kind = Kind::Error;
    std::string reason;              // for Warning and Error
    std::uint64_t originalSize = 0;  // for Done
    std::uint64_t packedSize = 0;
    std::string format;
    bool tested = false;  // an Error of -t that counts as a tested file: it failed the test
};

// Never leaves a file half-written: a file is replaced only as a whole.
// halfway, when set, runs when half of a new file's bytes are written.
Outcome runOperation(Operation operation, int level, const std::string& name,
                     const std::function<void()>& halfway = {});

}  // namespace fakeupx
