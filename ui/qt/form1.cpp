/*
 * Assembles the main window and gives the window logic a narrow way to write to it. The
 * constructor applies the design, builds the controls, and only then makes the Widgets adapter and
 * the MainControls that is handed it, since the adapter finds its targets among the window's
 * children by name. Button clicks leave as the Command signal; Timer1 supplies the refresh ticks.
 */
#include "form1.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>
#include <cmath>

#include "click_slider.h"
#include "designed_controls.h"
#include "desktop.h"
#include "appearance.h"

namespace ozm::qt {
namespace {
const design::Window& kDesign = design::kForm1;
}

// The figures' widgets as the shared controls drive them.
class Form1::Widgets : public ozm::FigureWidgets {
public:
    explicit Widgets(Form1& form) : f_(form) {}

    bool ShowCaption(Label label, const std::string& text) override {
        QLabel* shown = f_.Figure(label);
        if (!shown) return false;
        shown->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        return true;
    }
    void ShowSliderRange(std::int32_t min, std::int32_t max, std::int32_t line, std::int32_t page) override {
        ClickSlider* sl = f_.Slider();
        // Blocked because setRange may clamp the current value and emit valueChanged, which would
        // look like a move by the user.
        const QSignalBlocker quiet(sl);
        sl->setRange(min, max);
        sl->setSingleStep(line);
        sl->setPageStep(page);
        sl->setTickInterval(page);
    }
    void ShowSliderValue(std::int32_t value) override {
        const QSignalBlocker quiet(f_.Slider());
        f_.Slider()->setValue(value);
    }
    std::optional<std::int32_t> Thumb() override { return f_.Slider()->value(); }
    void ShowBar(Bar bar, float value) override {
        QProgressBar* widget = f_.FigureBar(bar);
        // The value is a percentage, scaled to the bar's own maximum and rounded to the nearest
        // step: 37.5 on a bar with maximum 200 becomes 75.
        widget->setValue(static_cast<int>(std::lround(value / 100.0f * widget->maximum())));
    }

private:
    Form1& f_;
};

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    ApplyDesign(*this, kDesign);
    setWindowIcon(ProgramIcon());
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    // The client area, placed where the design puts it, or as near as keeps it on the screen.
    FitToDesktop(*this, TitleBar::SystemMenuAndClose, {geometry().left(), geometry().top()});
    if (QWidget* first = BuildControls(*this, kDesign, [this](design::Command c) { emit Command(c); }))
        first->setFocus();

    // Made before the MainControls it is handed to, and declared before it in the class, so it is
    // also destroyed after it.
    widgets_ = std::make_unique<Widgets>(*this);
    controls_ = std::make_unique<MainControls>(*widgets_);
    controls_->Show();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(design::kRefreshMs);
    Timer1->start();
}

// Defaulted here, where Widgets is a complete type, as unique_ptr needs in order to delete it.
Form1::~Form1() = default;

ozm::Controls& Form1::Controls() { return *controls_; }

QLabel* Form1::Figure(Label label) const { return findChild<QLabel*>(kDesign.Find(label)->name); }
QProgressBar* Form1::FigureBar(Bar bar) const { return findChild<QProgressBar*>(kDesign.Find(bar)->name); }
ClickSlider* Form1::Slider() const { return findChild<ClickSlider*>(kDesign.FindSlider()->name); }

}  // namespace ozm::qt
