#include "form2.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "gold_button.h"
#include "desktop.h"
#include "look.h"

namespace ozm::qt {
namespace {

// The column of texts runs from 3240 to 5880 twips; a label keeps its stored place and is
// widened towards that edge only where the stand-in font needs the room.
constexpr int kColumnRight = 5880;

QLabel* Text(QWidget* parent, const char* name, const QString& text, QRect place, bool bold, int right) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(DesignFont(bold));
    const int needed = label->fontMetrics().horizontalAdvance(text) + 1;
    if (needed > place.width()) place.setWidth(std::min(needed, Px(right) - place.left()));
    label->setGeometry(place);
    return label;
}

QWidget* Line(QWidget* parent, const char* name, int top) {
    auto* line = new QWidget(parent);
    line->setObjectName(name);
    line->setGeometry(QRect(QPoint(Px(3240), Px(top)), QPoint(Px(5880), Px(top))));
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, kLineColour);
    line->setPalette(palette);
    return line;
}

}  // namespace

Form2::Form2() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("Form2");
    setWindowTitle("О программе Ozmirel");
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(DesignFont());
    setGeometry(Twips(5550, 4680, 5985, 3045));
    setFixedSize(Px(5985), Px(3045));
    FitToDesktop(*this, TitleBar::TitleOnly, {Px(5550), Px(4680)});

    GoldButton1 = new GoldButton("OK", this);
    GoldButton1->setObjectName("GoldButton1");
    GoldButton1->setGeometry(Twips(4800, 2520, 1095, 375));

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(Twips(120, 120, 2970, 2280));
    UseResources();
    Image1->setPixmap(QPixmap(":/ozmirel/logo.png"));

    Label1 = Text(this, "Label1", "Идея и разработка:", Twips(3240, 120, 1815, 255), true, kColumnRight);
    Label2 = Text(this, "Label2", "Ozmirel project", Twips(3240, 480, 2055, 255), false, kColumnRight);
    Label2->setToolTip("Нажми чтобы написать письмо.");
    Line1[0] = Line(this, "Line1_0", 840);
    Label4 = Text(this, "Label4", "Мой e-mail:", Twips(3240, 960, 1095, 255), true, kColumnRight);
    Label3 = Text(this, "Label3", "ozmirel@example.org", Twips(3240, 1320, 1215, 255), false, kColumnRight);
    Line1[1] = Line(this, "Line1_1", 1680);
    Label5 = Text(this, "Label5", "Сайт программы:", Twips(3240, 1800, 1695, 255), true, kColumnRight);
    Label6 = Text(this, "Label6", "<UnderConstruction>", Twips(3240, 2160, 1575, 255), false, kColumnRight);
    // The date under the picture may grow up to the OK button.
    Label7 = Text(this, "Label7", "Январь 2003 год.", Twips(120, 2760, 1455, 255), false, 4800 - 120);

    GoldButton1->setFocus();
    connect(GoldButton1, &GoldButton::clicked, this, &Form2::Ok);
}

void Form2::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Closed();
}

}  // namespace ozm::qt
