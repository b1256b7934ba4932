// Windows child processes: CreateProcessA with the pipe's write end as
// standard output and standard error. The write end is inherited by this
// child alone: it is inheritable only during the launch, and the attribute
// list names it as the one handle to hand over, so that a pipe of another
// run never stays open in a child. The child starts suspended and is put
// into a job of its own before it runs, so that whatever it starts belongs
// to the job too and terminate() can end them all.
#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/codepage.h"
#include "platform/command_line.h"
#include "platform/process.h"
#include "platform/unique_handle_windows.h"
#include "platform/windows_error_text.h"
#include "platform/windows_handle.h"

namespace morvel::platform {
namespace {

// Owns the attribute list of one launch.
class HandleList {
public:
    explicit HandleList(HANDLE* handle) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        initialised_ = true;
        ok_ = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handle, sizeof(HANDLE),
                                        nullptr, nullptr) != 0;
    }
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;
    ~HandleList() {
        if (initialised_) DeleteProcThreadAttributeList(get());
    }
    bool ok() const { return ok_; }
    LPPROC_THREAD_ATTRIBUTE_LIST get() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()); }

private:
    std::vector<char> storage_;
    bool initialised_ = false;
    bool ok_ = false;
};

// Makes a handle inheritable for as long as it lives.
class InheritableFor {
public:
    explicit InheritableFor(HANDLE h) : handle_(h) {
        ok_ = SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0;
    }
    InheritableFor(const InheritableFor&) = delete;
    InheritableFor& operator=(const InheritableFor&) = delete;
    ~InheritableFor() {
        if (ok_) SetHandleInformation(handle_, HANDLE_FLAG_INHERIT, 0);
    }
    bool ok() const { return ok_; }

private:
    HANDLE handle_;
    bool ok_ = false;
};

LaunchFailure failure(DWORD code, const std::string& program) {
    std::string text = systemMessage(code);
    // Some of the system's texts hold a place for the file's name.
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, program);
    return {static_cast<int>(code), fromAnsi(text)};
}

}  // namespace

struct ChildProcess::State {
    // Released in the reverse order: the process, the thread, the job.
    UniqueHandle job;  // none where the system refused one
    UniqueHandle thread;
    UniqueHandle process;
    DWORD id = 0;
};

ChildProcess::ChildProcess() = default;
ChildProcess::~ChildProcess() { close(); }
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}

std::optional<LaunchFailure> ChildProcess::launch(const std::string& commandLine, const std::string& startDir,
                                                  const PipeEnd& output) {
    close();
    if (commandLine.find('\0') != std::string::npos || startDir.find('\0') != std::string::npos)
        return failure(ERROR_INVALID_NAME, {});
    // Named as the application, the program is exactly that file: without
    // it the system would try the program's own folder, the current folder,
    // the system folders and PATH, and add ".exe", and so might run another
    // file than the one checked.
    const std::vector<std::string> args = splitCommandLine(commandLine);
    if (args.empty() || args[0].empty()) return failure(ERROR_FILE_NOT_FOUND, {});
    const std::string& program = args[0];
    if (!output.isOpen()) return failure(ERROR_INVALID_HANDLE, program);

    HANDLE out = toHandle(output.native());
    // One start at a time, though several threads may start children: the
    // write end is inheritable while its child is made, and a child made
    // meanwhile by another thread must not take it along, should the system
    // not keep to the handle list.
    static std::mutex starting;
    const std::lock_guard one(starting);
    const InheritableFor inheritable(out);
    if (!inheritable.ok()) return failure(GetLastError(), program);
    HandleList handles(&out);
    if (!handles.ok()) return failure(GetLastError(), program);

    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = nullptr;  // no standard input
    startup.StartupInfo.hStdOutput = out;
    startup.StartupInfo.hStdError = out;
    startup.lpAttributeList = handles.get();

    // Made first, so that nothing can fail between the launch and the
    // handles' owners.
    auto state = std::make_unique<State>();
    PROCESS_INFORMATION info{};
    // Wine reports a new process that died before it was set up (seen on a
    // loaded machine, about once in a few thousand starts) as an internal
    // error. Nothing of the program has run then, so it is started again.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        // CreateProcessA may write into the command line.
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                           EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED, nullptr,
                           startDir.empty() ? nullptr : startDir.c_str(), &startup.StartupInfo, &info))
            break;
        const DWORD code = GetLastError();
        if (code != ERROR_INTERNAL_ERROR || attempt == kAttempts) return failure(code, program);
    }
    state->process.reset(info.hProcess);
    state->thread.reset(info.hThread);
    state->id = info.dwProcessId;
    // Without a job (a system that refuses nested jobs) only the child
    // itself can be terminated; it still runs.
    state->job.reset(CreateJobObjectA(nullptr, nullptr));
    if (state->job.isOpen() && !AssignProcessToJobObject(state->job.get(), info.hProcess)) state->job.reset();
    if (ResumeThread(info.hThread) == static_cast<DWORD>(-1)) {
        const DWORD code = GetLastError();
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, INFINITE);
        return failure(code, program);
    }
    state_ = std::move(state);
    return std::nullopt;
}

bool ChildProcess::isOpen() const { return state_ != nullptr; }

std::int32_t ChildProcess::id() const { return state_ ? static_cast<std::int32_t>(state_->id) : 0; }

bool ChildProcess::hasEnded() {
    if (!state_) return true;
    return WaitForSingleObject(state_->process.get(), 0) == WAIT_OBJECT_0;
}

std::uint32_t ChildProcess::exitCode() {
    if (!state_) return kStillActive;
    DWORD code = kStillActive;
    if (!GetExitCodeProcess(state_->process.get(), &code)) return kStillActive;
    return code;
}

NativeWaitable ChildProcess::endedWaitable() const { return state_ ? fromHandle(state_->process.get()) : -1; }

bool ChildProcess::terminate(std::chrono::milliseconds grace) {
    const auto graceOver = std::chrono::steady_clock::now() + grace;
    askToEnd();
    return awaitEnd(graceOver);
}

void ChildProcess::askToEnd() {
    if (!state_) return;
    if (!state_->job.isOpen() || !TerminateJobObject(state_->job.get(), kTerminatedStatus))
        TerminateProcess(state_->process.get(), kTerminatedStatus);
}

bool ChildProcess::awaitEnd(std::chrono::steady_clock::time_point graceOver) {
    if (!state_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        graceOver + std::chrono::seconds(1) - std::chrono::steady_clock::now());
    const DWORD wait = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
    return WaitForSingleObject(state_->process.get(), wait) == WAIT_OBJECT_0;
}

void ChildProcess::close() {
    if (!state_) return;
    // The system keeps a child that still runs going, and forgets it when it
    // ends: nothing has to wait for it. The job is not set to end its
    // processes when its last handle goes, so closing it ends nobody.
    state_.reset();
}

}  // namespace morvel::platform
