#pragma once
// Conventions of the platform: paths, and its console programs.
#include <string>
#include <string_view>
#include <vector>

namespace morvel::platform {

// The separator between a folder and a name: '/' on POSIX, '\\' on Windows.
char16_t pathSeparator();

// How console programs here end their lines: CR LF on Windows, LF on POSIX.
enum class LineBreak { CrLf, Lf };
LineBreak outputLineBreak();

// The packer's file name: "upx" on POSIX, "upx.exe" on Windows.
std::u16string packerFileName();

// The file dialog's pattern that lists every file: "*" on POSIX, "*.*" on
// Windows.
std::u16string allFilesPattern();

// True where programs and libraries are known by their names' extensions
// (Windows), so that a dialog that picks files to pack lists those first;
// on POSIX a program's name has none.
bool programsHaveExtensions();

// The folder part of path: everything before its last separator, which is
// kept only at a root ("/", "C:\"); empty for a name without a folder.
// Windows takes '/' as a separator too.
std::u16string folderPart(std::u16string_view path);

// The names the packer goes by here, in the order they are looked for on
// PATH: its own name first, then those that distributions give it.
std::vector<std::u16string> packerSearchNames();

// True for a path that names the same entry from every current folder:
// "/..." on POSIX; "X:\..." or "\\server\..." on Windows.
bool isAbsolutePath(std::u16string_view path);

}  // namespace morvel::platform
