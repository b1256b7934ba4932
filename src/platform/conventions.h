#pragma once
// Conventions of the platform's console programs.
#include <string>
#include <string_view>
#include <vector>

namespace morvel::platform {

// How console programs here end their lines: CR LF on Windows, LF on POSIX.
enum class LineBreak { CrLf, Lf };
LineBreak outputLineBreak();

// The packer's file name: "upx" on POSIX, "upx.exe" on Windows.
std::u16string packerFileName();

// The names the packer goes by here, in the order they are looked for on
// PATH: its own name first, then those that distributions give it.
std::vector<std::u16string> packerSearchNames();

// True for a path that names the same entry from every current folder:
// "/..." on POSIX; "X:\..." or "\\server\..." on Windows.
bool isAbsolutePath(std::u16string_view path);

}  // namespace morvel::platform
