#pragma once
// The folder that holds the running program file, where the settings file
// and, by default, the packer lie.
#include <optional>
#include <string>

namespace morvel::platform {

// The folder of the program file, without a trailing separator except at
// the root ("/" on POSIX, "C:\" on Windows). Names are appended to it with
// a leading pathSeparator() (conventions.h), so at the root such a path
// holds a doubled separator, which the file services accept.
//
// POSIX: the program file as the kernel knows it, every link resolved, so
// that a link to the program on PATH does not move its settings. Without
// /proc, the current folder.
std::u16string programFolder();

// Makes programFolder() give folder from now on; nullopt restores the real
// one. For tests, which need the settings file in a folder of their own.
void setProgramFolderForTesting(std::optional<std::u16string> folder);

}  // namespace morvel::platform
