#pragma once
// Program text (UTF-16) to and from Qt's strings, and the error that a
// control raises when it is given a value it cannot take.
#include <QString>
#include <QWidget>
#include <string>

#include "app/controls.h"
#include "common/error.h"

namespace morvel::qt {

inline QString toQ(const std::u16string& text) { return QString::fromStdU16String(text); }
inline std::u16string fromQ(const QString& text) { return text.toStdU16String(); }

// Caption for a button, check box or frame title: Qt reads "&" as an
// accelerator mark there, and no caption of the program has an accelerator.
inline QString literalCaption(const QString& caption) {
    QString escaped = caption;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

[[noreturn]] inline void throwInvalidValue(const QWidget* control) {
    throw Error(controls::kInvalidPropertyValue, fromQ(control->objectName()), u"Invalid property value");
}

}  // namespace morvel::qt
