// The logic tests' fakes keep the contracts the real controls keep.
#include "control_contracts.h"
#include "fake_controls.h"

namespace morvel::testing {
namespace {

// The adapter ControlContracts is instantiated with: the shared suite reaches the fakes through
// these members, so their names and signatures must fit what it calls.
struct FakeToolkit {
    FakeWindow window;
    // The list is positional and must follow the order Controls expects. window is declared first
    // because members are initialised in declaration order, and this initialiser uses its parts.
    frmUPXGUI::Controls all{window.lstFiles,  window.txtUPXSource, window.chkSubfolders,  window.chkPortable,
                            window.chkBackups, window.optCompress, window.optTest,        window.optDecompress,
                            window.optList,    window.cboCompression, window.cboSilence, window.rtbLog,
                            window.cmdCompress, window.cdlUPX,     window.messageBox,  window.programEnd,
                            window.cdlAddFiles, window.doubleClickTime, window.runProgress,
                            window.packerOptions, window.cdlSaveLog, window.fileManager};
    const frmUPXGUI::Controls& controls() { return all; }
    // The cast is not checked at run time, so box must be one of this window's fakes.
    void type(controls::ComboBox& box, std::u16string_view keys) { static_cast<FakeComboBox&>(box).type(keys); }
    // at() throws for a position past the end; a negative p turns into a huge index and throws
    // too.
    std::uint32_t colourAt(std::int64_t p) { return window.rtbLog.colours.at(static_cast<std::size_t>(p)); }
    bool centredAt(std::int64_t p) { return window.rtbLog.alignments.at(static_cast<std::size_t>(p)) == 2; }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, ControlContracts, ::testing::Types<FakeToolkit>);

}  // namespace morvel::testing
