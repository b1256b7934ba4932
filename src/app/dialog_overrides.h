#pragma once
// The window's modal dialogs and the program's end, each replaceable by a
// function so that tests can answer the dialog or watch the end instead.
// Both windows (Qt, Win32) take these.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controls.h"

namespace morvel {

using MessageBoxFn = std::function<void(const std::u16string& text, const std::u16string& title, std::uint32_t style)>;
using OpenFileFn =
    std::function<std::u16string(const std::vector<controls::FileFilter>& filters, const std::u16string& startFolder)>;
using OpenFilesFn = std::function<std::vector<std::u16string>(const std::vector<controls::FileFilter>& filters,
                                                                const std::u16string& startFolder)>;
using ChooseFolderFn = std::function<std::u16string(const std::u16string& startFolder)>;
using SaveFileFn =
    std::function<std::u16string(const std::vector<controls::FileFilter>& filters, const std::u16string& defaultName)>;
using ShowInFolderFn = std::function<std::optional<std::u16string>(const std::u16string& file)>;
using EndProgramFn = std::function<void()>;

struct DialogOverrides {
    MessageBoxFn messageBox;  // gets what the message box would have shown
    OpenFileFn openFile;      // the chosen path, or "" for cancel
    OpenFilesFn openFiles;    // the files chosen to add, none for cancel
    ChooseFolderFn chooseFolder;  // the folder chosen to add, or "" for cancel
    EndProgramFn endProgram;  // returns to its caller, unlike the real end
    SaveFileFn saveFile;          // the path to save the log to, or "" for cancel
    ShowInFolderFn showInFolder;  // in place of starting the file manager
};

}  // namespace morvel
