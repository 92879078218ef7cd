#include "program.h"

#include <QTimer>

#include "click_slider.h"
#include "desktop.h"

namespace ozm::qt {

Program::WindowRoles::WindowRoles() { UseWindowRoles(); }

Program::Program(PlatformPorts ports)
    : logic_(Ports{main_.Controls(), ports, *this}) {
    QObject::connect(main_.Timer1, &QTimer::timeout, [this] { logic_.Tick(); });
    QObject::connect(main_.Slider(), &ClickSlider::Click, [this] { logic_.SliderClick(); });
    QObject::connect(&main_, &Form1::Command, [this](design::Command c) { logic_.Give(c); });
}

Program::~Program() { delete about_; }

void Program::Start() {
    logic_.Load();
    main_.show();
}

void Program::HideMain() { main_.hide(); }

void Program::ShowMain() {
    main_.show();  // mapping it again puts it on top
    main_.activateWindow();
}

void Program::ShowAbout() {
    if (!about_) {
        about_ = new Form2;
        QObject::connect(about_, &Form2::Command, [this](design::Command c) { logic_.Give(c); });
        QObject::connect(about_, &Form2::Closed, [this] { logic_.AboutClosed(); });
    }
    about_->show();
    about_->activateWindow();
}

void Program::UnloadAbout() {
    if (!about_) return;
    // OK's own click is still on the stack: hide now, destroy once it has returned.
    about_->hide();
    about_->deleteLater();
    about_ = nullptr;
}

}  // namespace ozm::qt
