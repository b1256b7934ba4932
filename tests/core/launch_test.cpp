// Why a program cannot be started, and that the program started is exactly
// the file the command line names.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "capture_fixture.h"
#include "platform/codepage.h"
#include "platform/environment.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "scratch_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace morvel {
namespace {

using platform::fromAnsi;
using platform::toAnsi;
using testing::Capture;
using testing::child;
using testing::ScratchFolder;
namespace fs = std::filesystem;

// Gives nullopt when the program starts, so has_value() in the tests below means that it did not.
// The pipe is there only because a launch needs an end to write to; nothing here reads the output
// or looks at the exit code.
std::optional<platform::LaunchFailure> launch(const std::string& commandLine, const std::string& startDir = {}) {
    platform::PipeEnd read, write;
    EXPECT_FALSE(platform::createPipe(read, write).has_value()) << "no pipe for the launch";
    platform::ChildProcess child;
    return child.launch(commandLine, startDir, write);
}

// One way to make a launch fail. A code of 0 means that the exact number is not compared, only
// that there is one. An empty text is found in any description, so it asks nothing of the wording.
struct FailureCase {
    const char* what;
    const char* content;  // nullptr: nothing; "DIR": a folder
    bool executable;
    int code;
    const char* text;  // part of the reason
};

#ifdef _WIN32
const char* const kProgram = "upx.exe";
const FailureCase kFailures[] = {
    {"missing file", nullptr, false, ERROR_FILE_NOT_FOUND, ""},
    // Windows refuses it as "access denied", Wine as "invalid handle".
    {"a folder", "DIR", false, 0, ""},
    // The system's text names the file.
    {"a data file", "not a program\r\n", false, ERROR_BAD_EXE_FORMAT, "upx.exe"},
};
#else
const char* const kProgram = "upx";
const FailureCase kFailures[] = {
    {"no execute bit", "not a program\n", false, EACCES, "Permission denied"},
    {"a folder", "DIR", false, EISDIR, "Is a directory"},
    {"a data file with the execute bit", "just data\n\1\2\3", true, ENOEXEC, "Exec format error"},
    {"missing file", nullptr, false, ENOENT, "No such file or directory"},
    {"a script whose interpreter is missing", "#!/no/such/interpreter -x\necho hi\n", true, ENOENT,
     "interpreter /no/such/interpreter is missing"},
    {"a script with Windows line ends", "#!/bin/sh\r\necho hi\r\n", true, ENOENT, "carriage return"},
};
#endif

TEST(Launch, FailureSaysWhy) {
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.what);
        ScratchFolder s;
        const std::string program = s / kProgram;
        // The content is compared as a string, since comparing the pointers would not tell whether
        // the letters are the same. A null content falls through both branches and leaves the name
        // missing.
        if (c.content && std::string(c.content) == "DIR") {
            s.folder(kProgram);
        } else if (c.content) {
            s.file(kProgram, c.content);
            using fs::perms;
            // Set after the file is written. The execute bit is what separates the EACCES row from
            // the ENOEXEC one: both hold plain data, but without the bit the system refuses the
            // file before it looks at the content.
            fs::permissions(program, c.executable ? perms::owner_all : perms::owner_read | perms::owner_write);
        }
        // The program is quoted, so blanks in the scratch path do not split it, and the arguments
        // after it must not become part of the name.
        const auto failure = launch("\"" + program + "\" -9 \"some file\"");
        ASSERT_TRUE(failure.has_value());
        EXPECT_NE(failure->systemCode, 0);
        if (c.code != 0) {
            EXPECT_EQ(failure->systemCode, c.code);
        }
        EXPECT_FALSE(failure->description.empty());
        EXPECT_NE(failure->description.find(fromAnsi(c.text)), std::u16string::npos) << toAnsi(failure->description);
#ifdef _WIN32
        // The system's text, the file's name in its place.
        EXPECT_EQ(failure->description.find(u"%1"), std::u16string::npos) << toAnsi(failure->description);
#else
        // rfind from position 0 can match only at the start, so the description must begin with
        // the system's own text; an explanation may follow it. The script with Windows line ends,
        // for example, must start with the text for ENOENT and also contain "carriage return".
        EXPECT_EQ(failure->description.rfind(fromAnsi(std::strerror(c.code)), 0), 0u) << toAnsi(failure->description);
#endif
    }
}

