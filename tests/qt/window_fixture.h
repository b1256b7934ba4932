#pragma once
// A main window whose dialogs and program end are answered by the test:
// nothing modal opens and the test process never ends early.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/main_window.h"

namespace morvel::testing {

struct ShownMessage {
    std::u16string text;
    std::u16string title;
    std::uint32_t style;
};

struct WindowDoubles {
    std::vector<ShownMessage> messages;
    std::vector<std::u16string> openFilters;  // "description|pattern" per dialog shown
    std::u16string openAnswer;                // what the file dialog returns
    int programEnds = 0;
};

inline std::unique_ptr<qt::MainWindow> makeWindow(WindowDoubles& doubles) {
    qt::DialogOverrides overrides;
    overrides.messageBox = [&doubles](const std::u16string& text, const std::u16string& title, std::uint32_t style) {
        doubles.messages.push_back({text, title, style});
    };
    overrides.openFile = [&doubles](const std::u16string& description, const std::u16string& pattern) {
        doubles.openFilters.push_back(description + u"|" + pattern);
        return doubles.openAnswer;
    };
    overrides.endProgram = [&doubles] { ++doubles.programEnds; };
    return std::make_unique<qt::MainWindow>(std::move(overrides));
}

}  // namespace morvel::testing
