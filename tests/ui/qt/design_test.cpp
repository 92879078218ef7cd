// The two windows as their design rows give them: places, sizes, flags, texts, fonts, colours.
// The rows themselves are held to the documented figures in tests/ui/window_design_test.cpp.
#include <QGroupBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>
#include <algorithm>
#include <string_view>

#include "named.h"
#include "ui/qt/click_slider.h"
#include "ui/qt/designed_controls.h"
#include "ui/qt/form1.h"
#include "ui/qt/form2.h"
#include "ui/qt/gold_button.h"
#include "ui/picture.h"

using namespace ozm::qt;
namespace design = ozm::design;

namespace {

const design::Window* const kDesigns[] = {&design::kForm1, &design::kForm2};

QRect ToQRect(const ozm::ScreenBox& b) { return {b.left, b.top, b.width, b.height}; }
QRect Designed(const ozm::TwipsBox& at) { return ToQRect(ozm::Pixels(at, ozm::kDesignDpi)); }

// Each window's row of that name, as "Form2/Label3" names it in a case.
const design::Control& Row(const QString& window, const QString& name) {
    const design::Window& d = window == "Form1" ? design::kForm1 : design::kForm2;
    const design::Control* c = d.Find(qPrintable(name));
    if (!c) qFatal("no row %s in %s", qPrintable(name), d.name);
    return *c;
}

}  // namespace

class DesignTest : public QObject {
    Q_OBJECT
private slots:
    void Windows_data();
    void Windows();
    void ControlsInPlace_data();
    void ControlsInPlace();
    void AboutControlsDoNotOverlap();
    void TextsAndFonts_data();
    void TextsAndFonts();
    void FigureLabels();
    void LongestFiguresFit_data();
    void LongestFiguresFit();
    void BarsShowOnlyTheirFill();
    void SliderAsCreated();
    void LinesAndPictures();
    void LogoFillsImage1AtTheScreensScale();
    void OnlyTheSliderAndButtonsTakeFocus();
};

void DesignTest::Windows_data() {
    QTest::addColumn<bool>("main");
    QTest::addColumn<QRect>("client");
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<QString>("caption");
    for (const design::Window* w : kDesigns) {
        const bool main = w == &design::kForm1;
        QTest::newRow(w->name) << main << Designed(w->client) << main << QString::fromUtf8(w->caption);
    }
}

void DesignTest::Windows() {
    QFETCH(bool, main);
    QFETCH(QRect, client);
    QFETCH(bool, closeBox);
    QFETCH(QString, caption);
    std::unique_ptr<QWidget> window;
    if (main) {
        window = std::make_unique<Form1>();
    } else {
        window = std::make_unique<Form2>();
    }
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), nullptr);
    QCOMPARE(window->windowTitle(), caption);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));  // only the hints asked for
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QCOMPARE(flags.testFlag(Qt::WindowSystemMenuHint), closeBox);
    QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), closeBox);
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->minimumSize(), client.size());
    QCOMPARE(window->maximumSize(), client.size());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->geometry(), client);
}

void DesignTest::ControlsInPlace_data() {
    // Labels keep their designed width; one too narrow for its text grows to the right, up to
    // its right edge (in About the column of texts runs to the lines' end, the date to a margin
    // short of OK). Lines are looked at below.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<int>("limit");
    for (const design::Window* d : kDesigns) {
        for (const design::Control& c : *d) {
            if (c.kind == design::Kind::line) continue;
            const QRect place = Designed(c.at);
            const int limit = c.kind == design::Kind::label
                                  ? std::max(place.left() + place.width(), ozm::Pixels(d->RightEdge(c), ozm::kDesignDpi))
                                  : place.left() + place.width();
            QTest::newRow(qPrintable(QString("%1/%2").arg(d->name, c.name)))
                << d->name << (c.in ? c.in : d->name) << c.name << place << limit;
        }
    }
}

void DesignTest::ControlsInPlace() {
    QFETCH(QString, window);
    QFETCH(QString, container);
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(int, limit);
    Form1 form1;
    Form2 form2;
    QWidget* control = Named(window == "Form1" ? static_cast<QWidget&>(form1) : form2, qPrintable(name));
    QCOMPARE(control->parentWidget()->objectName(), container);
    const QRect got = control->geometry();
    QCOMPARE(got.topLeft(), place.topLeft());
    QCOMPARE(got.height(), place.height());
    QVERIFY2(got.left() + got.width() <= limit, qPrintable(name + " reaches past its right edge"));
    auto* label = qobject_cast<QLabel*>(control);
    if (Row(window, name).kind != design::Kind::label || !label) {
        QCOMPARE(got.width(), place.width());
        return;
    }
    // The designed width wherever the text fits it (the address is wider than its label in
    // every face), and never a text cut off.
    const int text = label->fontMetrics().horizontalAdvance(label->text());
    if (text + 1 <= place.width()) {
        QCOMPARE(got.width(), place.width());
    } else {
        QVERIFY2(got.width() > place.width(), qPrintable(name + " did not grow for its text"));
    }
    QVERIFY2(text <= got.width(), qPrintable(name + " is cut off"));
}

