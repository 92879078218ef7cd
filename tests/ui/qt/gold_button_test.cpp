/*
 * Drives a real GoldButton through QtTest and checks two things: which input counts as a click,
 * and what the skin paints. The click test is table-driven: Clicks_data gives each row a gesture
 * and the number of clicks it must raise, and Clicks performs it on a button inside a shown window
 * while a signal spy counts. The skin tests show no window; they set the button's state by hand,
 * grab it into an image and compare images or single pixels. Each test builds its own button, so
 * no state passes from one to the next.
 */
#include "ui/qt/gold_button.h"

#include <QSignalSpy>
#include <QtTest>

#include "ui/window_design.h"

using ozm::qt::GoldButton;

class GoldButtonTest : public QObject {
    Q_OBJECT
private slots:
    void Clicks_data();
    void Clicks();
    void SkinShowsState();
    void SkinIsTheDesignsGold();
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

    // Positions are in the button's own coordinates, so the centre of its 81 by 25 rect is (40,
    // 12). The two outside points still fall within the 200 by 100 window: (150, 80) is (158, 96)
    // there, and (-5, -5) is (3, 11).
    const QPoint inside = button->rect().center();
    switch (gesture) {
        case Gesture::MouseClick: QTest::mouseClick(button, Qt::LeftButton, {}, inside); break;
        case Gesture::PressInsideReleaseOutside:
            QTest::mousePress(button, Qt::LeftButton, {}, inside);
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 80));
            break;
        case Gesture::PressOutside: QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(-5, -5)); break;
        case Gesture::Space: QTest::keyClick(button, Qt::Key_Space); break;
        case Gesture::Enter: QTest::keyClick(button, Qt::Key_Return); break;
        case Gesture::KeypadEnter: QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier); break;
        case Gesture::CtrlEnter: QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier); break;
        case Gesture::RightClick: QTest::mouseClick(button, Qt::RightButton, {}, inside); break;
    }
    QCOMPARE(clicked.count(), clicks);
    QVERIFY(!button->isDown());
}

void GoldButtonTest::SkinShowsState() {
    GoldButton button("OK");
    button.resize(73, 25);
    const QImage normal = button.grab().toImage();
    // Set by hand, this gives the hover state without a pointer. It stays on for the pressed
    // image, so hover and pressed differ by the down state alone.
    button.setAttribute(Qt::WA_UnderMouse, true);
    const QImage hover = button.grab().toImage();
    button.setDown(true);
    const QImage pressed = button.grab().toImage();
    button.setDown(false);
    button.setAttribute(Qt::WA_UnderMouse, false);
    QVERIFY(normal != hover);
    QVERIFY(normal != pressed);
    QVERIFY(hover != pressed);
    QCOMPARE(button.grab().toImage(), normal);  // and back when the state goes
}

// The gold both programs share: its edge as designed; light above and deep below at rest, the
// other way round while pressed.
void GoldButtonTest::SkinIsTheDesignsGold() {
    // Sums the differences of the three channels, so 0 is an exact match; only which of two
    // colours is nearer matters below.
    const auto distance = [](const QColor& a, ozm::Rgb b) {
        const ozm::Channels c = ozm::Unpack(b);
        return std::abs(a.red() - c.red) + std::abs(a.green() - c.green) + std::abs(a.blue() - c.blue);
    };
    GoldButton button("OK");
    button.resize(73, 25);
    for (bool pressed : {false, true}) {
        button.setDown(pressed);
        const QImage drawn = button.grab().toImage();
        const QColor edge = drawn.pixelColor(0, drawn.height() / 2);
        QCOMPARE(edge, QColor(ozm::Unpack(ozm::design::kGoldEdge).red, ozm::Unpack(ozm::design::kGoldEdge).green,
                              ozm::Unpack(ozm::design::kGoldEdge).blue));
        // Both samples lie three rows in from their end: in a height of 25, rows 3 and 21 of 0 to
        // 24.
        const QColor top = drawn.pixelColor(4, 3), bottom = drawn.pixelColor(4, drawn.height() - 4);
        const bool lightAbove = distance(top, ozm::design::kGoldLight) < distance(top, ozm::design::kGoldDeep) &&
                                distance(bottom, ozm::design::kGoldDeep) < distance(bottom, ozm::design::kGoldLight);
        QVERIFY2(lightAbove != pressed, pressed ? "pressed, the light is still above" : "at rest, the light is not above");
    }
}

QTEST_MAIN(GoldButtonTest)
#include "gold_button_test.moc"
