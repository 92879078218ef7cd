#pragma once
#include <QWidget>

class QLabel;

namespace ozm::qt {

class GoldButton;

// The About window: pure layout with one button. A close by the window manager is reported
// like OK, since the main window is hidden while this one is up.
class Form2 : public QWidget {
    Q_OBJECT
public:
    Form2();

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QWidget* Line1[2];
    GoldButton* GoldButton1;

signals:
    void Ok();
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace ozm::qt
