#pragma once
#include <QWidget>

#include <memory>

#include "core/ports.h"
#include "ui/main_controls.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QTimer;

namespace ozm::qt {

class ClickSlider;
class GoldButton;

// The main window: the figures, the slider, the three commands and Timer1. It only shows
// what the window logic writes through Controls(); the Program wires its events.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    ozm::Controls& Controls();

    QLabel* L1;
    QLabel* L2;
    QLabel* L3;
    QLabel* L4;
    QProgressBar* prbar;
    QProgressBar* prbar2;
    ClickSlider* sl;
    QGroupBox* Frame1;
    GoldButton* Command1;
    GoldButton* Command2;
    GoldButton* Command3;
    QTimer* Timer1;

private:
    class Widgets;
    std::unique_ptr<Widgets> widgets_;
    std::unique_ptr<MainControls> controls_;
};

}  // namespace ozm::qt
