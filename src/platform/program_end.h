#pragma once
// Ending the program at once, from inside any handler.

namespace morvel::platform {

// Ends the program now: no handler, destructor or clean-up runs. A packer
// still running goes on by itself; on POSIX a small reader takes over the
// pipes of runs in progress, so that the packer is not killed by a broken
// pipe when it next writes.
[[noreturn]] void endProgramNow(int exitCode = 0);

}  // namespace morvel::platform
