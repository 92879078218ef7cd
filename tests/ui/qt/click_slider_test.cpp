/*
 * Plays mouse and key gestures on a ClickSlider and checks that Click comes exactly once when the
 * mouse is released over the slider, and not at all when a drag ends outside it or a key moves the
 * thumb. The data slot pairs a gesture with the expected outcome, and the test slot builds a fresh
 * window for each row, plays the gesture and compares what a connected lambda recorded. A row also
 * has to move the thumb, so a gesture that did nothing cannot pass as "no click".
 */
#include "ui/qt/click_slider.h"

#include <QSignalSpy>
#include <QtTest>

#include "slider_helpers.h"

using ozm::qt::ClickSlider;

class ClickSliderTest : public QObject {
    Q_OBJECT
private slots:
    void ClickOnlyFromTheMouseOverTheSlider_data();
    void ClickOnlyFromTheMouseOverTheSlider();
};

enum class Move { BesideThumb, LowBesideThumb, BelowThumb, DragReleasedOver, DragReleasedOutside, Right, PageUp, End, Home };
Q_DECLARE_METATYPE(Move)

void ClickSliderTest::ClickOnlyFromTheMouseOverTheSlider_data() {
    QTest::addColumn<Move>("move");
    QTest::addColumn<bool>("click");
    QTest::newRow("click beside the thumb") << Move::BesideThumb << true;
    // The whole 25 px take a press, not only the groove and thumb a style draws at the top.
    QTest::newRow("click 20 px down, beside the thumb") << Move::LowBesideThumb << true;
    QTest::newRow("drag from 20 px down, below the thumb") << Move::BelowThumb << true;
    QTest::newRow("drag, released over") << Move::DragReleasedOver << true;
    QTest::newRow("drag, released outside") << Move::DragReleasedOutside << false;
    QTest::newRow("right arrow") << Move::Right << false;
    QTest::newRow("page up") << Move::PageUp << false;
    QTest::newRow("end") << Move::End << false;
    QTest::newRow("home") << Move::Home << false;
}

void ClickSliderTest::ClickOnlyFromTheMouseOverTheSlider() {
    QFETCH(Move, move);
    QFETCH(bool, click);
    QWidget window;
    window.resize(200, 80);
    auto* slider = new ClickSlider(&window);
    slider->setGeometry(8, 8, 137, 25);
    slider->setRange(0, 1000);
    slider->setPageStep(100);
    // 300 lies away from both ends, so each move has room to change the value: Home goes to 0, End
    // to 1000, Page Up by the page step to 400.
    slider->setValue(300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The value as Click sees it: the thumb must already stand at its new place.
    QList<int> valueAtClick;
    // The lambda runs inside the emit, so it stores the value of that very moment. A list rather
    // than a flag makes a second Click, or one sent before the value settled, fail the comparison
    // below.
    connect(slider, &ClickSlider::Click, [&] { valueAtClick << slider->value(); });

    switch (move) {
        case Move::BesideThumb: ClickBesideThumb(slider); break;
        case Move::LowBesideThumb: ClickBesideThumb(slider, 20); break;
        case Move::BelowThumb: DragThumb(slider, 50, QPoint(ThumbRect(*slider).center().x() + 50, 20), 20); break;
        case Move::DragReleasedOver: DragThumb(slider, 50, ThumbRect(*slider).center() + QPoint(50, 0)); break;
        // Points are in the slider's own coordinates: 60 px under the thumb's centre is past the
        // 25 px height, while the 50 px sideways still change the value.
        case Move::DragReleasedOutside: DragThumb(slider, 50, ThumbRect(*slider).center() + QPoint(50, 60)); break;
        case Move::Right: QTest::keyClick(slider, Qt::Key_Right); break;
        case Move::PageUp: QTest::keyClick(slider, Qt::Key_PageUp); break;
        case Move::End: QTest::keyClick(slider, Qt::Key_End); break;
        case Move::Home: QTest::keyClick(slider, Qt::Key_Home); break;
    }
    QVERIFY2(slider->value() != 300, "the gesture did not move the thumb");
    if (click) {
        QCOMPARE(valueAtClick, QList<int>{slider->value()});
    } else {
        QVERIFY(valueAtClick.isEmpty());
    }
}

QTEST_MAIN(ClickSliderTest)
#include "click_slider_test.moc"
