// The log's own menu: Clear log, also during a run, and Save log as… with
// what it writes and how a failed save is told.
#include <algorithm>
#include <filesystem>

#include "app/log_file.h"
#include "logic_fixture.h"
#include "platform/conventions.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
HANDLE heldOpen = INVALID_HANDLE_VALUE;  // the old file, for the case that holds it open
#endif

// Every name in the folder: a failed save leaves no temporary.
std::vector<std::string> namesOf(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class LogMenuTest : public LogicTest {
protected:
    // Names use "/"; the platform's own separator on disk.
    static std::string native(std::string rel) {
        std::replace(rel.begin(), rel.end(), '/', static_cast<char>(platform::pathSeparator()));
        return rel;
    }
    static std::string lineEnd() { return platform::outputLineBreak() == platform::LineBreak::CrLf ? "\r\n" : "\n"; }
    // Saves go to the folder "out", empty at first.
    void SetUp() override {
        LogicTest::SetUp();
        folder.folder("out");
    }
    std::u16string path(const std::string& rel) const { return u16(folder / native("out/" + rel)); }
    std::vector<std::string> namesIn(const std::string& rel) const { return namesOf(folder / native("out/" + rel)); }
};

// The log as text: UTF-8, one line per log line, the system's line ends,
// nothing after the last line's end; lone surrogates as U+FFFD.
TEST_F(LogMenuTest, LogFileBytes) {
    struct Case {
        const char* what;
        std::u16string text;
        const char* lineEnd;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty log", u"", "\n", ""},
        {"lines", u"one\ntwo\n", "\n", "one\ntwo\n"},
        {"Windows line ends", u"one\n\ntwo\n", "\r\n", "one\r\n\r\ntwo\r\n"},
        {"last line not ended", u"one\ntwo", "\n", "one\ntwo\n"},
        {"accents and symbols", u"caf\u00e9 \u20ac\n", "\n", "caf\xc3\xa9 \xe2\x82\xac\n"},
        {"pair of surrogates", u"\U0001F600\n", "\n", "\xf0\x9f\x98\x80\n"},
        {"lone surrogates", std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00), u'\n'}, "\n",
         "a\xef\xbf\xbd" "b\xef\xbf\xbd\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(logFileBytes(c.text, c.lineEnd), c.bytes);
    }
}

// The save dialog offers text files first and a name; the file holds the
// log's lines as the log holds them, replacing an old file whole.
TEST_F(LogMenuTest, SaveWritesTheLogAsText) {
    fresh();
    frm().AddLog(u"  first line  ", clrGreen);
    frm().AddLog(u"Gr\u00fc\u00dfe \u2192 \U0001F600", clrRed);
    frm().AddLog(u"", clrWhite);
    frm().AddLog(u"last", clrWhite);
    folder.file("out/old.txt", std::string(5000, 'o'));
    w().cdlSaveLog.answer = path("old.txt");
    frm().rtbLog_SaveAs();

    EXPECT_EQ(w().cdlSaveLog.filters,
              std::vector<std::u16string>{u"Text files (*.txt)|*.txt|All Files|" + platform::allFilesPattern()});
    EXPECT_EQ(w().cdlSaveLog.defaultNames, std::vector<std::u16string>{u"Morvel log.txt"});
    const std::string e = lineEnd();
    EXPECT_EQ(readFile(folder / native("out/old.txt")),
              "first line" + e + "Gr\xc3\xbc\xc3\x9f" "e \xe2\x86\x92 \xf0\x9f\x98\x80" + e + e + "last" + e);
    EXPECT_TRUE(w().messageBox.shown.empty());
    EXPECT_EQ(namesIn(""), std::vector<std::string>{"old.txt"}) << "a temporary was left";
    // The log itself is as it was.
    EXPECT_EQ(log().size(), 4u);
}

TEST_F(LogMenuTest, CancelledSaveWritesNothing) {
    fresh();
    frm().AddLog(u"line", clrWhite);
    w().cdlSaveLog.answer.clear();
    frm().rtbLog_SaveAs();
    EXPECT_EQ(w().cdlSaveLog.defaultNames.size(), 1u);
    EXPECT_TRUE(namesIn("").empty());
    EXPECT_TRUE(w().messageBox.shown.empty());
}

