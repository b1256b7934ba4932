// The "Packers at once" submenu of the file list.
#include "app/frmUPXGUI.h"

#include "app/batch_run.h"
#include "platform/usable_cores.h"

namespace morvel {

std::vector<PackersMenuEntry> frmUPXGUI::packersMenu() const {
    return morvel::packersMenu(packers_, platform::usableCores());
}

void frmUPXGUI::lstFiles_ChoosePackers(std::int32_t setting) {
    // Only the start of a run gives the run its packers: a run in progress
    // keeps those it started with.
    if (validPackers(setting)) packers_ = setting;
}

void frmUPXGUI::applyPackers() { run_->setPackers(packersFor(packers_, platform::usableCores())); }

}  // namespace morvel
