#include "ui/window_design.h"

#include <gtest/gtest.h>

namespace ozm::design {
namespace {

// Both toolkits take the tab order from the rows' order: the numbers the design gives must agree.
TEST(WindowDesign, RowsStandInTheirTabOrder) {
    for (const Window* window : {&kForm1, &kForm2}) {
        int next = 0;
        for (const Control& c : *window) {
            if (c.kind == Kind::picture || c.kind == Kind::line) {
                EXPECT_EQ(c.tabOrder, -1) << window->name << " " << c.name;
                continue;
            }
            EXPECT_EQ(c.tabOrder, next++) << window->name << " " << c.name;
        }
    }
}

}  // namespace
}  // namespace ozm::design
