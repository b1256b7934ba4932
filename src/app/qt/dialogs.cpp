/*
 * Puts the program's questions to the user through modal Qt dialogs owned by the window, turning
 * UTF-16 text into QString on the way in and back on the way out. A class that was given an
 * override calls it instead and opens no dialog; the packer options dialog takes none. Dialog
 * calls block until the user answers, while Qt's event loop goes on serving other events. The
 * owner is kept by reference and must outlive these objects.
 */
#include "app/qt/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMessageBox>
#include <QStringList>
#include <utility>

#include "app/form_table.h"
#include "app/qt/qt_text.h"
#include "platform/program_end.h"

namespace morvel::qt {
namespace {

// Only bits 4 to 7 choose the icon, so other style bits do no harm: 0x31 & 0xF0 is 0x30, a
// warning. Values without a case, such as 0 or 0x50, give no icon.
QMessageBox::Icon iconOf(std::uint32_t style) {
    switch (style & 0xF0) {
        case 0x10: return QMessageBox::Critical;
        case 0x20: return QMessageBox::Question;
        case 0x30: return QMessageBox::Warning;
        case 0x40: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

// Qt's form of a filter list: "description (pattern pattern)", separated by
// ";;". Qt adds the patterns itself, so a description that already ends in
// them, as Windows shows them, loses them first.
QString filterText(const std::vector<controls::FileFilter>& filters) {
    QStringList parts;
    // With the description "Programs (*.exe;*.dll)" and the pattern "*.exe;*.dll", the ending is
    // cut to leave "Programs", and the part becomes "Programs (*.exe *.dll)". The ending must
    // match exactly, space and brackets included; otherwise the description stays whole and the
    // patterns show twice.
    for (const controls::FileFilter& f : filters) {
        QString description = toQ(f.description);
        const QString windowsForm = QStringLiteral(" (") + toQ(f.pattern) + QLatin1Char(')');
        if (description.endsWith(windowsForm)) description.chop(windowsForm.size());
        QString patterns = toQ(f.pattern);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        parts.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return parts.join(QStringLiteral(";;"));
}

}  // namespace

QtMessageBox::QtMessageBox(QWidget& owner, MessageBoxFn override) : owner_(owner), override_(std::move(override)) {}

// The override gets the style unchanged, with all its bits, not the icon made from it.
void QtMessageBox::show(const std::u16string& text, const std::u16string& title, std::uint32_t style) {
    if (override_) {
        override_(text, title, style);
        return;
    }
    QMessageBox box(iconOf(style), toQ(title), toQ(text), QMessageBox::Ok, &owner_);
    // By default Qt guesses the format, and a text that looks like markup would be shown as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QtFileOpenDialog::QtFileOpenDialog(QWidget& owner, OpenFileFn override)
    : owner_(owner), override_(std::move(override)) {}

std::u16string QtFileOpenDialog::showOpen(const std::vector<controls::FileFilter>& filters,
                                          const std::u16string& startFolder) {
    if (override_) return override_(filters, startFolder);
    // Qt gives a null string when the user cancels, so no separate flag reports it.
    return fromQ(QFileDialog::getOpenFileName(&owner_, toQ(std::u16string(form::kBrowseDialogTitle)), toQ(startFolder), filterText(filters)));
}

QtAddFilesDialog::QtAddFilesDialog(QWidget& owner, OpenFilesFn openFiles, ChooseFolderFn chooseFolder)
    : owner_(owner), openFiles_(std::move(openFiles)), chooseFolder_(std::move(chooseFolder)) {}

std::vector<std::u16string> QtAddFilesDialog::chooseFiles(const std::vector<controls::FileFilter>& filters,
                                                           const std::u16string& startFolder) {
    if (openFiles_) return openFiles_(filters, startFolder);
    // Stays empty when the user cancels.
    std::vector<std::u16string> files;
    for (const QString& file :
         QFileDialog::getOpenFileNames(&owner_, QStringLiteral("Add files"), toQ(startFolder), filterText(filters)))
        files.push_back(fromQ(file));
    return files;
}

std::u16string QtAddFilesDialog::chooseFolder(const std::u16string& startFolder) {
    if (chooseFolder_) return chooseFolder_(startFolder);
    return fromQ(QFileDialog::getExistingDirectory(&owner_, QStringLiteral("Add folder"), toQ(startFolder)));
}

QtFileSaveDialog::QtFileSaveDialog(QWidget& owner, SaveFileFn override)
    : owner_(owner), override_(std::move(override)) {}

// Qt takes the default name in its directory argument: a file name there is preselected, and a
// path also sets the starting folder.
std::u16string QtFileSaveDialog::showSave(const std::vector<controls::FileFilter>& filters,
                                          const std::u16string& defaultName) {
    if (override_) return override_(filters, defaultName);
    // QFileDialog asks before it replaces a file.
    return fromQ(QFileDialog::getSaveFileName(&owner_, QStringLiteral("Save log as"), toQ(defaultName),
                                              filterText(filters)));
}

// Cancel gives nullopt, while OK on an emptied line gives an empty string, so the caller can tell
// "leave as is" from "no options".
std::optional<std::u16string> QtPackerOptionsDialog::editOptions(const std::u16string& options) {
    QDialog dialog(&owner_);
    dialog.setObjectName(QStringLiteral("packerOptionsDialog"));
    dialog.setWindowTitle(toQ(std::u16string(form::kPackerOptionsTitle)));
    // The dialog is the parent of the layout and the widgets and deletes them when it leaves
    // scope, so the line's text is copied out before the return.
    auto* layout = new QVBoxLayout(&dialog);
    auto* note = new QLabel(toQ(std::u16string(form::kPackerOptionsNote)), &dialog);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    auto* line = new QLineEdit(toQ(options), &dialog);
    line->setObjectName(QStringLiteral("packerOptionsLine"));
    // A screen reader speaks the title for the line, and the note with it.
    line->setAccessibleName(toQ(std::u16string(form::kPackerOptionsTitle)));
    line->setAccessibleDescription(note->text());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The button box only emits signals; without these connections neither button would end
    // exec().
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(note);
    layout->addWidget(line);
    layout->addWidget(buttons);
    dialog.resize(520, dialog.sizeHint().height());
    line->setFocus();
    // Escape and the window's close button reject the dialog too, and so count as Cancel.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return fromQ(line->text());
}

QtProgramEnd::QtProgramEnd(EndProgramFn override) : override_(std::move(override)) {}

// With an override this returns to the caller, whose next statements then run.
void QtProgramEnd::endNow() {
    if (override_) {
        override_();
        return;
    }
    platform::endProgramNow(0);
}

}  // namespace morvel::qt
