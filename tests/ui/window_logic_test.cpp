#include "ui/window_logic.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/number_text.h"

#include "tests/support/fakes.h"
#include "tests/support/names.h"

namespace ozm {
namespace {

// Members are built in the order they are declared: process takes the address of sound, and logic
// takes all the others, so it stays last.
struct Program : ::testing::Test {
    fake::Controls controls;
    fake::Memory memory{62, 536330240, 201326592};  // 523,760 KB
    fake::Numbers numbers;
    fake::BlockSource blocks;
    fake::Sound sound;
    fake::Process process{&sound};
    fake::WindowSystem windows;
    WindowLogic logic{{controls, {memory, numbers, blocks, sound, process}, windows}};
};

TEST_F(Program, StartKeepsTheCreatedMaximumAsTheAmount) {
    const struct {
        const char* what;
        std::uint32_t total;
        bool snapshot;
        std::int32_t max, value;
    } machines[] = {{"523,760 KB", 536330240, true, 503760, 64000},
                    {"60,000 KB: the maximum below the created one", 61440000, true, 40000, 40000},
                    {"no snapshot", 0, false, 0, 0}};
    for (const auto& m : machines) {
        SCOPED_TRACE(m.what);
        fake::Controls c;
        fake::Memory mem{50, m.total, m.total / 2};
        mem.available = m.snapshot;
        WindowLogic l{{c, {mem, numbers, blocks, sound, process}, windows}};
        l.Load();
        EXPECT_EQ(c.sl.Max(), m.max);
        EXPECT_EQ(c.sl.Value(), m.value);
        EXPECT_EQ(c.Caption(Label::L4), " Почистить: " + std::to_string(m.value));
    }
}

TEST_F(Program, LoadRunsOnce) {
    logic.Load();
    controls.sl.SetValue(250);
    logic.Load();
    EXPECT_EQ(memory.calls, 1);
    EXPECT_EQ(controls.sl.Value(), 250);
}

TEST_F(Program, SliderClickWritesTheAmountTickRefreshes) {
    logic.Load();
    controls.sl.SetValue(1234);  // a keyboard move: nothing until the tick
    EXPECT_EQ(controls.Caption(Label::L4), " Почистить: 64000");
    logic.SliderClick();
    EXPECT_EQ(controls.Caption(Label::L4), " Почистить: 1234");
    controls.sl.SetValue(77);
    logic.Tick();
    EXPECT_EQ(controls.Caption(Label::L4), " Почистить: 77");
    // One snapshot comes from Load and one from Tick; SliderClick rewrites the caption without
    // taking any.
    EXPECT_EQ(memory.calls, 2);
}

TEST_F(Program, AboutAndOkSwapTheWindowsAndKeepTheAmount) {
    logic.Load();
    controls.sl.SetValue(250);
    logic.AboutClicked();
    logic.Tick();
    logic.AboutOk();
    logic.AboutClicked();
    logic.AboutClosed();
    EXPECT_EQ(windows.log, (std::vector<std::string>{"show about", "hide main", "show main", "unload about",
                                                     "show about", "hide main", "show main", "unload about"}));
    EXPECT_EQ(controls.sl.Value(), 250);
    EXPECT_EQ(memory.calls, 2);
}

TEST_F(Program, ExitCleansOutAndEndsAfterTheBeep) {
    logic.Load();
    controls.sl.SetValue(250);
    logic.ExitClicked();
    EXPECT_TRUE(process.ended);
    // The process fake is given the sound fake, so it can note how many beeps had sounded when the
    // end came.
    EXPECT_EQ(process.beepsAtEnd, 1);
    // An assert, because indexing the takes below needs them to be there.
    ASSERT_EQ(blocks.Takes().size(), 2u);
    EXPECT_EQ(blocks.Takes()[0].size, 303001u);
    EXPECT_EQ(logic.Block().Size(), std::optional<std::size_t>(1));
}

// A button's row names its command; each gives what its own call does.
TEST_F(Program, EachCommandDoesWhatItsButtonDoes) {
    const struct {
        design::Command command;
        std::vector<std::string> windows;
        int beeps;
        bool ended;
    } cases[] = {
        {design::Command::none, {}, 0, false},
        {design::Command::clean, {}, 1, false},
        {design::Command::about, {"show about", "hide main"}, 0, false},
        {design::Command::ok, {"show main", "unload about"}, 0, false},
        {design::Command::exit, {}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(design::Name(c.command));
        fake::Sound s;
        fake::Process p{&s};
        fake::WindowSystem w;
        WindowLogic l{{controls, {memory, numbers, blocks, s, p}, w}};
        l.Give(c.command);
        EXPECT_EQ(w.log, c.windows);
        EXPECT_EQ(s.beeps, c.beeps);
        EXPECT_EQ(p.ended, c.ended);
    }
}

// Each command run a second time on what its first run left, as a user repeats it: the
// second run must do all that the first did. Between the runs the user may move the slider.
struct AgainRow {
    const char* name;
    std::function<void(WindowLogic&)> command;
    std::int32_t amount;       // the slider before the first run
    std::int32_t amountAgain;  // where the user leaves it before the second; -1: as left
    // What each run does:
    const char* takes;  // the sizes asked for, "303001+,1+"
    std::vector<std::string> windows;
    bool ends;
    std::int32_t value;  // the slider afterwards; -1: where the user left it
    bool showsAmount;    // L4 then reads the slider's value; else the command leaves L4 alone
    bool refreshes;      // one snapshot taken and shown
};

TEST_F(Program, EachCommandASecondTimeDoesWhatTheFirstDid) {
    const auto clean = [](WindowLogic& l) { l.CleanClicked(); };
    const AgainRow rows[] = {
        {"Clean", clean, 250, -1, "303001+,1+", {}, false, 250, false, false},
        {"Clean at 0, the slider back at 0", clean, 0, 0, "610557121+,1+", {}, false, 503760, false, false},
        {"Exit", [](WindowLogic& l) { l.ExitClicked(); }, 100, -1, "121201+,1+", {}, true, 100, false, false},
        {"About then OK", [](WindowLogic& l) { l.AboutClicked(); l.Tick(); l.AboutOk(); }, 250, -1, "",
         {"show about", "hide main", "show main", "unload about"}, false, 250, true, true},
        {"slider click", [](WindowLogic& l) { l.SliderClick(); }, 1234, 77, "", {}, false, -1, true, false},
        // At 0 the clean-out moves the slider to its maximum; the refresh after it shows that.
        {"refresh after a clean-out at 0", [](WindowLogic& l) { l.CleanClicked(); l.Tick(); }, 0, 0,
         "610557121+,1+", {}, false, 503760, true, true},
    };
    for (const AgainRow& r : rows) {
        SCOPED_TRACE(r.name);
        fake::Controls c;
        fake::Memory mem{62, 536330240, 201326592};
        fake::BlockSource b;
        fake::Sound s;
        fake::Process p{&s};
        fake::WindowSystem w;
        WindowLogic l{{c, {mem, numbers, b, s, p}, w}};
        l.Load();
        c.sl.SetValue(r.amount);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            if (run == 2 && r.amountAgain >= 0) c.sl.SetValue(r.amountAgain);
            const std::size_t takesBefore = b.Takes().size();
            const int beepsBefore = s.beeps;
            const int snapshotsBefore = mem.calls;
            w.log.clear();
            p.ended = false;
            c.captions[Label::L4] = "before";
            mem.avail -= 8192 * run;  // a little less free memory each time, for the refresh to show

            r.command(l);

            std::string takes;
            for (std::size_t i = takesBefore; i < b.Takes().size(); ++i) {
                if (!takes.empty()) takes += ',';
                takes += std::to_string(b.Takes()[i].size);
                takes += b.Takes()[i].granted ? '+' : '-';
            }
            EXPECT_EQ(takes, r.takes);
            EXPECT_EQ(s.beeps - beepsBefore, *r.takes ? 1 : 0);
            EXPECT_EQ(w.log, r.windows);
            EXPECT_EQ(p.ended, r.ends);
            const std::int32_t value = r.value >= 0 ? r.value : run == 1 ? r.amount : r.amountAgain;
            EXPECT_EQ(c.sl.Value(), value);
            EXPECT_EQ(c.Caption(Label::L4), r.showsAmount ? " Почистить: " + std::to_string(value) : "before");
            if (r.refreshes) {
                EXPECT_EQ(c.Caption(Label::L2),
                          "Свободно: " + GroupedText(196608 - 8 * (run * (run + 1) / 2)) + " Кб. ( 38% ).");
            }
            EXPECT_EQ(mem.calls - snapshotsBefore, r.refreshes ? 1 : 0);
        }
        EXPECT_EQ(l.Block().Size(), *r.takes ? std::optional<std::size_t>(1) : std::nullopt);
        EXPECT_EQ(b.outstanding, *r.takes ? 1u : 0u);
    }
}

}  // namespace
}  // namespace ozm
