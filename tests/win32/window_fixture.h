#pragma once
// A hidden main window whose dialogs and program end are answered by the
// test, with its settings file in a scratch folder of the test's own.
#include <gtest/gtest.h>
#include <ole2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/win32/dialog_pump.h"
#include "app/win32/main_window.h"
#include "platform/program_folder.h"
#include "scratch_folder.h"

namespace morvel::testing {

// Filters as "description|pattern|description|pattern".
inline std::u16string filterText(const std::vector<controls::FileFilter>& filters) {
    std::u16string text;
    for (const controls::FileFilter& f : filters)
        text += (text.empty() ? u"" : u"|") + f.description + u"|" + f.pattern;
    return text;
}

struct ShownMessage {
    std::u16string text;
    std::u16string title;
    std::uint32_t style;
};

struct WindowDoubles {
    std::vector<ShownMessage> messages;
    std::vector<std::u16string> openFilters;  // filterText() per file dialog shown
    std::u16string openAnswer;                // what the packer's file dialog returns
    std::vector<std::u16string> addAnswer;    // what the dialog of Add files returns
    std::u16string folderAnswer;              // what the dialog of Add folder returns
    int programEnds = 0;
    std::function<void()> onEnd;  // runs where the program would have ended
};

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
        win32::DialogOverrides overrides;
        overrides.messageBox = [this](const std::u16string& text, const std::u16string& title, std::uint32_t style) {
            doubles.messages.push_back({text, title, style});
        };
        overrides.openFile = [this](const std::vector<controls::FileFilter>& filters) {
            doubles.openFilters.push_back(filterText(filters));
            return doubles.openAnswer;
        };
        overrides.openFiles = [this](const std::vector<controls::FileFilter>& filters) {
            doubles.openFilters.push_back(filterText(filters));
            return doubles.addAnswer;
        };
        overrides.chooseFolder = [this] { return doubles.folderAnswer; };
        overrides.endProgram = [this] {
            ++doubles.programEnds;
            if (doubles.onEnd) doubles.onEnd();
        };
        window = std::make_unique<win32::MainWindow>(std::move(overrides));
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
