#pragma once
// The log's context menu (form::kLogMenu): Copy and Select all are the
// text edit's own, Clear log and Save log as… the window's logic.
#include <QTextEdit>
#include <functional>

namespace morvel::qt {

struct LogMenuHandlers {
    std::function<void()> clear, saveAs;
};

// Replaces the text edit's own context menu with the log's.
void attachLogMenu(QTextEdit& log, LogMenuHandlers handlers);

}  // namespace morvel::qt
