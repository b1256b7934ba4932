#pragma once
// The window's modal dialogs and the program's end, with the overrides of
// app/dialog_overrides.h.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_overrides.h"
#include "app/controls.h"

namespace morvel::qt {

using morvel::DialogOverrides;
using morvel::EndProgramFn;
using morvel::MessageBoxFn;
using morvel::ChooseFolderFn;
using morvel::OpenFileFn;
using morvel::OpenFilesFn;
using morvel::SaveFileFn;

// Style: the icon bits of a Windows message box style (0x10 critical, 0x20
// question, 0x30 warning, 0x40 information); always one OK button, the only
// button set the program asks for.
class QtMessageBox final : public controls::MessageBox {
public:
    QtMessageBox(QWidget& owner, MessageBoxFn override);
    void show(const std::u16string& text, const std::u16string& title, std::uint32_t style) override;

private:
    QWidget& owner_;
    MessageBoxFn override_;
};

// Each filter shows as "description (patterns)", the patterns separated by
// spaces as Qt takes them.
class QtFileOpenDialog final : public controls::FileOpenDialog {
public:
    QtFileOpenDialog(QWidget& owner, OpenFileFn override);
    std::u16string showOpen(const std::vector<controls::FileFilter>& filters,
                            const std::u16string& startFolder) override;

private:
    QWidget& owner_;
    OpenFileFn override_;
};

class QtAddFilesDialog final : public controls::AddFilesDialog {
public:
    QtAddFilesDialog(QWidget& owner, OpenFilesFn openFiles, ChooseFolderFn chooseFolder);
    std::vector<std::u16string> chooseFiles(const std::vector<controls::FileFilter>& filters,
                                            const std::u16string& startFolder) override;
    std::u16string chooseFolder(const std::u16string& startFolder) override;

private:
    QWidget& owner_;
    OpenFilesFn openFiles_;
    ChooseFolderFn chooseFolder_;
};

// "Packer options…": a QDialog with the note above one line, OK and
// Cancel. The line is named "packerOptionsLine" for tests.
class QtPackerOptionsDialog final : public controls::PackerOptionsDialog {
public:
    explicit QtPackerOptionsDialog(QWidget& owner) : owner_(owner) {}
    std::optional<std::u16string> editOptions(const std::u16string& options) override;

private:
    QWidget& owner_;
};

// Qt's save dialog, with the filters as the open dialog shows them.
class QtFileSaveDialog final : public controls::FileSaveDialog {
public:
    QtFileSaveDialog(QWidget& owner, SaveFileFn override);
    std::u16string showSave(const std::vector<controls::FileFilter>& filters,
                            const std::u16string& defaultName) override;

private:
    QWidget& owner_;
    SaveFileFn override_;
};

// Ends the process on the spot (platform::endProgramNow): no destructor, no
// Qt clean-up, no further handler; a packer still running is left alone.
class QtProgramEnd final : public controls::ProgramEnd {
public:
    explicit QtProgramEnd(EndProgramFn override);
    void endNow() override;

private:
    EndProgramFn override_;
};

}  // namespace morvel::qt
