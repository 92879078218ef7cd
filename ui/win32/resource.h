#pragma once
// Resource ids, shared by the .rc script and the code.
#define IDI_OZMIREL 1
#define IDB_LOGO 101
// The logo drawn at 1.5 and 2 times its size, for denser screens.
#define IDB_LOGO_150 102
#define IDB_LOGO_200 103
