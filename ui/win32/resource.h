#pragma once
// Resource ids, shared by the .rc script and the code.
#define IDI_OZMIREL 1
#define IDB_LOGO 101
