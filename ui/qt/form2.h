#pragma once
#include <QWidget>

#include "ui/window_design.h"

namespace ozm::qt {

// The About window: its design's controls. A close by the window manager is reported apart
// from OK, since the main window is hidden while this one is up.
class Form2 : public QWidget {
    Q_OBJECT
public:
    Form2();

signals:
    void Command(ozm::design::Command command);
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape acts as OK.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ozm::qt
