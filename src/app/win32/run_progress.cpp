/*
 * Passes each step of a run on to the window's title, the taskbar button and, at the end, the
 * screen reader.
 */
#include "app/win32/run_progress.h"

#include "app/form_table.h"
#include "app/run_caption.h"

namespace morvel::win32 {

void Win32RunProgress::fileStarted(std::int32_t file, std::int32_t files, bool failed) {
    SetWindowTextW(window_, wide(runCaption(file, files)));
    // file counts from 1: starting file 3 of 60 shows 2 of 60 done.
    taskbar_.show(static_cast<ULONGLONG>(file - 1), static_cast<ULONGLONG>(files), failed);
}

void Win32RunProgress::fileDone(std::int32_t done, std::int32_t files, bool failed) {
    taskbar_.show(static_cast<ULONGLONG>(done), static_cast<ULONGLONG>(files), failed);
}

void Win32RunProgress::runOver(const std::u16string& summary) {
    SetWindowTextW(window_, wide(std::u16string(form::kCaption)));
    taskbar_.hide();
    announcement_.announce(summary);
}

}  // namespace morvel::win32