void DesignTest::AboutControlsDoNotOverlap() {
    Form2 form;
    const QList<QWidget*> controls = form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // The count is compared first, so that a missing control, or an extra one the design does not
    // list, fails here instead of slipping through the pair loop.
    QCOMPARE(controls.size(), static_cast<qsizetype>(ozm::design::kForm2.controls.size()));
    for (QWidget* a : controls) {
        for (QWidget* b : controls) {
            // Two rectangles intersect when they share at least one pixel, so controls that merely
            // touch pass: one covering x 0 to 9 and the next starting at 10 do not overlap.
            if (a != b) QVERIFY2(!a->geometry().intersects(b->geometry()),
                                 qPrintable(a->objectName() + " overlaps " + b->objectName()));
        }
    }
}

// Each control shows its text in its weight, in one installed face with Cyrillic at 8.25 pt
// (11 px) or a pixel smaller.
void DesignTest::TextsAndFonts_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    for (const design::Window* d : kDesigns)
        for (const design::Control& c : *d)
            if (c.text || c.kind == design::Kind::label)
                QTest::newRow(qPrintable(QString("%1/%2").arg(d->name, c.name))) << d->name << c.name;
}

void DesignTest::TextsAndFonts() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    Form1 form1;
    Form2 form2;
    const design::Control& row = Row(window, name);
    QWidget* control = Named(window == "Form1" ? static_cast<QWidget&>(form1) : form2, row.name);
    if (row.text) {
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            shown = label->text();
            QCOMPARE(label->textFormat(), Qt::PlainText);  // "<UnderConstruction>" is no markup
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            shown = button->text();
        } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            shown = frame->title();
        }
        QCOMPARE(shown, QString::fromUtf8(row.text));
    }
    const QFont font = control->font();
    const QFontInfo real(font);
    QCOMPARE(real.family(), QFontInfo(form1.Figure(ozm::Label::L1)->font()).family());
    QVERIFY2(QFontDatabase::families(QFontDatabase::Cyrillic).join('|').contains(real.family()),
             qPrintable(real.family()));
    QVERIFY2(font.pixelSize() == 11 || font.pixelSize() == 10, qPrintable(QString::number(font.pixelSize())));
    QCOMPARE(font.bold(), row.font == design::Font::bold);
}

void DesignTest::FigureLabels() {
    Form1 form;
    const QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
    QCOMPARE(form.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    QVERIFY(form.autoFillBackground());
    for (const design::Control& row : design::kForm1) {
        if (!row.background) continue;
        auto* label = Named<QLabel>(form, row.name);
        QVERIFY(label->autoFillBackground());  // opaque
        QCOMPARE(label->palette().color(QPalette::Window), ToQColor(*row.background));
        QCOMPARE(label->palette().color(QPalette::WindowText), buttonText);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QVERIFY(!label->wordWrap());
        QVERIFY(label->fontMetrics().height() <= label->height());  // one whole line shows
    }
    // A caption longer than its label is cut off, it does not widen the label.
    const QRect before = form.Figure(ozm::Label::L4)->geometry();
    form.Figure(ozm::Label::L4)->setText(QString(" Почистить: ") + QString(40, '9'));
    QCOMPARE(form.Figure(ozm::Label::L4)->geometry(), before);
}

void DesignTest::LongestFiguresFit_data() {
    // The widest captions the refresh writes: byte counts at their cap, 100 percent.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The cap is 2^31 bytes, which is 2,097,152 KB. L4 shows that total less the 20,000 KB held
    // back from the slider's range: 2,077,152.
    QTest::newRow("L1") << "L1" << "Использовано: 2097152 Кб. (   100%).";
    QTest::newRow("L2") << "L2" << "Свободно:  2 097 152 Кб. ( 100% ).";
    QTest::newRow("L3") << "L3" << "Всего:  2 097 152 Кб.";
    QTest::newRow("L4") << "L4" << " Почистить: 2077152";
}

void DesignTest::LongestFiguresFit() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Form1 form;
    auto* label = form.findChild<QLabel*>(name);
    QVERIFY(label);
    // Measured with the label's own font, so the check covers whichever face and pixel size the
    // label ended up with on this machine. The message gives both widths.
    QVERIFY2(label->fontMetrics().horizontalAdvance(caption) <= label->width(),
             qPrintable(QString("%1 px in %2").arg(label->fontMetrics().horizontalAdvance(caption)).arg(label->width())));
}

void DesignTest::BarsShowOnlyTheirFill() {
    Form1 form;
    for (QProgressBar* bar : {form.FigureBar(ozm::Bar::prbar), form.FigureBar(ozm::Bar::prbar2)}) {
        QVERIFY(!bar->isTextVisible());
        QCOMPARE(bar->orientation(), Qt::Horizontal);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        // A form that was only constructed shows empty bars; the figures are filled in when the
        // program starts.
        QCOMPARE(bar->value(), 0);
    }
}

