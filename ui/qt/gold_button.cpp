/*
 * Paints a gold push button by hand and adds Enter to the keys that click it. The pressed, hover,
 * focus and enabled states are read afresh at each paint, which goes from the face through bevel
 * and caption to the focus frame, each drawn over the last.
 */
#include "gold_button.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "appearance.h"
#include "ui/desktop_rules.h"

namespace ozm::qt {

GoldButton::GoldButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
    setText(caption);
    setFont(DesignFont());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);  // repaint on entering and leaving
}

QSize GoldButton::sizeHint() const {
    const QSize caption = fontMetrics().size(Qt::TextSingleLine, text());
    return {caption.width() + 16, caption.height() + 10};
}

void GoldButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so that one is masked out before the test for no
    // modifiers. Auto-repeats are left to the base class, so holding the key clicks once.
    if (enter && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void GoldButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, a one-pixel antialiased outline falls on whole pixels instead
    // of blurring over two.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QColor top{0xF8, 0xE2, 0x8C}, bottom{0xC8, 0x94, 0x2A};
    // Pressed is tested before hover, since the pointer is usually still over a button held down
    // by the mouse. Its gradient runs from dark to light, the reverse of the other two.
    if (isDown()) {
        top = QColor{0xB8, 0x86, 0x22};
        bottom = QColor{0xE8, 0xC8, 0x68};
    } else if (underMouse()) {
        top = QColor{0xFF, 0xF0, 0xB4};
        bottom = QColor{0xDA, 0xA8, 0x40};
    }
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    QPainterPath outline;
    outline.addRoundedRect(face, 3, 3);
    p.fillPath(outline, gradient);
    p.setPen(QColor{0x7A, 0x5A, 0x12});
    p.drawPath(outline);

    // The bevel's lit edge in the system highlight colour, gone while the button is down.
    if (!isDown()) {
        QColor light = palette().color(QPalette::Light);
        light.setAlpha(170);
        p.setPen(light);
        p.drawLine(QPointF(face.left() + 2, face.top() + 1.5), QPointF(face.right() - 2, face.top() + 1.5));
        p.drawLine(QPointF(face.left() + 1.5, face.top() + 2), QPointF(face.left() + 1.5, face.bottom() - 2));
    }

    p.setRenderHint(QPainter::Antialiasing, false);
    QRect caption = rect();
    if (isDown()) caption.translate(1, 1);
    p.setFont(font());
    // The caption in the button-text colour where it reads on the gold (not under a dark
    // style), else black.
    const QColor mid((top.red() + bottom.red()) / 2, (top.green() + bottom.green()) / 2,
                     (top.blue() + bottom.blue()) / 2);
    const QColor buttonText = palette().color(QPalette::ButtonText);
    // The caption is judged against the middle of the current gradient: at rest that is red (248 +
    // 200) / 2 = 224, green 187, blue 91. The masks drop the alpha byte.
    p.setPen(isEnabled() ? QColor::fromRgb(ReadableOn(mid.rgb() & 0xFFFFFF, buttonText.rgb() & 0xFFFFFF))
                         : palette().color(QPalette::Dark));
    p.drawText(caption, Qt::AlignCenter, text());

    if (hasFocus()) {
        QPen dotted(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
        p.setPen(dotted);
        // drawRect covers one pixel more than the width and height given, so 4 off the right and
        // bottom leaves the same 3-pixel gap as at the left and top.
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

}  // namespace ozm::qt
