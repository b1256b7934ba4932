// A run shows its progress in the window's title and on its taskbar button:
// the file in progress of the run's files and the share of them done, red
// once a file has failed, and nothing once the run is over. The taskbar is a recording stand-in for the
// shell's; the shell's own is used as far as Wine has one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win32/taskbar_progress.h"
#include "platform/codepage.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

std::string packerPath() {
    char full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameA(FAKEUPX_PATH, MAX_PATH, full, nullptr);
    return n > 0 && n < MAX_PATH ? std::string(full, n) : std::string(FAKEUPX_PATH);
}

std::u16string titleOf(HWND window) {
    wchar_t text[128] = {};
    const int n = GetWindowTextW(window, text, 128);
    return win32::fromWide(text, static_cast<std::size_t>(n));
}

// Each call as "title | what": the window's title when the taskbar is told.
struct RecordingTaskbar final : ITaskbarList3 {
    std::vector<std::u16string> calls;
    HWND window = nullptr;
    ULONG references = 1;

    void record(HWND hwnd, const std::u16string& what) {
        calls.push_back(titleOf(hwnd) + u" | " + what + (hwnd == window ? u"" : u" (another window)"));
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND hwnd, ULONGLONG done, ULONGLONG total) override {
        record(hwnd, u"value " + platform::fromAnsi(std::to_string(done) + "/" + std::to_string(total)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND hwnd, TBPFLAG state) override {
        const char16_t* name = state == TBPF_NOPROGRESS ? u"no progress"
                               : state == TBPF_NORMAL   ? u"normal"
                               : state == TBPF_ERROR    ? u"error"
                                                        : u"other";
        record(hwnd, name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }
};

RecordingTaskbar* recording = nullptr;
ITaskbarList3* makeRecording() {
    recording->AddRef();
    return recording;
}

class RunProgressTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        recording = &taskbar;
    }
    void TearDown() override {
        SetEnvironmentVariableA("FAKEUPX_EXIT", nullptr);
        win32::TaskbarProgress::setMakerForTesting(nullptr);
        WindowTest::TearDown();
        recording = nullptr;
        EXPECT_EQ(taskbar.references, 1u) << "the window kept a reference to the taskbar";
    }
    win32::MainWindow& windowWithTwoRows() {
        win32::MainWindow& w = loadedWindow();
        taskbar.window = w.window();
        folder.file("a.exe", std::string(30000, 'a'));
        folder.file("b.exe", std::string(30000, 'b'));
        w.controls().txtUPXSource.setText(platform::fromAnsi(packerPath()));
        w.controls().lstFiles.addItems({platform::fromAnsi(folder / "a.exe"), platform::fromAnsi(folder / "b.exe")});
        return w;
    }
    void compress(win32::MainWindow& w) { SendMessageW(w.widgets().cmdCompress, BM_CLICK, 0, 0); }
    RecordingTaskbar taskbar;
};

// Each file's start and end, the end full; a failed file turns the button
// red for the rest of the run, the run's last file too.
TEST_F(RunProgressTest, TitleAndTaskbarButtonFollowTheRun) {
    struct Case {
        const char* run;
        const char* exitCode;  // FAKEUPX_EXIT for every file
        bool oneRow;           // a.exe alone
        std::vector<std::u16string> calls;
    };
    const Case cases[] = {
        {"all done", nullptr, false,
         {u"Morvel - 1 of 2 | normal", u"Morvel - 1 of 2 | value 0/2", u"Morvel - 1 of 2 | normal",
          u"Morvel - 1 of 2 | value 1/2", u"Morvel - 2 of 2 | normal", u"Morvel - 2 of 2 | value 2/2",
          u"Morvel | no progress"}},
        {"failed from the first", "3", false,
         {u"Morvel - 1 of 2 | normal", u"Morvel - 1 of 2 | value 0/2", u"Morvel - 1 of 2 | error",
          u"Morvel - 1 of 2 | value 1/2", u"Morvel - 2 of 2 | error", u"Morvel - 2 of 2 | value 2/2",
          u"Morvel | no progress"}},
        {"the run's last file failed", "3", true,
         {u"Morvel - 1 of 1 | normal", u"Morvel - 1 of 1 | value 0/1", u"Morvel - 1 of 1 | error",
          u"Morvel - 1 of 1 | value 1/1", u"Morvel | no progress"}},
    };
    win32::TaskbarProgress::setMakerForTesting(&makeRecording);
    win32::MainWindow& w = windowWithTwoRows();
    // The button is there once the shell says so.
    SendMessageW(w.window(), win32::TaskbarProgress::buttonCreatedMessage(), 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        if (c.oneRow) w.controls().lstFiles.removeItems({1});
        taskbar.calls.clear();
        SetEnvironmentVariableA("FAKEUPX_EXIT", c.exitCode);
        compress(w);
        EXPECT_EQ(taskbar.calls, c.calls);
        EXPECT_EQ(titleOf(w.window()), u"Morvel");
    }
}

// Before the shell has made the button, the taskbar is not touched and the
// title alone shows the run; a button made after the run shows nothing.
TEST_F(RunProgressTest, TaskbarOnlyOnceTheButtonExists) {
    win32::TaskbarProgress::setMakerForTesting(&makeRecording);
    win32::MainWindow& w = windowWithTwoRows();
    compress(w);
    EXPECT_TRUE(taskbar.calls.empty());
    EXPECT_EQ(titleOf(w.window()), u"Morvel");
    EXPECT_EQ(w.controls().lstFiles.rowMark(1), controls::RowMark::Done);

    SendMessageW(w.window(), win32::TaskbarProgress::buttonCreatedMessage(), 0, 0);
    EXPECT_TRUE(taskbar.calls.empty()) << "no run, no progress";
}

// The shell's own taskbar list, as far as the system has one: the run and
// its title are the same with it.
TEST_F(RunProgressTest, TheShellsTaskbar) {
    win32::MainWindow& w = windowWithTwoRows();
    SendMessageW(w.window(), win32::TaskbarProgress::buttonCreatedMessage(), 0, 0);
    compress(w);
    EXPECT_EQ(titleOf(w.window()), u"Morvel");
    EXPECT_EQ(w.controls().lstFiles.rowMark(0), controls::RowMark::Done);
    EXPECT_EQ(w.controls().lstFiles.rowMark(1), controls::RowMark::Done);
}

}  // namespace
}  // namespace morvel::testing
