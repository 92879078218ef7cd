/*
 * Builds the fixed About window from its design and turns what the user does into signals: Command
 * from its controls or Escape, Closed from a close event.
 */
#include "form2.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "designed_controls.h"
#include "desktop.h"
#include "appearance.h"

namespace ozm::qt {

Form2::Form2() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    const design::Window& d = design::kForm2;
    ApplyDesign(*this, d);
    // While no other window is visible, closing this one would otherwise let Qt end the event
    // loop.
    setAttribute(Qt::WA_QuitOnClose, false);
    FitToDesktop(*this, TitleBar::TitleOnly, {geometry().left(), geometry().top()});
    if (QWidget* first = BuildControls(*this, d, [this](design::Command c) { emit Command(c); }))
        first->setFocus();
}

void Form2::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Closed();
}

void Form2::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit Command(design::Command::ok);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace ozm::qt
