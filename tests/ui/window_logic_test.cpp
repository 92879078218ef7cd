#include "ui/window_logic.h"

#include <gtest/gtest.h>

#include "tests/support/fakes.h"
#include "tests/support/names.h"

namespace ozm {
namespace {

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
        WindowLogic l{{c, mem, numbers, blocks, sound, process, windows}};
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
    EXPECT_EQ(windows.log, (std::vector<std::string>{"hide main", "show about", "show main", "unload about",
                                                     "hide main", "show about", "show main", "unload about"}));
    EXPECT_EQ(controls.sl.Value(), 250);
    EXPECT_EQ(memory.calls, 2);
}

TEST_F(Program, ExitCleansOutAndEndsAfterTheBeep) {
    logic.Load();
    controls.sl.SetValue(250);
    logic.ExitClicked();
    EXPECT_TRUE(process.ended);
    EXPECT_EQ(process.beepsAtEnd, 1);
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
        {design::Command::about, {"hide main", "show about"}, 0, false},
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

}  // namespace
}  // namespace ozm
