// Tests of the stand-in packer: run the built program on real files, on
// every platform; what only one platform has is in the _posix and
// _windows files beside this one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "argv_log.h"
#include "fakeupx_fixture.h"
#include "run_upx.h"

namespace fakeupx::testing {
namespace {

// For each content and level, one file goes through pack, test, list and unpack in that order, and
// each step relies on the state the previous one left. Packing is asserted rather than expected,
// because the later steps would mean nothing on a file that is still plain.
TEST_F(FakeUpx, EveryLevelPacksAndRestoresEveryContent) {
    const std::vector<std::string> levels{"-1", "-5", "-9", "--best", "--brute", "-0"};
    struct Content {
        const char* name;
        std::string bytes;
        // False for the single byte: the 19-byte header alone is larger than that content, so its
        // packed form cannot be smaller. The round trip is still checked.
        bool shrinks;
    };
    const std::vector<Content> contents{
        {"small text", smallText(), true},
        {"300 KB mixed", mixed300k(), true},
        {"all byte values", allByteValues(), true},
        {"one byte", "x", false},
        {"70,000 equal bytes", std::string(70000, 'z'), true},
    };
    for (const Content& c : contents) {
        std::map<std::string, std::size_t> packedSize;
        for (const std::string& level : levels) {
            SCOPED_TRACE(std::string(c.name) + " at " + level);
            const std::string file = path("data.bin");
            write("data.bin", c.bytes);

            RunResult r = runUpx({level, file});
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_NE(r.line(6).rfind("upx", 0), 0u) << r.output;
            EXPECT_NE(r.line(6).find(file), std::string::npos) << r.output;
            EXPECT_EQ(r.line(8), "Packed 1 file.") << r.output;
            const std::string packedBytes = read("data.bin");
            EXPECT_EQ(packedBytes.substr(0, kMagic.size()), kMagic);
            if (c.shrinks) {
                EXPECT_LT(packedBytes.size(), c.bytes.size());
            }
            packedSize[level] = packedBytes.size();

            r = runUpx({"-t", file});
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(r.line(6), "tested ok   " + file) << r.output;

            r = runUpx({"-l", file});
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_NE(r.line(6).find(std::to_string(c.bytes.size())), std::string::npos) << r.output;
            // These bytes were read right after packing, so a change made by the test run before
            // the listing would show up here too.
            EXPECT_EQ(read("data.bin"), packedBytes) << "listing changed the file";

            r = runUpx({"-d", file});
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(r.line(8), "Unpacked 1 file.") << r.output;
            // Compared inside EXPECT_TRUE so that a mismatch does not print up to 300 KB of binary
            // data twice.
            EXPECT_TRUE(read("data.bin") == c.bytes) << "not restored byte for byte";
            EXPECT_EQ(entries(), 1u) << "a temporary file was left behind";
        }
        SCOPED_TRACE(c.name);
        // Equality is allowed here because a content as small as one byte may leave the levels
        // nothing to gain. The strict comparison follows on the mixed content.
        EXPECT_LE(packedSize["--brute"], packedSize["-1"]) << "the levels make no difference";
    }
    // The mixed content is large enough for the effort to show.
    const std::string mixed = mixed300k();
    // Two copies are needed: packing one file a second time would be refused as already packed,
    // with exit code 2.
    write("a", mixed);
    write("b", mixed);
    ASSERT_EQ(runUpx({"-1", path("a")}).exitCode, 0);
    ASSERT_EQ(runUpx({"--brute", path("b")}).exitCode, 0);
    EXPECT_LT(read("b").size(), read("a").size());
}

// Each case prepares a file state, records it, runs one option and then checks three things: the
// report, the untouched file and the absence of leftovers.
TEST_F(FakeUpx, ReportsEachFaultOnLineSixAndKeepsTheFile) {
    enum class Setup { Plain, Packed, Damaged, BadChecksum, Missing, Empty, Text };
    // As the real packer: 2 nothing to do, 1 an error.
    struct Case {
        const char* label;
        Setup setup;
        const char* option;
        const char* reason;  // the start of the reason after "upx: <name>: "
        int exitCode;
        const char* summary;  // line 8
    };
    const Case cases[] = {
        {"pack a packed file", Setup::Packed, "-9", "AlreadyPackedException: already packed by UPX", 2, "Packed 0 files."},
        {"unpack a plain file", Setup::Plain, "-d", "NotPackedException: not packed by UPX", 2, "Unpacked 0 files."},
        {"test a plain file", Setup::Plain, "-t", "NotPackedException: not packed by UPX", 2, "Tested 0 files."},
        {"list a plain file", Setup::Plain, "-l", "NotPackedException: not packed by UPX", 2, "Listed 0 files."},
        {"pack a text file", Setup::Text, "-9", "UnknownExecutableFormatException", 1, "Packed 0 files."},
        {"pack a missing file", Setup::Missing, "-9", "not found", 1, "Packed 0 files."},
        {"unpack a missing file", Setup::Missing, "-d", "not found", 1, "Unpacked 0 files."},
        {"test a damaged file", Setup::Damaged, "-t", "Exception: compressed data violation", 1,
         "Tested 1 file: 0 ok, 1 error."},
        {"unpack a damaged file", Setup::Damaged, "-d", "damaged", 1, "Unpacked 0 files."},
        {"test a file whose checksum is off", Setup::BadChecksum, "-t", "Exception: compressed data violation", 1,
         "Tested 1 file: 0 ok, 1 error."},
        {"unpack a file whose checksum is off", Setup::BadChecksum, "-d", "damaged", 1, "Unpacked 0 files."},
        {"pack an empty file", Setup::Empty, "-9", "empty file", 2, "Packed 0 files."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string f = c.setup == Setup::Text ? "f.txt" : "f";
        // Both possible names are cleared, since the previous case may have used the other one and
        // its file would upset the count of entries at the end. Removing a name that does not
        // exist is no error.
        fs::remove(path("f"));
        fs::remove(path("f.txt"));
        switch (c.setup) {
            case Setup::Plain: write(f, smallText()); break;
            // Called for its effect on the file; the returned bytes are not needed. It checks the
            // exit code of the packing run itself.
            case Setup::Packed: packed(f, smallText()); break;
            case Setup::Damaged:
            case Setup::BadChecksum: {
                // For a packed size of 119 bytes the damaged position would be 19 + 100 / 2 = 69,
                // inside the payload, while position 13 lies within the header.
                std::string bytes = packed(f, smallText());
                // The middle of the payload, or the checksum field: the data
                // then expands well and only the checksum can tell.
                const std::size_t at = c.setup == Setup::Damaged
                                           ? kHeaderSize + (bytes.size() - kHeaderSize) / 2
                                           : 13;
                // XOR with a nonzero value changes the byte whatever it held: 0x00 becomes 0x5a,
                // and 0x5a becomes 0x00. Storing a fixed value could happen to match what was
                // there.
                bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
                write(f, bytes);
                break;
            }
            case Setup::Missing: break;
            case Setup::Empty: write(f, ""); break;
            case Setup::Text: write(f, "a text file, no program\n"); break;
        }
        // Recorded before the run so that the missing file is covered as well: it must not come
        // into being, and the folder must stay empty.
        const bool existed = fs::exists(path(f));
        const std::string before = existed ? read(f) : "";

        const RunResult r = runUpx({c.option, path(f)});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        // Finding the text at position 0 is a prefix test, so a reason may continue after the part
        // given in the table.
        EXPECT_EQ(r.line(6).rfind("upx: " + path(f) + ": " + c.reason, 0), 0u) << r.output;
        EXPECT_EQ(r.line(8), c.summary) << r.output;
        EXPECT_EQ(fs::exists(path(f)), existed);
        if (existed) {
            EXPECT_TRUE(read(f) == before) << "the file was changed";
        }
        EXPECT_EQ(entries(), existed ? 1u : 0u) << "a temporary file was left behind";
    }
}

TEST_F(FakeUpx, QuietLevelsDropBannerThenAllButErrors) {
    struct Case {
        std::vector<std::string> options;
        // Without options: 4 banner lines, 2 headings, 3 files, an empty line and the summary make
        // 11, with the third file at index 8. Dropping the banner takes 4 off both numbers, giving
        // 7 and 4. With -qq the error line alone remains, at index 0.
        std::size_t lineCount;
        std::size_t errorLine;
    };
    const Case cases[] = {
        {{}, 11, 8},
        {{"-q"}, 7, 4},
        {{"-qq"}, 1, 0},
        {{"-q", "-9"}, 7, 4},
    };
    for (const Case& c : cases) {
        std::string label = "options:";
        for (const auto& o : c.options) label += " " + o;
        SCOPED_TRACE(label);
        // Written anew for each case, because the previous run left both files packed and they
        // would be refused.
        write("a", smallText());
        write("b", smallText());
        std::vector<std::string> args = c.options;
        // The missing name goes last, so its error follows the two results, and the two good files
        // must be packed despite it.
        for (const char* name : {"a", "b", "missing"}) args.push_back(path(name));

        const RunResult r = runUpx(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.lines().size(), c.lineCount) << r.output;
        EXPECT_EQ(r.line(c.errorLine), "upx: " + path("missing") + ": not found") << r.output;
        // At -qq the single line is the error itself, so there is no summary to look for.
        if (c.lineCount > 1) {
            EXPECT_EQ(r.lines().back(), "Packed 2 files.") << r.output;
        }
        EXPECT_EQ(read("a").substr(0, kMagic.size()), kMagic);
    }
}

TEST_F(FakeUpx, TellsNamesThatStartWithADashFromOptions) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        // An empty list also marks the usage error case, where b must keep its plain contents.
        std::vector<std::string> packedFiles;  // made beforehand, expected packed after
        int exitCode;
        std::string expectedLine;  // somewhere in the output, when set
    };
    const Case cases[] = {
        {"the last argument is always a name", {"-9", "-d"}, {"-d"}, 0, ""},
        {"an existing name before the last", {"-foo", "b"}, {"-foo", "b"}, 0, ""},
        {"after --, options are names", {"--", "-q", "b"}, {"-q", "b"}, 0, ""},
        {"an unknown option", {"-x", "b"}, {}, 1, "upx: unknown option -x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        removeAll();
        write("b", smallText());
        for (const auto& name : c.packedFiles) write(name, smallText());

        // The run starts in the test's folder so that names can be passed bare. Through path()
        // they would begin with the folder's path and no longer with a dash.
        const RunResult r = runUpx(c.args, {}, folder.root());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_EQ(r.line(0).find("NOT the real UPX") != std::string::npos, true) << r.output;
        for (const auto& name : c.packedFiles) {
            EXPECT_EQ(read(name).substr(0, kMagic.size()), kMagic) << name << " not packed";
        }
        if (c.packedFiles.empty()) {
            EXPECT_EQ(read("b"), smallText()) << "a usage error must touch nothing";
        }
        // The whole output is searched, so the case does not depend on where the message stands.
        if (!c.expectedLine.empty()) {
            const auto lines = r.lines();
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.expectedLine), lines.end()) << r.output;
        }
    }
}