void DesignTest::SliderAsCreated() {
    Form1 form;
    QCOMPARE(form.Slider()->orientation(), Qt::Horizontal);
    QCOMPARE(form.Slider()->minimum(), 0);
    QCOMPARE(form.Slider()->maximum(), 64000);
    QCOMPARE(form.Timer1->interval(), design::kRefreshMs);
    QVERIFY(form.Timer1->isActive());  // counting from creation, before any showing
}

void DesignTest::LinesAndPictures() {
    Form2 form;
    for (const design::Control& row : design::kForm2) {
        QWidget* control = Named(form, row.name);
        if (row.kind == design::Kind::line) {
            QCOMPARE(control->geometry(), ToQRect(ozm::LinePixels(row.at, ozm::kDesignDpi)));
            QVERIFY(control->autoFillBackground());
            QCOMPARE(control->palette().color(QPalette::Window), ToQColor(design::kLineColour));
        }
        if (row.kind == design::Kind::picture) {
            QCOMPARE(control->size(), Designed(row.at).size());  // the logo's own size
        }
        QCOMPARE(control->toolTip(), QString::fromUtf8(row.tooltip ? row.tooltip : ""));
    }

    Form1 main;
    const QList<QSize> sizes = main.windowIcon().availableSizes();
    for (int side : {16, 32, 48}) QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
}

// The box holding every pixel of the drawing that is not its white ground.
QRect Inked(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 240) box |= QRect(x, y, 1, 1);
    return box;
}

// The logo fills Image1 at the screen's scale (QT_SCALE_FACTOR; the test runs under several)
// as it does at 1, where it is shown at its own size: as many pixels as the place has on the
// screen, the drawing grown with them, its white ground to the corners.
void DesignTest::LogoFillsImage1AtTheScreensScale() {
    Form2 form;
    form.show();
    const QSize place = Designed(design::kForm2.Find("Image1")->at).size();
    QLabel* image = Named<QLabel>(form, "Image1");
    QCOMPARE(image->size(), place);
    const qreal scale = image->devicePixelRatioF();
    const QImage seen = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage design(":/ozmirel/logo.png");
    QCOMPARE(design.size(), place);
    QCOMPARE(seen.size(), QSize(qRound(place.width() * scale), qRound(place.height() * scale)));
    const QRect drawing = Inked(design), inked = Inked(seen);
    qInfo("logo at a scale of %g: %dx%d pixels, drawing %d,%d %dx%d (at 1: %d,%d %dx%d)", scale, seen.width(),
          seen.height(), inked.left(), inked.top(), inked.width(), inked.height(), drawing.left(), drawing.top(),
          drawing.width(), drawing.height());
    const auto near = [scale](int got, int designed) { return std::abs(got - qRound(designed * scale)) <= 2; };
    QVERIFY2(near(inked.left(), drawing.left()) && near(inked.top(), drawing.top()) &&
                 near(inked.right() + 1, drawing.right() + 1) && near(inked.bottom() + 1, drawing.bottom() + 1),
             "the drawing does not grow with the scale");
    QCOMPARE(seen.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(seen.pixelColor(seen.width() - 1, seen.height() - 1), QColor(Qt::white));
    // Pixel for pixel the drawing made for that size (at 1.5 and 2), else the next larger one
    // scaled to it: not the small one stretched, which blurs the letters.
    std::vector<ozm::Picture> drawn;
    for (const char* name : {":/ozmirel/logo.png", ":/ozmirel/logo-150.png", ":/ozmirel/logo-200.png"}) {
        const QImage d = QImage(name).convertToFormat(QImage::Format_RGB32);
        ozm::Picture p{d.width(), d.height(), {}};
        for (int y = 0; y < d.height(); ++y)
            for (int x = 0; x < d.width(); ++x) p.pixels.push_back(d.pixel(x, y) & 0xFFFFFF);
        drawn.push_back(std::move(p));
    }
    const ozm::Picture expected = ozm::Fitted(drawn, seen.width(), seen.height());
    int differ = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) differ += (seen.pixel(x, y) & 0xFFFFFF) != expected.At(x, y);
    QCOMPARE(differ, 0);
}

void DesignTest::OnlyTheSliderAndButtonsTakeFocus() {
    Form1 form1;
    Form2 form2;
    for (QWidget* window : {static_cast<QWidget*>(&form1), static_cast<QWidget*>(&form2)}) {
        // findChildren goes through all levels, so containers and the controls inside them are
        // checked too, not just the window's direct children.
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const bool takes = qobject_cast<QSlider*>(control) || qobject_cast<GoldButton*>(control);
            // The comparison works both ways: a label that takes focus fails, and so does a button
            // or slider that has lost it.
            QCOMPARE(control->focusPolicy() != Qt::NoFocus, takes);
        }
    }
}

QTEST_MAIN(DesignTest)
#include "design_test.moc"