// A save that cannot be made says why in a message box, and whatever was
// at the name stays as it was, with no temporary beside it.
TEST_F(LogMenuTest, FailedSaveKeepsTheOldFileAndSaysWhy) {
    struct Case {
        const char* what;
        std::string target;  // relative to the scratch folder
        std::function<bool(const ScratchFolder&)> arrange;  // false: the case cannot be made here
        std::function<void(const ScratchFolder&)> check;
    };
    const Case cases[] = {
        {"target is a folder", "log.txt",
         [](const ScratchFolder& f) {
             f.folder("out/log.txt");
             f.file("out/log.txt/inside", "kept");
             return true;
         },
         [](const ScratchFolder& f) {
             EXPECT_TRUE(fs::is_directory(f / "out/log.txt"));
             EXPECT_EQ(readFile(f / "out/log.txt/inside"),
                       "kept");
             EXPECT_EQ(namesOf(f / "out"), std::vector<std::string>{"log.txt"});
         }},
        {"folder that does not exist", "missing/log.txt",
         [](const ScratchFolder&) { return true; }, [](const ScratchFolder& f) { EXPECT_TRUE(namesOf(f / "out").empty()); }},
#ifndef _WIN32
        {"folder that cannot be written", "ro/log.txt",
         [](const ScratchFolder& f) {
             f.folder("out/ro");
             f.file("out/ro/log.txt", "old log");
             ::chmod((f / "out/ro").c_str(), 0555);
             // A user who may write anywhere (root) cannot be refused.
             return ::access((f / "out/ro").c_str(), W_OK) != 0;
         },
         [](const ScratchFolder& f) {
             ::chmod((f / "out/ro").c_str(), 0755);
             EXPECT_EQ(readFile(f / "out/ro/log.txt"), "old log");
             EXPECT_EQ(namesOf(f / "out/ro"), std::vector<std::string>{"log.txt"});
         }},
#else
        {"old file held open by another program", "log.txt",
         [](const ScratchFolder& f) {
             f.file("out/log.txt", "old log");
             // Without FILE_SHARE_DELETE nothing may take its name.
             heldOpen = CreateFileA((f / "out/log.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
             return heldOpen != INVALID_HANDLE_VALUE;
         },
         [](const ScratchFolder& f) {
             CloseHandle(heldOpen);
             EXPECT_EQ(readFile(f / "out/log.txt"), "old log");
             EXPECT_EQ(namesOf(f / "out"), std::vector<std::string>{"log.txt"});
         }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder / "out");
        folder.folder("out");
        fresh();
        frm().AddLog(u"new log", clrWhite);
        if (!c.arrange(folder)) {
            std::cerr << "  not made here (this user may write anywhere): " << c.what << "\n";
            c.check(folder);
            continue;
        }
        w().cdlSaveLog.answer = path(c.target);
        frm().rtbLog_SaveAs();
        ASSERT_EQ(w().messageBox.boxes.size(), 1u);
        const FakeMessageBox::Shown& box = w().messageBox.boxes[0];
        EXPECT_EQ(box.title, u"Morvel");
        EXPECT_EQ(box.style, controls::kMbCritical);
        EXPECT_NE(box.text.find(u"The log could not be saved."), std::u16string::npos) << narrow(box.text);
        const std::u16string target = path(c.target);
        EXPECT_NE(box.text.find(target), std::u16string::npos) << narrow(box.text);
        // The system's reason follows the path.
        EXPECT_GT(box.text.size(), box.text.find(target) + target.size() + 2) << narrow(box.text);
        EXPECT_EQ(w().programEnd.ends, 0);
        c.check(folder);
    }
}

TEST_F(LogMenuTest, ClearEmptiesTheLogAndLinesGoOnAtTheTop) {
    fresh();
    frm().AddLog(u"before", clrRed);
    frm().rtbLog_Clear();
    EXPECT_TRUE(w().rtbLog.all.empty());
    frm().AddLog(u"after", clrGreen);
    EXPECT_EQ(log(), (std::vector<LogLine>{{u"after", clrGreen, true}}));
}

// Cleared while the packer is writing, the log goes on with the run's
// lines as they would have been: each with the colour of its place in
// the packer's output, a line that came in two pieces around the clear
// included, and the run's own lines after them.
TEST_F(LogMenuTest, ClearDuringARunKeepsWriting) {
    struct Case {
        const char* what;
        const char* letters;  // FAKEUPX_NO_NEWLINES: a line that reaches the log in two writes
        std::size_t clearAt;  // lines in the log when it is cleared
    };
    const Case cases[] = {
        {"in the banner", nullptr, 2},
        {"after the banner", nullptr, 5},
        {"before a cut line", "30", 4},
        {"at a cut line", "30", 5},
        {"after a cut line", "30", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto arrange = [&] {
            fresh();
            usePacker();
            folder.file("a.exe", sample(20000, 3));
            addRows({folder / "a.exe"});
            setOptions(0, 0, 0);
            // One line per write, a pause between them: the clear falls
            // inside the packer's output.
            setKnob("FAKEUPX_LINE_DELAY_MS", "30");
            setKnob("FAKEUPX_NO_NEWLINES", c.letters);
        };
        arrange();
        compress();
        const std::vector<LogLine> whole = log();
        ASSERT_GT(whole.size(), c.clearAt + 2);

        arrange();
        std::size_t linesAtClear = 0;
        stepsDuringTheRun({{0,
                            [&] {
                                linesAtClear = log().size();
                                frm().rtbLog_Clear();
                            },
                            [&] { return log().size() >= c.clearAt; }}});
        compress();
        platform::setPumpHook({});
        const std::vector<LogLine> after = log();
        ASSERT_GE(linesAtClear, c.clearAt);
        ASSERT_FALSE(after.empty()) << "nothing was written after the clear";
        ASSERT_LT(after.size(), whole.size());
        // The same lines as the run without a clear, from where the clear
        // fell; a run's lines name no times, so the two runs' logs agree.
        EXPECT_EQ(after, std::vector<LogLine>(whole.end() - static_cast<std::ptrdiff_t>(after.size()), whole.end()));
        EXPECT_EQ(linesAtClear + after.size(), whole.size()) << "lines were lost or doubled";
    }
}

}  // namespace
}  // namespace morvel::testing
