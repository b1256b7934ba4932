#pragma once
// The window's modal dialogs and the program's end, each replaceable by a
// function so that tests can answer the dialog or watch the end instead.
// Both windows (Qt, Win32) take these.
#include <cstdint>
#include <functional>
#include <string>

namespace morvel {

using MessageBoxFn = std::function<void(const std::u16string& text, const std::u16string& title, std::uint32_t style)>;
using OpenFileFn =
    std::function<std::u16string(const std::u16string& filterDescription, const std::u16string& filterPattern)>;
using EndProgramFn = std::function<void()>;

struct DialogOverrides {
    MessageBoxFn messageBox;  // gets what the message box would have shown
    OpenFileFn openFile;      // the chosen path, or "" for cancel
    EndProgramFn endProgram;  // returns to its caller, unlike the real end
};

}  // namespace morvel
