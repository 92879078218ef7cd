#include "designed_controls.h"

#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <vector>

#include "click_slider.h"
#include "gold_button.h"
#include "appearance.h"
#include "ui/picture.h"

namespace ozm::qt {
namespace {

QRect ToQRect(const ScreenBox& b) { return {b.left, b.top, b.width, b.height}; }

QString Text(const char* utf8) { return QString::fromUtf8(utf8 ? utf8 : ""); }

void Fill(QWidget& w, Rgb colour) {
    w.setAutoFillBackground(true);
    QPalette palette = w.palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    // The button-text colour where it reads on the fixed colour (not under a dark style), else black.
    const QColor text = palette.color(QPalette::ButtonText);
    palette.setColor(QPalette::WindowText, ToQColor(ReadableOn(colour, text.rgb() & 0xFFFFFF)));
    w.setPalette(palette);
}

QWidget* MakeLabel(QWidget* parent, const design::Window& d, const design::Control& c) {
    auto* label = new QLabel(Text(c.text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(DesignFont(c.font == design::Font::bold));
    if (c.background) Fill(*label, *c.background);
    if (c.tooltip) label->setToolTip(Text(c.tooltip));
    QRect place = ToQRect(Pixels(c.at, kDesignDpi));
    place.setWidth(LabelWidth(place.width(), label->fontMetrics().horizontalAdvance(label->text()), place.left(),
                              Pixels(d.RightEdge(c), kDesignDpi)));
    label->setGeometry(place);
    return label;
}

Rgb RgbOf(const QColor& c) { return c.rgb() & 0xFFFFFF; }

// The style draws the bar's fill in the highlight colour on a trough of its own making: a
// half-full bar drawn apart shows both, and where the fill does not stand out from the trough
// (dark styles, and some light ones) the highlight is made to.
// Drawn half full in its place, over its window; a style may draw the fill a shade off the
// highlight, so the drawn fill is looked at again and the highlight taken a tenth further each
// time until it shows.
void KeepFillVisible(QProgressBar& bar) {
    const int value = bar.value();
    bar.setValue((bar.minimum() + bar.maximum()) / 2);
    QPalette palette = bar.palette();
    for (int tries = 0; tries <= 10; ++tries) {
        bar.setPalette(palette);
        const QImage drawn = bar.grab().toImage();
        const int middle = drawn.height() / 2;
        const Rgb fill = RgbOf(drawn.pixelColor(drawn.width() / 4, middle));
        const Rgb trough = RgbOf(drawn.pixelColor(drawn.width() * 3 / 4, middle));
        if (ContrastRatio(fill, trough) >= 3) break;
        const QColor highlight = palette.color(QPalette::Highlight);
        QColor next = ToQColor(VisibleOn(trough, RgbOf(highlight)));
        if (next == highlight) {
            const QColor end = ToQColor(VisibleOn(trough, trough));  // white or black, whichever shows
            next = QColor((highlight.red() * 9 + end.red()) / 10, (highlight.green() * 9 + end.green()) / 10,
                          (highlight.blue() * 9 + end.blue()) / 10);
        }
        palette.setColor(QPalette::Highlight, next);
    }
    bar.setValue(value);
}

// The trough's shade follows what lies under it, so the bar is looked at as first shown, in its
// window, and again whenever the style or its colours change.
class FillKeeper : public QObject {
public:
    explicit FillKeeper(QProgressBar& bar) : QObject(&bar), bar_(bar) { bar.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type t = event->type();
        if ((t == QEvent::Show && !kept_) || ((t == QEvent::StyleChange || t == QEvent::PaletteChange) && !keeping_)) {
            keeping_ = true;
            if (t != QEvent::Show) bar_.setPalette(QPalette());  // the style's own, looked at afresh
            KeepFillVisible(bar_);
            keeping_ = false;
            kept_ = true;
        }
        return false;
    }

private:
    QProgressBar& bar_;
    bool kept_ = false, keeping_ = false;
};

QWidget* MakeBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

QWidget* MakeFrame(QWidget* parent, const design::Control& c) {
    auto* frame = new QGroupBox(Text(c.text), parent);
    frame->setFocusPolicy(Qt::NoFocus);
    return frame;
}

// The logo's drawings, in the order of kLogoDrawnAt.
const std::vector<Picture>& DrawnLogo() {
    static const std::vector<Picture> drawn = [] {
        UseResources();
        std::vector<Picture> pictures;
        for (int percent : kLogoDrawnAt) {
            const QString name = percent == 100 ? QStringLiteral(":/ozmirel/logo.png")
                                                : QStringLiteral(":/ozmirel/logo-%1.png").arg(percent);
            const QImage image = QImage(name).convertToFormat(QImage::Format_RGB32);
            if (image.isNull()) continue;
            Picture p{image.width(), image.height(), {}};
            for (int y = 0; y < image.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x) p.pixels.push_back(row[x] & 0xFFFFFF);
            }
            pictures.push_back(std::move(p));
        }
        return pictures;
    }();
    return drawn;
}

// The logo fills its place on any screen, as at a scale of 1 where it is shown at its own size:
// painted at the screen's own pixels, from the drawing of that size or the next larger one.
class Logo : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal ratio = devicePixelRatioF();
        const QSize device(qRound(width() * ratio), qRound(height() * ratio));
        if (shown_.size() != device) {
            const Picture p = Fitted(DrawnLogo(), device.width(), device.height());
            shown_ = QImage(p.width, p.height, QImage::Format_RGB32);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) shown_.setPixel(x, y, 0xFF000000u | p.At(x, y));
            shown_.setDevicePixelRatio(ratio);
        }
        QPainter(this).drawImage(QRectF(rect()), shown_);
    }

private:
    QImage shown_;
};

