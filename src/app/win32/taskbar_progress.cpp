/*
 * Keeps the run's progress as plain values and draws them on the taskbar button whenever an
 * interface to it exists. show and hide may come before buttonCreated: they only record the state
 * then, and buttonCreated applies it later.
 */
#include "app/win32/taskbar_progress.h"

namespace morvel::win32 {
namespace {

TaskbarProgress::Maker testMaker = nullptr;

ITaskbarList3* shellTaskbar() {
    ITaskbarList3* taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar))))
        return nullptr;
    // HrInit must succeed before the interface's other methods are used; on failure the reference
    // is given back.
    if (FAILED(taskbar->HrInit())) {
        taskbar->Release();
        return nullptr;
    }
    return taskbar;
}

}  // namespace

TaskbarProgress::~TaskbarProgress() {
    if (taskbar_) taskbar_->Release();
}

UINT TaskbarProgress::buttonCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void TaskbarProgress::setMakerForTesting(Maker maker) { testMaker = maker; }

void TaskbarProgress::buttonCreated() {
    // A second call replaces the interface, so the old reference goes first.
    if (taskbar_) taskbar_->Release();
    // Without a taskbar (no shell, no COM on this thread) the title alone
    // shows the run.
    taskbar_ = testMaker ? testMaker() : shellTaskbar();
    if (shown_) apply();
}

void TaskbarProgress::show(ULONGLONG done, ULONGLONG total, bool failed) {
    // A file's end and the next one's start show the same.
    if (shown_ && done == done_ && total == total_ && failed == failed_) return;
    shown_ = true;
    done_ = done;
    total_ = total;
    failed_ = failed;
    apply();
}

void TaskbarProgress::hide() {
    if (!shown_) return;
    shown_ = false;
    apply();
}

void TaskbarProgress::apply() {
    if (!taskbar_) return;
    if (!shown_) {
        taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
        return;
    }
    // The state is set on every change, as a failure can turn up midway through a run.
    taskbar_->SetProgressState(window_, failed_ ? TBPF_ERROR : TBPF_NORMAL);
    taskbar_->SetProgressValue(window_, done_, total_);
}

}  // namespace morvel::win32
