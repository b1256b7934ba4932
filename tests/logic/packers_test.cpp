// How many packers a run may use: [General] Packers= in Settings.ini, the
// "Packers at once" submenu, and the number each run is given.
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include "app/batch_run.h"
#include "app/packers_setting.h"
#include "common/decimal.h"
#include "logic_fixture.h"
#include "platform/usable_cores.h"
#include "settings/modINIHandling.h"

namespace morvel::testing {
namespace {

using modINIHandling::ReadINI;
using modINIHandling::WriteINI;

// Keeps this thread (POSIX) or process (Windows) on its first two cores,
// as `taskset -c` or `start /affinity` would start it, until destroyed.
class TwoCores {
public:
    TwoCores() {
#ifdef _WIN32
        DWORD_PTR system = 0;
        if (!GetProcessAffinityMask(GetCurrentProcess(), &saved_, &system)) return;
        DWORD_PTR two = 0, left = saved_;
        for (int n = 0; n < 2 && left; ++n) {
            const DWORD_PTR lowest = left & (~left + 1);
            two |= lowest;
            left &= ~lowest;
        }
        narrowed_ = left != 0 && SetProcessAffinityMask(GetCurrentProcess(), two);
#else
        CPU_ZERO(&saved_);
        if (::sched_getaffinity(0, sizeof saved_, &saved_) != 0 || CPU_COUNT(&saved_) < 3) return;
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < 2; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) CPU_SET(cpu, &two), ++n;
        narrowed_ = ::sched_setaffinity(0, sizeof two, &two) == 0;
#endif
    }
    ~TwoCores() {
        if (!narrowed_) return;
#ifdef _WIN32
        SetProcessAffinityMask(GetCurrentProcess(), saved_);
#else
        ::sched_setaffinity(0, sizeof saved_, &saved_);
#endif
    }
    // False on a machine of fewer than three cores, where narrowing shows
    // nothing.
    bool narrowed() const { return narrowed_; }

private:
    bool narrowed_ = false;
#ifdef _WIN32
    DWORD_PTR saved_ = 0;
#else
    cpu_set_t saved_;
#endif
};

class PackersTest : public LogicTest {
protected:
    // A start with Packers= holding value, or without the key.
    void startWith(const std::optional<std::u16string>& value) {
        std::filesystem::remove(folder / "Settings.ini");
        if (value) WriteINI(u"General", u"Packers", *value);
        start();
    }
    std::vector<std::u16string> badValueLines() const {
        std::vector<std::u16string> bad;
        for (const LogLine& line : log())
            if (line.text.starts_with(u"Bad value")) bad.push_back(line.text);
        return bad;
    }
    static std::u16string perCore() { return u"One per core (" + decimal(platform::usableCores()) + u")"; }
};

// A value from 0 to 64 loads without a word, gives the run its packers (0
// one per core) and is saved as it was. A file without the key, as every
// older copy wrote, is a one-packer run; a key this copy does not know (as
// Packers is to an older one) is passed over.
TEST_F(PackersTest, SavedSettingReachesTheRunAndSurvivesAClose) {
    struct Case {
        const char* what;
        std::optional<std::u16string> value;
        std::int32_t setting;
    };
    const Case cases[] = {
        {"no key", std::nullopt, 1}, {"one", u"1", 1},           {"one per core", u"0", 0},
        {"eight", u"8", 8},          {"the most", u"64", 64},    {"none of the menu's, blanks around", u" 3 ", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "Settings.ini");
        WriteINI(u"General", u"PackersOfALaterCopy", u"whatever");
        if (c.value) WriteINI(u"General", u"Packers", *c.value);
        start();
        EXPECT_EQ(badValueLines(), std::vector<std::u16string>{});
        EXPECT_EQ(frm().packersSetting(), c.setting);
        EXPECT_EQ(frm().run().packers(), c.setting == kOnePerCore ? platform::usableCores() : c.setting);
        close();
        EXPECT_EQ(ReadINI(u"General", u"Packers", u"?"), decimal(c.setting));
    }
}

// The submenu: 1, 2, 4, 8 and one per core, the setting in force checked
// and no other; a setting that is none of them gets a checked entry of its
// own in its place among the counts.
TEST_F(PackersTest, MenuChecksTheSettingInForce) {
    struct Case {
        std::u16string value;
        std::vector<std::u16string> texts;
        std::size_t checked;
    };
    const Case cases[] = {
        {u"1", {u"1", u"2", u"4", u"8", perCore()}, 0},
        {u"8", {u"1", u"2", u"4", u"8", perCore()}, 3},
        {u"0", {u"1", u"2", u"4", u"8", perCore()}, 4},
        {u"3", {u"1", u"2", u"3", u"4", u"8", perCore()}, 2},
        {u"16", {u"1", u"2", u"4", u"8", u"16", perCore()}, 4},
        {u"bad", {u"1", u"2", u"4", u"8", perCore()}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.value));
        startWith(c.value);
        const std::vector<PackersMenuEntry> menu = frm().packersMenu();
        std::vector<std::u16string> texts;
        for (std::size_t i = 0; i < menu.size(); ++i) {
            texts.push_back(menu[i].text);
            EXPECT_EQ(menu[i].checked, i == c.checked) << narrow(menu[i].text);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(menu.back().setting, kOnePerCore);
    }
}

// Choosing an entry is saved at close and given to the next run; a run in
// progress keeps the packers it started with.
TEST_F(PackersTest, ChoiceAppliesFromTheNextRunAndIsSaved) {
    start();
    usePacker();
    setOptions(0, 3, 0);
    writeFile(folder / "a.bin", sample(3000, 5));
    addRows({folder / "a.bin"});
    setKnob("FAKEUPX_SLEEP_MS", "300");
    std::int32_t during = -1;
    duringTheRun(100, [&] {
        frm().lstFiles_ChoosePackers(4);
        during = frm().run().packers();
    });
    compress();
    EXPECT_EQ(during, 1) << "the run in progress was given the new count";
    EXPECT_EQ(frm().packersSetting(), 4);
    platform::setPumpHook({});
    setKnob("FAKEUPX_SLEEP_MS", nullptr);
    compress();
    EXPECT_EQ(frm().run().packers(), 4);

    // One per core is counted at each start; a count out of range is not
    // taken.
    frm().lstFiles_ChoosePackers(kOnePerCore);
    frm().lstFiles_ChoosePackers(65);
    frm().lstFiles_ChoosePackers(-1);
    compress();
    EXPECT_EQ(frm().run().packers(), platform::usableCores());
    close();
    EXPECT_EQ(ReadINI(u"General", u"Packers", u"?"), u"0");
    start();
    EXPECT_EQ(frm().packersSetting(), kOnePerCore);
}

// One per core counts the cores the program may use when each run starts,
// not the machine's: started on two cores, a run gets two packers, and the
// submenu says so.
TEST_F(PackersTest, OnePerCoreFollowsTheAffinity) {
    startWith(u"0");
    usePacker();
    {
        const TwoCores two;
        if (!two.narrowed()) GTEST_SKIP() << "fewer than three cores to narrow from";
        compress();
        EXPECT_EQ(frm().run().packers(), 2);
        EXPECT_EQ(frm().packersMenu().back().text, u"One per core (2)");
    }
    compress();
    EXPECT_EQ(frm().run().packers(), platform::usableCores());
    EXPECT_GT(platform::usableCores(), 2);
}

}  // namespace
}  // namespace morvel::testing
