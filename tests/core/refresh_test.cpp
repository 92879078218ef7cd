#include "core/refresh.h"

#include <gtest/gtest.h>

#include "tests/support/fakes.h"
#include "tests/support/names.h"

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

// What a run leaves in the controls.
struct Outcome {
    std::map<Label, std::string> captions;
    std::int32_t max, value;
    float prbar, prbar2;
};
Outcome Read(const fake::Controls& c) {
    return {c.captions, c.sl.Max(), c.sl.Value(), c.prbar.Value(), c.prbar2.Value()};
}

TEST_F(Refresh, WritesTheSnapshotsFigures) {
    Run();
    EXPECT_EQ(controls.Caption(Label::L1), "Использовано: 327152 Кб. (   62%).");
    EXPECT_EQ(controls.Caption(Label::L3), "Всего:   523 760 Кб.");
    EXPECT_EQ(controls.Caption(Label::L2), "Свободно:   196 608 Кб. ( 38% ).");
    EXPECT_EQ(controls.Caption(Label::L4), " Почистить: 100000");
    EXPECT_EQ(controls.sl.Max(), 503760);
    EXPECT_EQ(controls.sl.Value(), 100000);
    EXPECT_EQ(controls.prbar.Value(), 62);
    EXPECT_EQ(controls.prbar2.Value(), 38);
}

// Each refused write leaves that control as it was and nothing else different from the run
// with nothing refused (whose figures the test above checks, once).
struct RefusedWrite : Refresh, ::testing::WithParamInterface<Op> {};

TEST_P(RefusedWrite, LeavesOnlyThatControl) {
    const Op op = GetParam();
    const Outcome before = Read(controls);
    Run();
    Outcome expected = Read(controls);
    SetUp();
    controls.refused = {op};
    Run();
    if (op == Op::L1) expected.captions[Label::L1] = before.captions.at(Label::L1);
    if (op == Op::L2) expected.captions[Label::L2] = before.captions.at(Label::L2);
    if (op == Op::L3) expected.captions[Label::L3] = before.captions.at(Label::L3);
    // The amount caption is made from the value read back.
    if (op == Op::L4 || op == Op::GetValue) expected.captions[Label::L4] = before.captions.at(Label::L4);
    if (op == Op::SetMax) expected.max = before.max;
    if (op == Op::prbar) expected.prbar = before.prbar;
    if (op == Op::prbar2) expected.prbar2 = before.prbar2;
    const Outcome got = Read(controls);
    for (Label label : {Label::L1, Label::L2, Label::L3, Label::L4})
        EXPECT_EQ(got.captions.at(label), expected.captions.at(label)) << "caption of " << Name(label);
    EXPECT_EQ(got.max, expected.max);
    EXPECT_EQ(got.value, expected.value);
    EXPECT_EQ(got.prbar, expected.prbar);
    EXPECT_EQ(got.prbar2, expected.prbar2);
}

INSTANTIATE_TEST_SUITE_P(EachWrite, RefusedWrite,
                         ::testing::Values(Op::L1, Op::L2, Op::L3, Op::L4, Op::SetMax, Op::GetValue, Op::prbar,
                                           Op::prbar2),
                         [](const auto& info) { return std::string(fake::Name(info.param)); });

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
