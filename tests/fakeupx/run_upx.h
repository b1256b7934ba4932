#pragma once
// Runs the built stand-in for its own tests, the way Morvel does: stdout and
// stderr through one pipe, read until the last writer has gone.
#include <cstddef>
#include <string>
#include <vector>

namespace fakeupx {

struct RunResult {
    int exitCode = -1;  // -1 when ended by a signal (POSIX)
    int signal = 0;
    std::string output;

    // Split at the platform's line break ("\n", on Windows "\r\n"),
    // without the empty piece after a final break.
    std::vector<std::string> lines() const;
    // Line i, or a placeholder that names the missing line.
    std::string line(std::size_t i) const;
};

// Exactly these arguments, the test's environment without any FAKEUPX_*
// variable plus env ("NAME=value"), started in folder when given. A failure
// to start is a test failure.
RunResult runUpx(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                 const std::string& folder = {});

}  // namespace fakeupx
