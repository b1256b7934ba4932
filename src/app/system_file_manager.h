#pragma once
// The file manager control of both windows: the platform's own, or a
// test's stand-in (app/dialog_overrides.h).
#include <utility>

#include "app/controls.h"
#include "app/dialog_overrides.h"
#include "platform/file_manager.h"

namespace morvel {

class SystemFileManager final : public controls::FileManager {
public:
    explicit SystemFileManager(ShowInFolderFn override = {}) : override_(std::move(override)) {}
    std::optional<std::u16string> showInFolder(const std::u16string& file) override {
        if (override_) return override_(file);
        return platform::showInFileManager(file);
    }

private:
    ShowInFolderFn override_;
};

}  // namespace morvel
