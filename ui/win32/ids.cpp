/*
 * Turns a control's design name into its child window id by a linear, case-sensitive search of a
 * static table.
 */
#include "ids.h"

#include <cstring>

namespace ozm::win32::id {

int ControlId(const char* name) {
    static const struct {
        const char* name;
        int id;
    } kIds[] = {
        {"L1", L1},         {"L2", L2},         {"L3", L3},         {"L4", L4},
        {"sl", sl},         {"prbar", prbar},   {"prbar2", prbar2}, {"Frame1", Frame1},
        {"Command1", Command1}, {"Command2", Command2}, {"Command3", Command3},
        {"Image1", Image1}, {"Label1", Label1}, {"Label2", Label2}, {"Label3", Label3},
        {"Label4", Label4}, {"Label5", Label5}, {"Label6", Label6}, {"Label7", Label7},
        {"GoldButton1", GoldButton1},
    };
    // The name must not be null, since strcmp reads it. Form2's two lines, Line1_0 and Line1_1,
    // have no entry and so give 0.
    for (const auto& entry : kIds)
        if (std::strcmp(entry.name, name) == 0) return entry.id;
    return 0;
}

}  // namespace ozm::win32::id
