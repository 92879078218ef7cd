#pragma once
#include <QSlider>

namespace ozm::qt {

// A horizontal slider that raises Click when a mouse button is pressed and released over
// it, after it has taken its new value. Keyboard moves and the drag itself raise nothing.
class ClickSlider : public QSlider {
    Q_OBJECT
public:
    explicit ClickSlider(QWidget* parent = nullptr);

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressedHere_ = false;
};

}  // namespace ozm::qt
