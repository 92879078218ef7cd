#pragma once
// Child window ids. None is IDOK or IDCANCEL: Enter and Escape, which the dialog keyboard
// turns into those ids, are bound to nothing.
namespace ozm::win32::id {

enum : int {
    // Form1
    L1 = 101,
    L2,
    L3,
    L4,
    sl,
    prbar,
    prbar2,
    Frame1,
    Command1,
    Command2,
    Command3,
    Timer1 = 1,  // a timer id, not a window's
    // Form2
    Image1 = 201,
    Label1,
    Label2,
    Label3,
    Label4,
    Label5,
    Label6,
    Label7,
    GoldButton1,
};

// The id of the control the design names so ("L1", "GoldButton1"); 0 for none.
int ControlId(const char* name);

}  // namespace ozm::win32::id
