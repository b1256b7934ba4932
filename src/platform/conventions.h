#pragma once
// Conventions of the platform's console programs.
#include <string>

namespace morvel::platform {

// How console programs here end their lines: CR LF on Windows, LF on POSIX.
enum class LineBreak { CrLf, Lf };
LineBreak outputLineBreak();

// The packer's file name: "upx" on POSIX, "upx.exe" on Windows.
std::u16string packerFileName();

}  // namespace morvel::platform
