#pragma once
// The Linux program's parts put together: the two windows, the shared window logic and
// the platform's ports. Tests build it with fake ports and drive the real widgets.
#include <QPointer>

#include "form1.h"
#include "form2.h"
#include "ui/window_logic.h"

namespace ozm::qt {

class Program : private ozm::WindowSystem {
public:
    explicit Program(PlatformPorts ports);
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Form1's Load, then the first showing.
    void Start();

    Form1& Main() { return main_; }
    // The About window while it is loaded, else null.
    Form2* About() { return about_; }
    const WindowLogic& Logic() const { return logic_; }

private:
    void HideMain() override;
    void ShowMain() override;
    void ShowAbout() override;
    void UnloadAbout() override;

    // Before the first widget: Qt asks for a widget's accessible role once and keeps the answer,
    // and a screen reader already listening (Qt 6.8) asks while Form1 makes its controls.
    struct WindowRoles {
        WindowRoles();
    } roles_;
    Form1 main_;
    QPointer<Form2> about_;
    WindowLogic logic_;
};

}  // namespace ozm::qt
