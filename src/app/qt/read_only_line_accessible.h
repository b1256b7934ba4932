#pragma once
// A read-only line edit as a screen reader should meet it: Qt's own
// accessible line edit reports every line edit editable, a read-only one
// also read only, and a reader then offers to type where nothing can be
// typed. This one is read only alone, with the same text, caret and
// selection for reading.
class QLineEdit;

namespace morvel::qt {

// The edit's accessible object is this one from now on; call before the
// edit is first asked for it (when it is made).
void reportReadOnly(QLineEdit& edit);

}  // namespace morvel::qt
