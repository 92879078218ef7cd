#include "core/refresh.h"

#include <gtest/gtest.h>

#include "tests/support/fakes.h"

namespace ozm {
namespace {

using Op = fake::Controls::Op;

// Load 62 of 523,760 KB with 196,608 KB available, after an earlier run left other figures.
struct Refresh : ::testing::Test {
    fake::Controls controls;
    fake::Memory memory{62, 536330240, 201326592};
    fake::Numbers numbers{" "};

    void SetUp() override {
        controls.sl.SetMax(640000);
        controls.sl.SetValue(100000);
        controls.prbar.SetValue(11);
        controls.prbar2.SetValue(22);
        for (auto label : {Label::L1, Label::L2, Label::L3, Label::L4}) controls.captions[label] = "old";
    }
    void Run() { RefreshMemoryInfo(controls, memory, numbers); }
};

TEST_F(Refresh, WritesEachControlOnceInOrder) {
    Run();
    EXPECT_EQ(controls.calls, (std::vector<Op>{Op::L1, Op::L3, Op::L2, Op::SetMax, Op::GetValue,
                                               Op::L4, Op::prbar, Op::prbar2}));
    EXPECT_EQ(memory.calls, 1);
    EXPECT_EQ(memory.lengthSeen, 32u);
}

// Each refused write leaves that control as it was and nothing else different.
TEST_F(Refresh, RefusedWriteLeavesOnlyThatControl) {
    const std::map<Label, std::string> fresh{
        {Label::L1, "Использовано: 327152 Кб. (   62%)."},
        {Label::L3, "Всего:   523 760 Кб."},
        {Label::L2, "Свободно:   196 608 Кб. ( 38% )."},
        {Label::L4, " Почистить: 100000"},
    };
    for (Op op : {Op::L1, Op::L2, Op::L3, Op::L4, Op::SetMax, Op::GetValue, Op::prbar, Op::prbar2}) {
        SetUp();
        controls.refused = {op};
        Run();
        auto expected = fresh;
        if (op == Op::L1) expected[Label::L1] = "old";
        if (op == Op::L2) expected[Label::L2] = "old";
        if (op == Op::L3) expected[Label::L3] = "old";
        if (op == Op::L4 || op == Op::GetValue) expected[Label::L4] = "old";
        EXPECT_EQ(controls.captions, expected) << int(op);
        EXPECT_EQ(controls.sl.Max(), op == Op::SetMax ? 640000 : 503760) << int(op);
        EXPECT_EQ(controls.sl.Value(), 100000);
        EXPECT_EQ(controls.prbar.Value(), op == Op::prbar ? 11 : 62) << int(op);
        EXPECT_EQ(controls.prbar2.Value(), op == Op::prbar2 ? 22 : 38) << int(op);
    }
}

TEST_F(Refresh, RefusedMaximumShowsTheSlidersCurrentValue) {
    controls.sl.SetMax(64000);
    controls.sl.SetValue(64000);
    controls.refused = {Op::SetMax};
    Run();
    EXPECT_EQ(controls.sl.Max(), 64000);
    EXPECT_EQ(controls.Caption(Label::L4), " Почистить: 64000");
}

// A run keeps nothing: after a good run, a failed snapshot shows the zeros' captions.
TEST_F(Refresh, FailedSnapshotStartsFromZerosNotTheLastRun) {
    Run();
    memory.available = false;
    Run();
    EXPECT_EQ(controls.Caption(Label::L1), "Использовано:  Кб. (   %).");
    EXPECT_EQ(controls.Caption(Label::L3), "Всего:     Кб.");
    EXPECT_EQ(controls.Caption(Label::L2), "Свободно:     Кб. ( % ).");
    EXPECT_EQ(controls.Caption(Label::L4), " Почистить: 0");
    EXPECT_EQ(controls.sl.Max(), 0);
    EXPECT_EQ(controls.prbar.Value(), 62);  // nothing to read back: keeps the last good value
    EXPECT_EQ(controls.prbar2.Value(), 0);
}

// A snapshot source outside its contract (uncapped counts, a load above 100) still leaves
// the bars and the slider within range.
TEST_F(Refresh, OutOfContractSnapshotKeepsControlsInRange) {
    memory = fake::Memory{250, 0xFFFFFFFFu, 0x80000000u};
    Run();
    EXPECT_EQ(controls.sl.Max(), 0);
    EXPECT_EQ(controls.prbar.Value(), 11);  // 250 and -150 are refused by the bars
    EXPECT_EQ(controls.prbar2.Value(), 22);
    EXPECT_EQ(controls.Caption(Label::L3).rfind("Всего: ", 0), 0u);
}

}  // namespace
}  // namespace ozm
