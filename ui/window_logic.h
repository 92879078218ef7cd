#pragma once
// The main window's and the About window's behaviour, written once against the ports;
// each toolkit's windows only decode their events and call in here.
#include "core/cleanout.h"
#include "core/ports.h"
#include "ui/window_design.h"

namespace ozm {

// What the logic asks of the window system.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual void HideMain() = 0;
    virtual void ShowMain() = 0;
    // Shows the About window, built afresh from its design when it is not loaded.
    virtual void ShowAbout() = 0;
    virtual void UnloadAbout() = 0;
};

// The operating system's side, as each program's main() gathers it.
struct PlatformPorts {
    MemorySource& memory;
    NumberConventions& numbers;
    BlockSource& blocks;
    Sound& sound;
    Process& process;
};

// Everything the logic reaches: the main window's controls, the operating system, the windows.
struct Ports {
    Controls& controls;
    PlatformPorts platform;
    WindowSystem& windowSystem;
};

class WindowLogic {
public:
    explicit WindowLogic(Ports ports)
        : p_(ports), cleanOut_(ports.controls, ports.platform.blocks, ports.platform.sound, ports.platform.process) {}

    // Form1's Load: the slider at its maximum as created, then the first refresh. Runs once.
    void Load();
    // Timer1: the one-second refresh, also while the main window is hidden.
    void Tick();
    // sl's Click: a mouse press and release over the slider, after it has moved.
    void SliderClick();
    void CleanClicked();  // Command1
    void AboutClicked();  // Command2
    void ExitClicked();   // Command3
    // GoldButton1 on Form2. Closing the About window any other way acts the same, so the
    // program is never left running with no window.
    void AboutOk();
    void AboutClosed() { AboutOk(); }
    // A button's click, as its row names the command.
    void Give(design::Command command);

    bool Loaded() const { return loaded_; }
    const MemBlock& Block() const { return cleanOut_.Block(); }

private:
    Ports p_;
    CleanOut cleanOut_;
    bool loaded_ = false;
};

}  // namespace ozm
