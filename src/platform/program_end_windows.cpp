#include <windows.h>

#include <cstdio>

#include "platform/program_end.h"

namespace morvel::platform {

// Nothing has to take over the pipes of runs in progress: on Windows a
// packer that writes to a pipe nobody reads any more gets an error from
// its write and goes on; it is not ended as a POSIX writer would be.
void endProgramNow(int exitCode) {
    std::fflush(nullptr);
    // TerminateProcess runs no handler of the program or its libraries, as
    // ExitProcess would; ExitProcess only if the system refused.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace morvel::platform
