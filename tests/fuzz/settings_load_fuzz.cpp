// The window's start on a settings file of any bytes, through its logic with
// fake controls: the start always succeeds (no message box, no end of the
// program), every control holds a value it can take, and a close followed
// by a new start shows the same window.
#include <cstddef>
#include <cstdint>
#include <string>

#include <cstdlib>

#include "app/packer_search.h"
#include "fake_controls.h"
#include "fuzz_scratch.h"
#include "platform/codepage.h"
#include "platform/computer_name.h"
#include "platform/portable_path.h"
#include "platform/program_folder.h"

namespace {

using morvel::fuzzing::fail;
using morvel::testing::FakeWindow;

const std::string& settingsPath() {
    static const std::string path = [] {
        const std::string& folder = morvel::fuzzing::scratchFolder();
        morvel::platform::setProgramFolderForTesting(morvel::platform::fromAnsi(folder));
        morvel::platform::setComputerNameForTesting("alpha");
        // The packer search of the start looks in no folder of the
        // machine's.
        ::setenv("PATH", "", 1);
        return folder + "/Settings.ini";
    }();
    return path;
}

void checkStarted(const FakeWindow& w) {
    if (w.programEnd.ends != 0 || !w.messageBox.shown.empty()) fail("the program did not start");
    for (const auto* box : {&w.chkPortable, &w.chkSubfolders, &w.chkBackups}) {
        if (box->state < 0 || box->state > 2) fail("a check box holds a state it cannot take");
    }
    if (w.cboCompression.index < -1 || w.cboCompression.index > 10) fail("bad compression index");
    if (w.cboSilence.index < -1 || w.cboSilence.index > 3) fail("bad silence index");
    int selected = 0;
    for (const auto* o : w.options) selected += o->selected;
    if (selected != 1) fail("bad option buttons");
    if (w.rtbLog.all.rfind(u"Welcome to Morvel - a UPX GUI by Brenlow\n", 0) != 0) fail("no welcome lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = settingsPath();
    morvel::fuzzing::writeWhole(path, data, size);

    FakeWindow first;
    first.frm.Form_Load();
    checkStarted(first);

    // The close saves what the window shows (and would end the program).
    first.frm.Form_Unload();
    if (first.programEnd.ends != 1) fail("the close did not end the program");
    FakeWindow second;
    second.frm.Form_Load();
    checkStarted(second);
    // Nothing after the welcome lines but, for a packer path that names
    // nothing, where the packer was looked for.
    static const std::u16string welcome = u"-------------------------------------------------\n\n";
    static const std::u16string searched = welcome + morvel::packerSearchLine(morvel::findPackerOn(u"")) + u"\n";
    if (!second.rtbLog.all.ends_with(welcome) && !second.rtbLog.all.ends_with(searched))
        fail("a value saved at the close did not read back");

    // In portable mode the packer path's first character is the program's
    // own drive letter ("/" here) once it has been saved.
    // A path with a line break or NUL inside cannot be written; the file
    // then keeps the one it had.
    // A packer below the program folder is kept relative to it.
    std::u16string path1 = first.txtUPXSource.value;
    if (first.chkPortable.state == 1) {
        const std::u16string folder = morvel::platform::programFolder();
        path1 = morvel::platform::portablePath(u"/", morvel::platform::portableRest(path1, folder), folder);
    }
    const bool storable = path1.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string::npos;
    if (storable && second.txtUPXSource.value != path1) fail("the packer path changed over a close and a start");
    if (second.chkPortable.state != first.chkPortable.state || second.chkSubfolders.state != first.chkSubfolders.state ||
        second.chkBackups.state != first.chkBackups.state || second.optCompress.selected != first.optCompress.selected ||
        second.optTest.selected != first.optTest.selected || second.optList.selected != first.optList.selected ||
        second.cboCompression.index != first.cboCompression.index || second.cboSilence.index != first.cboSilence.index)
        fail("an option changed over a close and a start");
    return 0;
}
