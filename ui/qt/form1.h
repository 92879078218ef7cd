#pragma once
#include <QWidget>

#include <memory>

#include "core/ports.h"
#include "ui/main_controls.h"
#include "ui/window_design.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace ozm::qt {

class ClickSlider;

// The main window: its design's controls and Timer1. It only shows what the window logic
// writes through Controls(); the Program wires its events.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    ozm::Controls& Controls();

    // The controls the refresh writes to, as the design assigns them.
    QLabel* Figure(Label label) const;
    QProgressBar* FigureBar(Bar bar) const;
    ClickSlider* Slider() const;
    QTimer* Timer1;

signals:
    void Command(ozm::design::Command command);

private:
    class Widgets;
    std::unique_ptr<Widgets> widgets_;
    std::unique_ptr<MainControls> controls_;
};

}  // namespace ozm::qt