QWidget* MakePicture(QWidget* parent) { return new Logo(parent); }

QWidget* MakeLine(QWidget* parent, const design::Control& c) {
    auto* line = new QWidget(parent);
    line->setGeometry(ToQRect(LinePixels(c.at, kDesignDpi)));
    // The design's dark grey where it shows on the window, else one that does (dark styles).
    Fill(*line, VisibleOn(RgbOf(parent->palette().color(QPalette::Window)), design::kLineColour));
    return line;
}

// Every kind has its case, so that a new kind without one does not build.
QWidget* Make(QWidget* parent, const design::Window& d, const design::Control& c) {
    switch (c.kind) {
        case design::Kind::label: return MakeLabel(parent, d, c);
        case design::Kind::bar: return MakeBar(parent);
        case design::Kind::slider: return new ClickSlider(parent);
        case design::Kind::frame: return MakeFrame(parent, c);
        case design::Kind::button: return new GoldButton(Text(c.text), parent);
        case design::Kind::picture: return MakePicture(parent);
        case design::Kind::line: return MakeLine(parent, c);
    }
    return nullptr;
}

// Labels and lines take their own sizes; the rest, the designed one.
bool SizedByItself(design::Kind kind) { return kind == design::Kind::label || kind == design::Kind::line; }

}  // namespace

QColor ToQColor(Rgb colour) {
    const Channels c = Unpack(colour);
    return QColor(c.red, c.green, c.blue);
}

QWidget* BuildControls(QWidget& window, const design::Window& d,
                       const std::function<void(design::Command)>& onCommand) {
    QWidget *first = nullptr, *previous = nullptr;
    for (const design::Control& c : d) {
        QWidget* parent = c.in ? window.findChild<QWidget*>(c.in) : &window;
        QWidget* w = Make(parent, d, c);
        w->setObjectName(c.name);
        if (!SizedByItself(c.kind)) w->setGeometry(ToQRect(Pixels(c.at, kDesignDpi)));
        if (auto* bar = qobject_cast<QProgressBar*>(w)) new FillKeeper(*bar);
        if (c.kind != design::Kind::label) w->setFont(DesignFont(c.font == design::Font::bold));
        if (c.spokenName) w->setAccessibleName(Text(c.spokenName));
        if (auto* button = qobject_cast<GoldButton*>(w); button && c.command != design::Command::none)
            QObject::connect(button, &GoldButton::clicked, [onCommand, command = c.command] { onCommand(command); });
        if (!design::TakesFocus(c.kind)) {
            w->setFocusPolicy(Qt::NoFocus);
            continue;
        }
        if (previous) QWidget::setTabOrder(previous, w);
        if (!first) first = w;
        previous = w;
    }
    return first;
}

}  // namespace ozm::qt
