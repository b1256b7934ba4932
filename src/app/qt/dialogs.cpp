#include "app/qt/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <utility>

#include "app/qt/qt_text.h"
#include "platform/program_end.h"

namespace morvel::qt {
namespace {

QMessageBox::Icon iconOf(std::uint32_t style) {
    switch (style & 0xF0) {
        case 0x10: return QMessageBox::Critical;
        case 0x20: return QMessageBox::Question;
        case 0x30: return QMessageBox::Warning;
        case 0x40: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

}  // namespace

QtMessageBox::QtMessageBox(QWidget& owner, MessageBoxFn override) : owner_(owner), override_(std::move(override)) {}

void QtMessageBox::show(const std::u16string& text, const std::u16string& title, std::uint32_t style) {
    if (override_) {
        override_(text, title, style);
        return;
    }
    QMessageBox box(iconOf(style), toQ(title), toQ(text), QMessageBox::Ok, &owner_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QtFileOpenDialog::QtFileOpenDialog(QWidget& owner, OpenFileFn override)
    : owner_(owner), override_(std::move(override)) {}

std::u16string QtFileOpenDialog::showOpen(const std::u16string& filterDescription,
                                          const std::u16string& filterPattern) {
    if (override_) return override_(filterDescription, filterPattern);
    const QString filter = toQ(filterDescription) + QStringLiteral(" (") + toQ(filterPattern) + QLatin1Char(')');
    return fromQ(QFileDialog::getOpenFileName(&owner_, QString(), QString(), filter));
}

QtProgramEnd::QtProgramEnd(EndProgramFn override) : override_(std::move(override)) {}

void QtProgramEnd::endNow() {
    if (override_) {
        override_();
        return;
    }
    platform::endProgramNow(0);
}

}  // namespace morvel::qt
