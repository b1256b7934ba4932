#pragma once
// The window's modal dialogs and the program's end, with the overrides of
// app/dialog_overrides.h.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/win32/win32_api.h"
#include "app/dialog_overrides.h"
#include "app/controls.h"

namespace morvel::win32 {

using morvel::DialogOverrides;
using morvel::EndProgramFn;
using morvel::MessageBoxFn;
using morvel::ChooseFolderFn;
using morvel::OpenFileFn;
using morvel::OpenFilesFn;
using morvel::SaveFileFn;

// MessageBoxW with the style as given, owned by the window.
class Win32MessageBox final : public controls::MessageBox {
public:
    explicit Win32MessageBox(MessageBoxFn override);
    void setOwner(HWND owner) { owner_ = owner; }
    void show(const std::u16string& text, const std::u16string& title, std::uint32_t style) override;

private:
    HWND owner_ = nullptr;
    MessageBoxFn override_;
};

// GetOpenFileNameW with the filters in their order, each shown by its
// description; cancel gives "".
class Win32FileOpenDialog final : public controls::FileOpenDialog {
public:
    explicit Win32FileOpenDialog(OpenFileFn override);
    void setOwner(HWND owner) { owner_ = owner; }
    std::u16string showOpen(const std::vector<controls::FileFilter>& filters,
                            const std::u16string& startFolder) override;

private:
    HWND owner_ = nullptr;
    OpenFileFn override_;
};

// GetOpenFileNameW that takes several files, and the shell's folder
// browser; cancel gives nothing.
class Win32AddFilesDialog final : public controls::AddFilesDialog {
public:
    Win32AddFilesDialog(OpenFilesFn openFiles, ChooseFolderFn chooseFolder);
    void setOwner(HWND owner) { owner_ = owner; }
    std::vector<std::u16string> chooseFiles(const std::vector<controls::FileFilter>& filters,
                                            const std::u16string& startFolder) override;
    std::u16string chooseFolder(const std::u16string& startFolder) override;

private:
    HWND owner_ = nullptr;
    OpenFilesFn openFiles_;
    ChooseFolderFn chooseFolder_;
};

// "Packer options…": a modal dialog built from a template in memory, with
// the note above one line, OK and Cancel; the system runs its loop. Its
// controls have the ids below, for tests.
class Win32PackerOptionsDialog final : public controls::PackerOptionsDialog {
public:
    static constexpr int kNoteId = 100;
    static constexpr int kLineId = 101;
    void setOwner(HWND owner) { owner_ = owner; }
    std::optional<std::u16string> editOptions(const std::u16string& options) override;

private:
    HWND owner_ = nullptr;
};

// GetSaveFileNameW with the filters in their order; it asks before a file is
// replaced, and adds ".txt" to a name typed without an extension.
class Win32FileSaveDialog final : public controls::FileSaveDialog {
public:
    explicit Win32FileSaveDialog(SaveFileFn override);
    void setOwner(HWND owner) { owner_ = owner; }
    std::u16string showSave(const std::vector<controls::FileFilter>& filters,
                            const std::u16string& defaultName) override;

private:
    HWND owner_ = nullptr;
    SaveFileFn override_;
};

// Ends the process on the spot (platform::endProgramNow): no destructor,
// no further handler; a packer still running is left alone.
class Win32ProgramEnd final : public controls::ProgramEnd {
public:
    explicit Win32ProgramEnd(EndProgramFn override);
    void endNow() override;

private:
    EndProgramFn override_;
};

}  // namespace morvel::win32
