/*
 * Turns the calls of a run into a window title, a launcher share from 0 to 1 and a closing
 * announcement.
 */
#include "app/qt/run_progress.h"

#include <QGuiApplication>
#include <QStyleHints>

#include "app/form_table.h"
#include "app/qt/qt_text.h"
#include "app/run_caption.h"

namespace morvel::qt {

std::int32_t QtDoubleClickTime::doubleClickMs() const {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void QtRunProgress::fileStarted(std::int32_t file, std::int32_t files, bool) {
    // The launcher protocol has no failed state; the log and the rows
    // tell of failures.
    if (file == 1) announcement_->withdraw();
    window_.setWindowTitle(toQ(runCaption(file, files)));
    // The file counts from 1 and is not done yet: starting 3 of 60 shows 2/60, and fileDone then
    // shows 3/60. With no files the share is 0, which avoids dividing by zero.
    launcher_.showProgress(files > 0 ? static_cast<double>(file - 1) / files : 0.0);
}

void QtRunProgress::fileDone(std::int32_t done, std::int32_t files, bool) {
    launcher_.showProgress(files > 0 ? static_cast<double>(done) / files : 0.0);
}

void QtRunProgress::runOver(const std::u16string& summary) {
    window_.setWindowTitle(toQ(std::u16string(form::kCaption)));
    launcher_.hideProgress();
    announcement_->announce(toQ(summary));
}

}  // namespace morvel::qt
