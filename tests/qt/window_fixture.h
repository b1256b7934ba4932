#pragma once
// A main window whose dialogs and program end are answered by the test:
// nothing modal opens and the test process never ends early.
#include <memory>

#include "app/qt/main_window.h"
#include "window_doubles.h"

namespace morvel::testing {

inline std::unique_ptr<qt::MainWindow> makeWindow(WindowDoubles& doubles) {
    return std::make_unique<qt::MainWindow>(answeredBy(doubles));
}

}  // namespace morvel::testing
