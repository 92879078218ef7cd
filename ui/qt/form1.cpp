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

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect place, bool bold) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setFont(DesignFont(bold));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, kLabelBack);
    // The button-text colour where it reads on the fixed grey (not under a dark style), else black.
    const QColor text = palette.color(QPalette::ButtonText);
    palette.setColor(QPalette::WindowText, QColor::fromRgb(ReadableOn(kLabelBack.rgb() & 0xFFFFFF, text.rgb() & 0xFFFFFF)));
    label->setPalette(palette);
    return label;
}

QProgressBar* MakeBar(QWidget* parent, const char* name, QRect place) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setGeometry(place);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

GoldButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* button = new GoldButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

}  // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("Form1");
    setWindowTitle("Ozmirel 1.3beta");
    setWindowIcon(ProgramIcon());
    setFont(DesignFont());
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    // The client area, placed where the design puts it; the window manager may still adjust.
    setGeometry(Twips(5475, 4935, 5865, 2520));
    setFixedSize(Px(5865), Px(2520));
    FitToDesktop(*this, TitleBar::SystemMenuAndClose, {Px(5475), Px(4935)});

    L1 = MakeLabel(this, "L1", "Использовано :", Twips(240, 240, 3975, 255), false);
    prbar = MakeBar(this, "prbar", Twips(240, 600, 4005, 255));
    L2 = MakeLabel(this, "L2", "Осталось:", Twips(240, 960, 3975, 255), false);
    prbar2 = MakeBar(this, "prbar2", Twips(240, 1320, 3975, 255));
    L3 = MakeLabel(this, "L3", "Всего:", Twips(240, 1680, 3975, 255), true);
    sl = new ClickSlider(this);
    sl->setObjectName("sl");
    sl->setGeometry(Twips(120, 2040, 2055, 375));
    L4 = MakeLabel(this, "L4", " 0", Twips(2280, 2160, 1935, 255), true);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(Twips(4320, 120, 1455, 2295));
    Frame1->setFocusPolicy(Qt::NoFocus);
    Command1 = MakeButton(Frame1, "Command1", "Почистить", Twips(120, 240, 1215, 375));
    Command2 = MakeButton(Frame1, "Command2", "О программе", Twips(120, 720, 1215, 375));
    Command3 = MakeButton(Frame1, "Command3", "Выход", Twips(120, 1680, 1215, 375));

    setTabOrder(sl, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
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
