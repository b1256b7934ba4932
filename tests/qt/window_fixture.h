#pragma once
// A main window whose dialogs and program end are answered by the test:
// nothing modal opens and the test process never ends early.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/main_window.h"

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
};

inline std::unique_ptr<qt::MainWindow> makeWindow(WindowDoubles& doubles) {
    qt::DialogOverrides overrides;
    overrides.messageBox = [&doubles](const std::u16string& text, const std::u16string& title, std::uint32_t style) {
        doubles.messages.push_back({text, title, style});
    };
    overrides.openFile = [&doubles](const std::vector<controls::FileFilter>& filters) {
        doubles.openFilters.push_back(filterText(filters));
        return doubles.openAnswer;
    };
    overrides.openFiles = [&doubles](const std::vector<controls::FileFilter>& filters) {
        doubles.openFilters.push_back(filterText(filters));
        return doubles.addAnswer;
    };
    overrides.chooseFolder = [&doubles] { return doubles.folderAnswer; };
    overrides.endProgram = [&doubles] { ++doubles.programEnds; };
    return std::make_unique<qt::MainWindow>(std::move(overrides));
}

}  // namespace morvel::testing