// The error thrown by a run is the same fixed number, source and text checked here, none of which
// says why the launch failed. The reason is kept apart, in LastLaunchFailure, and must still be
// there after the throw.
TEST(Launch, CaptureKeepsItsErrorAndGivesTheReason) {
    ScratchFolder s;
    Capture c;
    try {
        c.run(fromAnsi("\"" + (s / kProgram) + "\" -9"));
        FAIL() << "launched a missing program";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), -2147221102);
        EXPECT_EQ(e.source(), u"ConsoleCapture");
        // Compared letter for letter, spelling included.
        EXPECT_EQ(e.description(), u"An error occured while launching the process");
    }
    ASSERT_TRUE(c.object->LastLaunchFailure().has_value());
#ifdef _WIN32
    EXPECT_EQ(c.object->LastLaunchFailure()->systemCode, ERROR_FILE_NOT_FOUND);
#else
    EXPECT_EQ(c.object->LastLaunchFailure()->systemCode, ENOENT);
#endif
    // A run that starts forgets the last one's reason.
    EXPECT_EQ(c.run(child("exit 4")), 4);
    EXPECT_FALSE(c.object->LastLaunchFailure().has_value());
}

// PATH and the current folder of the whole test program, set for one test.
class ProgramSearch : public ::testing::Test {
protected:
    // Leaves the current folder "here" empty, while "onpath" and "start" each hold a copy of the
    // child. A launch by bare name can then succeed only if the search goes somewhere it should
    // not, until a test puts a copy into "here". The old PATH and folder are saved first, because
    // both belong to the whole process and later tests need them back.
    void SetUp() override {
        savedPath_ = platform::environmentVariable(u"PATH");
        savedFolder_ = fs::current_path();
        s_.folder("onpath");
        s_.folder("here");
        s_.folder("start");
        // Copies of the test child: one on PATH, one in the start folder.
        fs::copy_file(CAPTURE_CHILD, s_ / ("onpath/" + name_));
        fs::copy_file(CAPTURE_CHILD, s_ / ("start/" + name_));
        setPath(s_ / "onpath");
        fs::current_path(s_ / "here");
    }
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the scratch folder is no longer the
        // current one when s_ goes; Windows does not remove a folder that a process is standing
        // in.
        fs::current_path(savedFolder_);
        setPath(savedPath_ ? toAnsi(*savedPath_) : std::string());
    }
    static void setPath(const std::string& value) {
#ifdef _WIN32
        SetEnvironmentVariableA("PATH", value.c_str());
#else
        ::setenv("PATH", value.c_str(), 1);
#endif
    }

    ScratchFolder s_;
#ifdef _WIN32
    // The name carries its extension because launches on Windows must give the file name in full.
    const std::string name_ = "probe.exe";
#else
    const std::string name_ = "probe";
#endif

private:
    std::optional<std::u16string> savedPath_;
    fs::path savedFolder_;
};

TEST_F(ProgramSearch, RelativeNameIsTheFileInTheCurrentFolderOnly) {
    // Only on PATH and in the start folder: neither may stand in for it.
    EXPECT_TRUE(launch(name_ + " exit 0").has_value());
    // The start folder is where the child is to run, not a place to look for the program.
    EXPECT_TRUE(launch(name_ + " exit 0", s_ / "start").has_value());

    fs::copy_file(CAPTURE_CHILD, s_ / ("here/" + name_));
    // The same command line now starts, which shows that the failures above came from the missing
    // file and not from the command itself.
    EXPECT_FALSE(launch(name_ + " exit 0").has_value());
    Capture c;
    // The two folders are told apart here: the program comes from "here" and reports "start" as
    // its working folder. The expected path is made canonical so that a link in the scratch path
    // does not make the same folder look different.
    c.run(fromAnsi(name_ + " pwd"), fromAnsi(s_ / "start"));
    EXPECT_EQ(fs::path(c.all()), fs::canonical(s_ / "start"));
}

#ifdef _WIN32
TEST_F(ProgramSearch, NoExtensionIsAdded) {
    fs::copy_file(CAPTURE_CHILD, s_ / ("here/" + name_));
    // The file probe.exe is both in the current folder and on PATH, so this would start if ".exe"
    // were added to the bare name, as CreateProcess does by itself.
    EXPECT_TRUE(launch("probe exit 0").has_value());
    EXPECT_FALSE(launch("probe.exe exit 0").has_value());
}
#endif

}  // namespace
}  // namespace morvel
