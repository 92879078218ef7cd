// Starting the program creates Form1; closing it ends the program.
#include <windows.h>
#include <objbase.h>

#include "platform/platform.h"
#include "program.h"
#include "win32_sound.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // For the accessible names; the program runs without them if COM is not to be had.
    const bool com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    auto memory = ozm::platform::MakeMemorySource();
    auto numbers = ozm::platform::MakeNumberConventions();
    auto blocks = ozm::platform::MakeBlockSource();
    auto process = ozm::platform::MakeProcess();
    ozm::win32::Win32Sound sound;
    int status = 1;
    {
        ozm::win32::Program program(instance, {*memory, *numbers, *blocks, sound, *process},
                                    [] { ::PostQuitMessage(0); });
        if (program.Start()) status = ozm::win32::RunMessageLoop(program);
    }
    if (com) ::CoUninitialize();
    return status;
}
