#include "form1.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "click_slider.h"
#include "gold_button.h"
#include "desktop.h"
#include "look.h"
#include "ui/desktop_rules.h"
#include "ui/window_design.h"

namespace ozm::qt {

// The figures' widgets as the shared controls drive them.
class Form1::Widgets : public ozm::FigureWidgets {
public:
    explicit Widgets(Form1& form) : f_(form) {}

    bool ShowCaption(Label label, const std::string& text) override {
        const QString caption = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        switch (label) {
            case Label::L1:
                f_.L1->setText(caption);
                f_.prbar->setAccessibleName(caption);  // a screen reader names each bar by its figure
                break;
            case Label::L2:
                f_.L2->setText(caption);
                f_.prbar2->setAccessibleName(caption);
                break;
            case Label::L3: f_.L3->setText(caption); break;
            case Label::L4:
                f_.L4->setText(caption);
                f_.sl->setAccessibleName(caption.trimmed());
                break;
        }
        return true;
    }
    void ShowSliderRange(std::int32_t min, std::int32_t max, std::int32_t line, std::int32_t page) override {
        const QSignalBlocker quiet(f_.sl);
        f_.sl->setRange(min, max);
        f_.sl->setSingleStep(line);
        f_.sl->setPageStep(page);
        f_.sl->setTickInterval(page);
    }
    void ShowSliderValue(std::int32_t value) override {
        const QSignalBlocker quiet(f_.sl);
        f_.sl->setValue(value);
    }
    std::optional<std::int32_t> Thumb() override { return f_.sl->value(); }
    void ShowBar(Bar bar, float value) override {
        QProgressBar* widget = bar == Bar::prbar ? f_.prbar : f_.prbar2;
        widget->setValue(static_cast<int>(std::lround(value / 100.0f * widget->maximum())));
    }

private:
    Form1& f_;
};

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8 ? utf8 : ""); }

QWidget* MakeLabel(QWidget* parent, const design::Control& c) {
    auto* label = new QLabel(Text(c.text), parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(design::kLabelBack));
    // The button-text colour where it reads on the fixed grey (not under a dark style), else black.
    const QColor text = palette.color(QPalette::ButtonText);
    palette.setColor(QPalette::WindowText, QColor::fromRgb(ReadableOn(design::kLabelBack, text.rgb() & 0xFFFFFF)));
    label->setPalette(palette);
    return label;
}

QWidget* MakeBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

QWidget* Make(QWidget* parent, const design::Control& c) {
    switch (c.kind) {
        case design::Kind::label: return MakeLabel(parent, c);
        case design::Kind::progressBar: return MakeBar(parent);
        case design::Kind::slider: return new ClickSlider(parent);
        case design::Kind::frame: {
            auto* frame = new QGroupBox(Text(c.text), parent);
            frame->setFocusPolicy(Qt::NoFocus);
            return frame;
        }
        case design::Kind::button: return new GoldButton(Text(c.text), parent);
        case design::Kind::picture:
        case design::Kind::line: break;  // the About window's own
    }
    return nullptr;
}

}  // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    const design::Window& d = design::kForm1;
    TakeDesign(*this, d);
    setWindowIcon(ProgramIcon());
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    // The client area, placed where the design puts it, or as near as keeps it on the screen.
    FitToDesktop(*this, TitleBar::SystemMenuAndClose, {Px(d.client.left), Px(d.client.top)});

    // The design lists the controls in tab order, each container before what it holds.
    QWidget* previous = nullptr;
    for (const design::Control& c : d) {
        QWidget* w = Make(c.container ? findChild<QWidget*>(c.container) : this, c);
        if (!w) continue;
        w->setObjectName(c.name);
        w->setGeometry(Twips(c.at));
        if (c.font != design::Font::none) w->setFont(DesignFont(c.font == design::Font::bold));
        if (w->focusPolicy() == Qt::NoFocus) continue;
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
    L1 = findChild<QLabel*>("L1");
    L2 = findChild<QLabel*>("L2");
    L3 = findChild<QLabel*>("L3");
    L4 = findChild<QLabel*>("L4");
    prbar = findChild<QProgressBar*>("prbar");
    prbar2 = findChild<QProgressBar*>("prbar2");
    sl = findChild<ClickSlider*>("sl");
    Frame1 = findChild<QGroupBox*>("Frame1");
    Command1 = findChild<GoldButton*>("Command1");
    Command2 = findChild<GoldButton*>("Command2");
    Command3 = findChild<GoldButton*>("Command3");
    sl->setFocus();

    widgets_ = std::make_unique<Widgets>(*this);
    controls_ = std::make_unique<MainControls>(*widgets_);
    controls_->Show();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    Timer1->start();
}

Form1::~Form1() = default;

ozm::Controls& Form1::Controls() { return *controls_; }

}  // namespace ozm::qt
