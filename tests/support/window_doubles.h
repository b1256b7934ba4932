#pragma once
// What a window test answers in place of the real window's dialogs and
// program end, and what they were asked: both toolkits' window tests (Qt,
// Win32) hand answeredBy(doubles) to their MainWindow.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/dialog_overrides.h"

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
    std::vector<std::u16string> openFolders;  // the packer's file dialog's start folder, per dialog
    std::u16string openAnswer;                // what the packer's file dialog returns
    std::vector<std::u16string> addAnswer;    // what the dialog of Add files returns
    std::u16string folderAnswer;              // what the dialog of Add folder returns
    std::vector<std::u16string> addFolders;   // the start folder of each Add files / Add folder dialog
    std::vector<std::u16string> saveFilters;  // filterText() per save dialog shown
    std::vector<std::u16string> saveNames;    // the name each save dialog offered
    std::u16string saveAnswer;                // what the save dialog returns
    std::vector<std::u16string> shownInFolder;  // the files the file manager was asked to show
    int programEnds = 0;
    std::function<void()> onEnd;  // runs where the program would have ended
};

// Overrides that record into doubles and answer from it; doubles must
// outlive the window.
inline DialogOverrides answeredBy(WindowDoubles& doubles) {
    DialogOverrides overrides;
    overrides.messageBox = [&doubles](const std::u16string& text, const std::u16string& title, std::uint32_t style) {
        doubles.messages.push_back({text, title, style});
    };
    overrides.openFile = [&doubles](const std::vector<controls::FileFilter>& filters,
                                    const std::u16string& startFolder) {
        doubles.openFilters.push_back(filterText(filters));
        doubles.openFolders.push_back(startFolder);
        return doubles.openAnswer;
    };
    overrides.openFiles = [&doubles](const std::vector<controls::FileFilter>& filters,
                                     const std::u16string& startFolder) {
        doubles.openFilters.push_back(filterText(filters));
        doubles.addFolders.push_back(startFolder);
        return doubles.addAnswer;
    };
    overrides.chooseFolder = [&doubles](const std::u16string& startFolder) {
        doubles.addFolders.push_back(startFolder);
        return doubles.folderAnswer;
    };
    overrides.saveFile = [&doubles](const std::vector<controls::FileFilter>& filters,
                                    const std::u16string& defaultName) {
        doubles.saveFilters.push_back(filterText(filters));
        doubles.saveNames.push_back(defaultName);
        return doubles.saveAnswer;
    };
    overrides.showInFolder = [&doubles](const std::u16string& file) -> std::optional<std::u16string> {
        doubles.shownInFolder.push_back(file);
        return std::nullopt;
    };
    overrides.endProgram = [&doubles] {
        ++doubles.programEnds;
        if (doubles.onEnd) doubles.onEnd();
    };
    return overrides;
}

}  // namespace morvel::testing
