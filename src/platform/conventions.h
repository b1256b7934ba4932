#pragma once
// Conventions of the platform: paths, and its console programs.
#include <string>

namespace morvel::platform {

// The separator between a folder and a name: '/' on POSIX, '\\' on Windows.
char16_t pathSeparator();

// How console programs here end their lines: CR LF on Windows, LF on POSIX.
enum class LineBreak { CrLf, Lf };
LineBreak outputLineBreak();

// The packer's file name: "upx" on POSIX, "upx.exe" on Windows.
std::u16string packerFileName();

}  // namespace morvel::platform
