#pragma once
// The window's standard controls behind the program's control interfaces.
// Each adapter borrows its widget; the window owns both.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/controls.h"

namespace morvel::qt {

// A locked one-line text box: the user can select and copy, not type.
class QtTextBox final : public controls::TextBox {
public:
    explicit QtTextBox(QLineEdit& edit);
    std::u16string text() const override;
    void setText(const std::u16string& text) override;

private:
    QLineEdit& edit_;
};

class QtCommandButton final : public controls::CommandButton {
public:
    explicit QtCommandButton(QPushButton& button) : button_(button) {}
    std::u16string caption() const override;
    void setCaption(const std::u16string& caption) override;

private:
    QPushButton& button_;
};

// Program states 0 / 1 / 2 (grey) over Qt's Unchecked / Checked /
// PartiallyChecked. Only the program sets grey; the user's click leaves it
// for good, so the user toggles between 0 and 1.
class QtCheckBox final : public controls::CheckBox {
public:
    explicit QtCheckBox(QCheckBox& box);
    std::int16_t value() const override;
    void setValue(std::int16_t value) override;

private:
    QCheckBox& box_;
};

class QtOptionButton final : public controls::OptionButton {
public:
    explicit QtOptionButton(QRadioButton& button);
    bool value() const override;
    void setValue(bool selected) override;

private:
    QRadioButton& button_;
};

// An editable combo box whose index is -1 as soon as the user types: typed
// text is never taken for an entry, even one that reads the same.
class QtComboBox final : public controls::ComboBox {
public:
    explicit QtComboBox(QComboBox& combo);
    std::int16_t listIndex() const override;
    void setListIndex(std::int16_t index) override;
    std::int32_t listCount() const override;
    std::u16string text() const override;

private:
    QComboBox& combo_;
};

}  // namespace morvel::qt
