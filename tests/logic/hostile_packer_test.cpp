// Packers that end badly or write what a packer should not, on every
// platform.
#include "hostile_packer.h"

namespace morvel::testing {
namespace {

// The printable ASCII bytes in order, as the binary knob writes them.
std::u16string printableRun() {
    std::u16string s;
    // From the space, 0x20, to the tilde, 0x7E: 95 characters. DEL, 0x7F, is not printable and
    // ends the loop.
    for (char16_t c = 0x20; c < 0x7F; ++c) s += c;
    return s;
}

// Codes 1 and 2 are the packer's own, so their rows hold no message about the exit code, as those
// for 3 and 255 do. Both samples of unbroken output run on from z to a.
const MisbehaviourCase kCases[] = {
    {"exits 255", {{"FAKEUPX_EXIT", "255"}}, u"The packer ended with exit code 255", false, u"Packed 1 file."},
    {"exits 3", {{"FAKEUPX_EXIT", "3"}}, u"The packer ended with exit code 3", false, u"Packed 1 file."},
    {"its own error code 1", {{"FAKEUPX_EXIT", "1"}}, u"", false, u"Packed 1 file."},
    {"its own warning code 2", {{"FAKEUPX_EXIT", "2"}}, u"", false, u"Packed 1 file."},
    {"writes 100 MB", {{"FAKEUPX_WRITE_MB", "100"}}, u"", true, u"filler line 16000 "},
    {"writes binary bytes and NULs", {{"FAKEUPX_BINARY", "1"}}, u"", false, printableRun()},
    {"writes no line breaks", {{"FAKEUPX_NO_NEWLINES", "300000"}}, u"", false,
     u"abcdefghijklmnopqrstuvwxyzabcdefgh"},
    {"writes 2 MB without line breaks", {{"FAKEUPX_NO_NEWLINES", "2000000"}}, u"", true,
     u"xyzabcdefghijklmnopqrstuvwxyzabc"},
    {"errors on stderr, exits 255", {{"FAKEUPX_STDERR", "1"}, {"FAKEUPX_EXIT", "255"}},
     u"The packer ended with exit code 255", false, u"Packed 1 file."},
};

// Joins a table row to the fixture, so each row runs as a separate test with its own SetUp and
// TearDown.
class MisbehavingPacker : public HostilePackerTest, public ::testing::WithParamInterface<MisbehaviourCase> {};

TEST_P(MisbehavingPacker, RunEndsAndTheNextWorks) { runsToItsEnd(GetParam()); }

// GoogleTest refuses duplicate parameter names, so what caseName makes of a new row must differ
// from the rest.
INSTANTIATE_TEST_SUITE_P(Knobs, MisbehavingPacker, ::testing::ValuesIn(kCases), caseName);

}  // namespace
}  // namespace morvel::testing