// On Windows the arguments pass through one command line and its quoting.
TEST_F(FakeUpx, ArgvLogKeepsAwkwardArgumentsByteForByte) {
    // Both runs write to this one log, so the comparison covers the boundary between runs and
    // their order as well as the arguments, including the empty one.
    const std::string log = path("argv.log");
    std::vector<std::vector<std::string>> runs{
        {"-9", "-qq", "name with  blanks", "quote\"d \"name\"", "-leading dash", "caf\xE9 \x80", "", "tab\there",
         "ends in a backslash\\", "C:\\Tools\\App.exe"},
        {"-d", "\\\\server\\share\\a b.exe"},
    };
#ifndef _WIN32
    // The same vector serves as input and as expected value, so an argument added here is checked
    // without further change.
    runs[0].push_back("\xff\xfe\x80 not utf-8");
    runs[0].push_back("line\nbreak");
#endif
    // The results are dropped on purpose: these arguments are chosen for their bytes, and what the
    // log holds is all that counts.
    for (const auto& args : runs) runUpx(args, {"FAKEUPX_ARGV_LOG=" + log});
    EXPECT_EQ(readArgvLog(log), runs);
}

TEST_F(FakeUpx, KnobsShapeOutputAndEnd) {
    struct Case {
        std::string knob;
        std::function<void(const RunResult&)> check;
    };
    // Built byte by byte because it starts with a zero byte, at which a string made from a plain
    // literal would end.
    const std::string block = [] {
        std::string b;
        for (int i = 0; i < 256; ++i) b.push_back(static_cast<char>(i));
        return b;
    }();
    // Searches the raw output instead of a fixed line, since some knobs insert text ahead of the
    // summary. The breaks on both sides make sure the summary is a whole line. The failure message
    // is cut at 2000 bytes because FAKEUPX_WRITE_MB yields about a megabyte.
    const auto completeReport = [](const RunResult& r) {
        EXPECT_NE(r.output.find(kBreak + "Packed 1 file." + kBreak), std::string::npos) << r.output.substr(0, 2000);
    };
    const std::vector<Case> cases{
        {"FAKEUPX_EXIT=7", [&](const RunResult& r) { EXPECT_EQ(r.exitCode, 7); completeReport(r); }},
#ifdef _WIN32
        // The C runtime ends the program with code 3 for the signals it knows.
        {"FAKEUPX_SIGNAL=22", [&](const RunResult& r) { EXPECT_EQ(r.exitCode, 3); completeReport(r); }},
#else
        {"FAKEUPX_SIGNAL=9", [&](const RunResult& r) { EXPECT_EQ(r.signal, 9); completeReport(r); }},
#endif
        {"FAKEUPX_SLEEP_MS=30", [&](const RunResult& r) { EXPECT_EQ(r.exitCode, 0); completeReport(r); }},
        {"FAKEUPX_GRANDCHILD_MS=100",
         [&](const RunResult& r) { EXPECT_EQ(r.exitCode, 0); completeReport(r); }},
        {"FAKEUPX_BINARY=1",
         [&](const RunResult& r) {
             // Two blocks in a row also cover the step from byte 255 back to 0, and any
             // translation of line breaks or loss of zero bytes would break the match.
             EXPECT_NE(r.output.find(block + block), std::string::npos);
             completeReport(r);
         }},
        {"FAKEUPX_NO_NEWLINES=5000",
         [&](const RunResult& r) {
             const auto lines = r.lines();
             // Guards the index below. A failed ASSERT leaves just this lambda, so the loop goes
             // on with the next knob.
             ASSERT_GT(lines.size(), 4u);
             // The letters run straight into the column titles.
             EXPECT_EQ(lines[4].find_first_not_of("abcdefghijklmnopqrstuvwxyz"), 5000u);
             completeReport(r);
         }},
        {"FAKEUPX_WRITE_MB=1",
         [&](const RunResult& r) {
             const auto lines = r.lines();
             // 1 MB at 64 bytes a line is 1048576 / 64 = 16384 lines. They follow the 4 banner
             // lines, so they take indexes 4 to 16387 and the report must come after them.
             ASSERT_GT(lines.size(), 4u + 16384u);
             EXPECT_EQ(lines[4].rfind("filler line 0 ", 0), 0u);
             EXPECT_EQ(lines[4 + 16383].rfind("filler line 16383 ", 0), 0u);
             EXPECT_EQ(lines[4 + 16383].size(), kFillerLineLength);
             completeReport(r);
         }},
        {"FAKEUPX_SLEEP_MS=soon",
         [&](const RunResult& r) {
             EXPECT_EQ(r.exitCode, 1);
             // A value that is no number is reported straight after the banner, where the headings
             // would otherwise stand, so completeReport is not called here.
             EXPECT_EQ(r.line(4).rfind("upx: FAKEUPX_SLEEP_MS: ", 0), 0u) << r.output;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knob);
        // A fresh plain file for each knob: the one packed by the previous case would end in exit
        // code 2 and "Packed 0 files."
        write("f", smallText());
        c.check(runUpx({"-9", path("f")}, {c.knob}));
    }
}

// The failing name comes first and the good one second, so the error has to appear between the
// headings and the result of a. If standard output were still buffered when the error went to
// stderr, the error would come out ahead of the headings.
TEST_F(FakeUpx, ErrorLinesOnStderrKeepTheirPlace) {
    write("a", smallText());
    const RunResult r = runUpx({"-9", path("missing"), path("a")}, {"FAKEUPX_STDERR=1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.line(6), "upx: " + path("missing") + ": not found") << r.output;
    EXPECT_NE(r.line(7).find(path("a")), std::string::npos) << r.output;
}

// The temporary is named as the real packer names it: the last extension
// of the file's name replaced by ".upx", else the first free of STEM.000 to
// STEM.999. Names taken are left alone; with all of them taken the file is
// refused. Each case takes every name of its sequence: a packer that tried
// any other name would pack the file.
TEST_F(FakeUpx, TemporaryTakesTheFirstFreeNameOfTheSequence) {
    struct Case {
        const char* file;
        // The file name up to its last dot: a.tar.gz gives a.tar, so its sequence runs a.tar.upx,
        // a.tar.000 and on to a.tar.999.
        const char* stem;
    };
    const Case cases[] = {
        {"big1.exe", "big1"},
        {"a.tar.gz", "a.tar"},
        {"ls", "ls"},
        {"q.upx", "q"},  // its own name is taken: q.000 first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        removeAll();
        write(c.file, smallText());
        std::vector<std::string> sequence{std::string(c.stem) + ".upx"};
        for (int k = 0; k < 1000; ++k) {
            // A dot, three digits and the closing zero take 5 bytes, so 8 are enough for 0 to 999.
            char digits[8];
            std::snprintf(digits, sizeof digits, ".%03d", k);
            sequence.push_back(c.stem + std::string(digits));
        }
        for (const std::string& name : sequence) {
            // For q.upx the first name of the sequence is the file to be packed, and writing to it
            // would destroy the test's input.
            if (name != c.file) write(name, "taken");
        }
        RunResult r = runUpx({"-9", path(c.file)});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.line(6), "upx: " + path(c.file) + ": could not create a temporary file name") << r.output;
        EXPECT_EQ(read(c.file), smallText());

        // The last name free: taken for the run, then renamed over the file.
        fs::remove(path(sequence.back()));
        // Of the 1001 names, 1000 are still taken, so success shows that the search reaches the
        // very last number.
        r = runUpx({"-9", path(c.file)});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(read(c.file).substr(0, kMagic.size()), kMagic);
        // Renaming moves the temporary onto the packed file, so its name must be free again.
        EXPECT_FALSE(fs::exists(path(sequence.back())));
        for (const std::string& name : sequence) {
            if (name != c.file && name != sequence.back()) {
                // Asserted so that the first altered name ends the test instead of giving up to a
                // thousand similar failures.
                ASSERT_EQ(read(name), "taken") << name;
            }
        }
    }
}

}  // namespace
}  // namespace fakeupx::testing
