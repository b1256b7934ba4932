// Files and folders named on the command line become rows, as dropped ones.
#include <optional>
#include <utility>

#include "app/frmUPXGUI.h"
#include "app/path_too_long.h"
#include "platform/codepage.h"
#include "platform/current_folder.h"
#include "platform/file_facts.h"

namespace morvel {

void frmUPXGUI::commandLineIntake(const std::vector<std::u16string>& names) {
    // A drop brings full names that the user saw in a file manager; a name
    // typed in a shell may be relative, and the list shows it as a file
    // manager would. Unlike a drop, the user typed the name, so a mistyped
    // one is named rather than left out in silence.
    std::vector<std::u16string> present;
    bool folderUnread = false;
    for (const std::u16string& name : names) {
        // Without a current folder no other stands in: a relative name
        // stays as it was typed rather than read from the root.
        std::optional<std::u16string> absolute = platform::absoluteFromCurrentFolder(name);
        if (!absolute && !std::exchange(folderUnread, true)) {
            AddLog(u"The current folder cannot be read: names relative to it are taken as they are", clrRed);
        }
        std::u16string full = absolute ? std::move(*absolute) : name;
        // A name the code page cannot hold, or a path too long for the
        // packer, is the drop's to name: no test of it here could be
        // trusted.
        if (platform::ansiHoldsExactly(full) && !pathTooLong(full) && !platform::fileAttributes(full)) {
            AddLog(u"Not added, no file or folder has this name: " + full, clrRed);
            continue;
        }
        present.push_back(std::move(full));
    }
    if (!present.empty()) dropIntake(present);
}

}  // namespace morvel
