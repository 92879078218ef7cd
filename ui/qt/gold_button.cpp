/*
 * Paints a push button by hand and adds Enter to the keys that click it. The rest of the button's
 * behaviour stays with QAbstractButton, whose down, hover, focus and enabled states paintEvent
 * reads afresh at each repaint. Painting goes from back to front: gradient face, outline, lit
 * bevel, caption, focus rectangle.
 */
#include "gold_button.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <utility>

#include "appearance.h"
#include "designed_controls.h"
#include "ui/desktop_rules.h"
#include "ui/window_design.h"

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
    // A held Enter clicks once, as its repeats go to the base class. The keypad's Enter carries
    // KeypadModifier, so that bit is masked out; with Shift, Ctrl or Alt the key is passed on.
    if (enter && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void GoldButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the one-pixel antialiased outline falls on whole pixels and
    // stays sharp.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // Pressed, the light falls the other way; under the mouse, the gold a quarter lighter.
    QColor top = ToQColor(design::kGoldLight), bottom = ToQColor(design::kGoldDeep);
    if (isDown()) {
        std::swap(top, bottom);
    } else if (underMouse()) {
        const auto lighter = [](const QColor& c) {
            // A quarter of the way to white in each channel: 100 becomes 100 + 155 / 4 = 138, and
            // 255 stays.
            return QColor(c.red() + (255 - c.red()) / 4, c.green() + (255 - c.green()) / 4,
                          c.blue() + (255 - c.blue()) / 4);
        };
        top = lighter(top);
        bottom = lighter(bottom);
    }
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    QPainterPath outline;
    outline.addRoundedRect(face, 3, 3);
    p.fillPath(outline, gradient);
    p.setPen(ToQColor(design::kGoldEdge));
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
    // The caption in the button-text colour where it reads on the whole gradient (not under a
    // dark style), else black.
    const Rgb buttonText = palette().color(QPalette::ButtonText).rgb() & 0xFFFFFF;
    // The colour chosen against the light end is then tested against the deep end, so the caption
    // has to pass both. A disabled button takes the palette's Dark colour instead.
    p.setPen(isEnabled() ? ToQColor(ReadableOn(design::kGoldDeep, ReadableOn(design::kGoldLight, buttonText)))
                         : palette().color(QPalette::Dark));
    p.drawText(caption, Qt::AlignCenter, text());

    if (hasFocus()) {
        QPen dotted(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
        p.setPen(dotted);
        // drawRect with a one-pixel pen covers one pixel more than the width, hence 4 against 3:
        // on a button 80 wide it spans pixels 3 to 76, leaving three free on either side.
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

}  // namespace ozm::qt
