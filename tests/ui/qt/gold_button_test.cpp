/*
 * Checks which gestures count as a click on a GoldButton and that its drawing follows its state.
 * The first test plays one mouse or key gesture per row on a shown button and compares the number
 * of clicked signals. The second never shows the button: it sets the hover and pressed states
 * directly, grabs an image in each and compares them.
 */
#include "ui/qt/gold_button.h"

#include <QSignalSpy>
#include <QtTest>

using ozm::qt::GoldButton;

class GoldButtonTest : public QObject {
    Q_OBJECT
private slots:
    void Clicks_data();
    void Clicks();
    void SkinShowsState();
};

enum class Gesture { MouseClick, PressInsideReleaseOutside, PressOutside, Space, Enter, KeypadEnter, CtrlEnter, RightClick };
Q_DECLARE_METATYPE(Gesture)

void GoldButtonTest::Clicks_data() {
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("clicks");
    QTest::newRow("mouse click") << Gesture::MouseClick << 1;
    QTest::newRow("released outside") << Gesture::PressInsideReleaseOutside << 0;
    QTest::newRow("pressed outside") << Gesture::PressOutside << 0;
    QTest::newRow("space") << Gesture::Space << 1;
    QTest::newRow("enter") << Gesture::Enter << 1;
    QTest::newRow("keypad enter") << Gesture::KeypadEnter << 1;
    QTest::newRow("ctrl+enter is not the button's") << Gesture::CtrlEnter << 0;
    QTest::newRow("right button") << Gesture::RightClick << 0;
}

void GoldButtonTest::Clicks() {
    QFETCH(Gesture, gesture);
    QFETCH(int, clicks);
    QWidget window;
    window.resize(200, 100);
    auto* button = new GoldButton("Почистить", &window);
    button->setGeometry(8, 16, 81, 25);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(button, &GoldButton::clicked);

    const QPoint inside = button->rect().center();
    switch (gesture) {
        case Gesture::MouseClick: QTest::mouseClick(button, Qt::LeftButton, {}, inside); break;
        case Gesture::PressInsideReleaseOutside:
            QTest::mousePress(button, Qt::LeftButton, {}, inside);
            // The point is in the button's coordinates, well outside its 81 × 25 px, so the
            // release must cancel the press.
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 80));
            break;
        case Gesture::PressOutside: QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(-5, -5)); break;
        case Gesture::Space: QTest::keyClick(button, Qt::Key_Space); break;
        case Gesture::Enter: QTest::keyClick(button, Qt::Key_Return); break;
        // Keypad Enter arrives with the keypad modifier set, so the button has to accept that
        // modifier while still refusing Ctrl.
        case Gesture::KeypadEnter: QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier); break;
        case Gesture::CtrlEnter: QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier); break;
        case Gesture::RightClick: QTest::mouseClick(button, Qt::RightButton, {}, inside); break;
    }
    // The count is read without running the event loop, so the click has to be sent during the
    // gesture itself, not after a delay.
    QCOMPARE(clicked.count(), clicks);
    QVERIFY(!button->isDown());
}

void GoldButtonTest::SkinShowsState() {
    GoldButton button("OK");
    button.resize(73, 25);
    const QImage normal = button.grab().toImage();
    // underMouse() reads this attribute, so setting it gives the hover look without a real
    // pointer.
    button.setAttribute(Qt::WA_UnderMouse, true);
    const QImage hover = button.grab().toImage();
    // Hover is still on here, so the pressed look must win over it and differ from both earlier
    // images.
    button.setDown(true);
    const QImage pressed = button.grab().toImage();
    button.setDown(false);
    button.setAttribute(Qt::WA_UnderMouse, false);
    QVERIFY(normal != hover);
    QVERIFY(normal != pressed);
    QVERIFY(hover != pressed);
    QCOMPARE(button.grab().toImage(), normal);  // and back when the state goes
}

QTEST_MAIN(GoldButtonTest)
#include "gold_button_test.moc"
