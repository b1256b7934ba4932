#include "app/qt/log_menu.h"

#include <QMenu>

#include "app/form_table.h"
#include "app/qt/qt_text.h"

namespace morvel::qt {

void attachLogMenu(QTextEdit& log, LogMenuHandlers handlers) {
    log.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&log, &QWidget::customContextMenuRequested, &log, [&log, handlers](const QPoint& at) {
        QMenu menu(&log);
        menu.setObjectName(QStringLiteral("rtbLogMenu"));
        auto add = [&](form::LogMenuEntry entry) {
            if (entry == form::kLogClear) menu.addSeparator();
            return menu.addAction(toQ(std::u16string(form::kLogMenu[entry])));
        };
        QAction* copy = add(form::kLogCopy);
        copy->setEnabled(log.textCursor().hasSelection());
        QAction* selectAll = add(form::kLogSelectAll);
        QAction* clear = add(form::kLogClear);
        QAction* saveAs = add(form::kLogSaveAs);
        // The position is the viewport's, as for every scroll area.
        QAction* chosen = menu.exec(log.viewport()->mapToGlobal(at));
        // After the menu has closed, so that the save dialog is not a child
        // of the menu's loop.
        if (chosen == copy) {
            log.copy();
        } else if (chosen == selectAll) {
            log.selectAll();
        } else if (chosen == clear && handlers.clear) {
            handlers.clear();
        } else if (chosen == saveAs && handlers.saveAs) {
            handlers.saveAs();
        }
    });
}

}  // namespace morvel::qt
