#pragma once
// A hidden main window whose dialogs and program end are answered by the
// test, with its settings file in a scratch folder of the test's own.
#include <gtest/gtest.h>
#include <ole2.h>

#include <memory>
#include <string>

#include "app/win32/dialog_pump.h"
#include "app/win32/main_window.h"
#include "platform/program_folder.h"
#include "scratch_folder.h"
#include "window_doubles.h"

namespace morvel::testing {

// ANSI names of the scratch folder as the program's UTF-16 texts (the
// fixtures use ASCII names).
inline std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
inline std::string ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        platform::setProgramFolderForTesting(u16(folder.root()));
    }
    void TearDown() override {
        window.reset();
        win32::installDialogPump(nullptr);
        platform::setProgramFolderForTesting(std::nullopt);
        OleUninitialize();
    }

    win32::MainWindow& makeWindow() {
        window = std::make_unique<win32::MainWindow>(answeredBy(doubles));
        win32::installDialogPump(window->window());
        return *window;
    }

    // A window after its Load event, as the user first sees it.
    win32::MainWindow& loadedWindow() {
        makeWindow().load();
        return *window;
    }

    ScratchFolder folder;
    WindowDoubles doubles;
    std::unique_ptr<win32::MainWindow> window;
};

}  // namespace morvel::testing
