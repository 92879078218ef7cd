// The two windows as their design gives them: places, sizes, flags, texts, fonts, colours.
#include <QGroupBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>
#include <algorithm>
#include <string_view>

#include "named.h"
#include "tests/support/designed_places.h"
#include "ui/qt/click_slider.h"
#include "ui/qt/form1.h"
#include "ui/qt/form2.h"
#include "ui/qt/gold_button.h"
#include "ui/picture.h"

using namespace ozm::qt;
namespace test = ozm::test;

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
    for (const test::Place& w : test::kWindows) {
        const bool main = std::string_view(w.name) == "Form1";
        QTest::newRow(w.name) << main << QRect(w.left, w.top, w.width, w.height) << main
                              << (w.text ? QString::fromUtf8(w.text) : QString());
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
    if (!caption.isNull()) QCOMPARE(window->windowTitle(), caption);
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
    // `limit`: in About the column of texts runs to the lines' end at 392, the date to a margin
    // short of OK.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<int>("limit");
    for (const test::Place& c : test::kControls) {
        const std::string_view name(c.name);
        const int limit = std::string_view(c.window) == "Form1" ? c.left + c.width
                          : name == "Image1"                    ? 206
                          : name == "GoldButton1"               ? 393
                          : name == "Label7"                    ? 312
                                                                : 392;
        QTest::newRow(c.name) << c.window << c.container << QRect(c.left, c.top, c.width, c.height) << limit;
    }
}

void DesignTest::ControlsInPlace() {
    QFETCH(QString, window);
    QFETCH(QString, container);
    QFETCH(QRect, place);
    QFETCH(int, limit);
    Form1 form1;
    Form2 form2;
    const QString name = QTest::currentDataTag();
    QWidget* control = Named(window == "Form1" ? static_cast<QWidget&>(form1) : form2, qPrintable(name));
    QCOMPARE(control->parentWidget()->objectName(), container);
    const QRect got = control->geometry();
    QCOMPARE(got.topLeft(), place.topLeft());
    QCOMPARE(got.height(), place.height());
    QVERIFY2(got.left() + got.width() <= limit, qPrintable(name));
    // The designed width wherever the text fits it; only the address is wider than its label.
    if (name == "Label3") {
        QVERIFY2(got.width() >= place.width(), qPrintable(name));
    } else {
        QCOMPARE(got.width(), place.width());
    }
    if (auto* label = qobject_cast<QLabel*>(control); label && label->pixmap().isNull()) {
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= got.width(),
                 qPrintable(name + " is cut off"));
    }
}

void DesignTest::AboutControlsDoNotOverlap() {
    Form2 form;
    const QList<QWidget*> controls = form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(controls.size(), static_cast<qsizetype>(ozm::design::kForm2.controls.size()));
    for (QWidget* a : controls) {
        for (QWidget* b : controls) {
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
    for (const test::Place& c : test::kControls)
        if (c.text || std::string_view(c.name).substr(0, 1) == "L") QTest::newRow(c.name) << c.window << c.name;
}

void DesignTest::TextsAndFonts() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    Form1 form1;
    Form2 form2;
    const test::Place& place = *std::find_if(std::begin(test::kControls), std::end(test::kControls),
                                             [&](const test::Place& p) { return name == p.name; });
    QWidget* control = Named(window == "Form1" ? static_cast<QWidget&>(form1) : form2, place.name);
    if (place.text) {
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            shown = label->text();
            QCOMPARE(label->textFormat(), Qt::PlainText);  // "<UnderConstruction>" is no markup
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            shown = button->text();
        }
        QCOMPARE(shown, QString::fromUtf8(place.text));
    }
    const QFont font = control->font();
    const QFontInfo real(font);
    QCOMPARE(real.family(), QFontInfo(form1.Figure(ozm::Label::L1)->font()).family());
    QVERIFY2(QFontDatabase::families(QFontDatabase::Cyrillic).join('|').contains(real.family()),
             qPrintable(real.family()));
    QVERIFY2(font.pixelSize() == 11 || font.pixelSize() == 10, qPrintable(QString::number(font.pixelSize())));
    QCOMPARE(font.bold(), place.bold);
}

void DesignTest::FigureLabels() {
    Form1 form;
    const QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
    QCOMPARE(form.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    QVERIFY(form.autoFillBackground());
    for (QLabel* label : {form.Figure(ozm::Label::L1), form.Figure(ozm::Label::L2), form.Figure(ozm::Label::L3), form.Figure(ozm::Label::L4)}) {
        QVERIFY(label->autoFillBackground());  // opaque
        QCOMPARE(label->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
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
        QCOMPARE(bar->value(), 0);
    }
}

void DesignTest::SliderAsCreated() {
    Form1 form;
    QCOMPARE(form.Slider()->orientation(), Qt::Horizontal);
    QCOMPARE(form.Slider()->minimum(), 0);
    QCOMPARE(form.Slider()->maximum(), 64000);
    QCOMPARE(form.Timer1->interval(), 1000);
    QVERIFY(form.Timer1->isActive());  // counting from creation, before any showing
}

void DesignTest::LinesAndPictures() {
    Form2 form;
    for (const test::Place& place : test::kLines) {
        QWidget* line = Named(form, place.name);
        QCOMPARE(line->geometry(), QRect(place.left, place.top, place.width, place.height));
        QVERIFY(line->autoFillBackground());
        QCOMPARE(line->palette().color(QPalette::Window), QColor(64, 64, 64));
    }
    QCOMPARE(Named<QLabel>(form, "Image1")->size(), QSize(198, 152));
    QCOMPARE(Named<QLabel>(form, "Label2")->toolTip(), QString("Нажми чтобы написать письмо."));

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
    QLabel* image = Named<QLabel>(form, "Image1");
    QCOMPARE(image->size(), QSize(198, 152));
    const qreal scale = image->devicePixelRatioF();
    const QImage seen = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage design(":/ozmirel/logo.png");
    QCOMPARE(design.size(), QSize(198, 152));
    QCOMPARE(seen.size(), QSize(qRound(198 * scale), qRound(152 * scale)));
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
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const bool takes = qobject_cast<QSlider*>(control) || qobject_cast<GoldButton*>(control);
            QCOMPARE(control->focusPolicy() != Qt::NoFocus, takes);
        }
    }
}

QTEST_MAIN(DesignTest)
#include "design_test.moc"
