#pragma once
// The name of this computer, which keys the per-computer settings.
#include <optional>
#include <string>

namespace morvel::platform {

// The computer's name in the ANSI code page, never empty. POSIX: the host
// name; Windows: GetComputerNameA. "localhost" when the system cannot report
// one.
std::string computerName();

// Makes computerName() give name from now on; nullopt restores the real one.
void setComputerNameForTesting(std::optional<std::string> name);

}  // namespace morvel::platform
