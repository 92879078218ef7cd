#include "form2.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "gold_button.h"
#include "desktop.h"
#include "look.h"
#include "ui/window_design.h"

namespace ozm::qt {
namespace {

// The column of texts runs to the lines' right end; the date under the picture, to a
// picture's margin short of OK. A label keeps its designed width and grows towards that edge
// only where its text needs it.
int RightEdge(const design::Window& d, const design::Control& c) {
    const design::Control& line = *d.Find("Line1_0");
    if (c.at.left >= line.at.left) return line.at.left + line.at.width;
    return d.Find("GoldButton1")->at.left - d.Find("Image1")->at.left;
}

QWidget* MakeLabel(QWidget* parent, const design::Control& c, int right) {
    const QString text = QString::fromUtf8(c.text);
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(DesignFont(c.font == design::Font::bold));
    QRect place = Twips(c.at);
    const int needed = label->fontMetrics().horizontalAdvance(text) + 1;
    if (needed > place.width()) place.setWidth(std::min(needed, Px(right) - place.left()));
    label->setGeometry(place);
    if (c.tooltip) label->setToolTip(QString::fromUtf8(c.tooltip));
    return label;
}

// One pixel high, both end points included.
QWidget* MakeLine(QWidget* parent, const design::Control& c) {
    auto* line = new QWidget(parent);
    line->setGeometry(QRect(QPoint(Px(c.at.left), Px(c.at.top)), QPoint(Px(c.at.left + c.at.width), Px(c.at.top))));
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(design::kLineColour));
    line->setPalette(palette);
    return line;
}

}  // namespace

Form2::Form2() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    const design::Window& d = design::kForm2;
    TakeDesign(*this, d);
    setAttribute(Qt::WA_QuitOnClose, false);
    FitToDesktop(*this, TitleBar::TitleOnly, {Px(d.client.left), Px(d.client.top)});

    UseResources();
    int lines = 0;
    for (const design::Control& c : d) {
        QWidget* w = nullptr;
        switch (c.kind) {
            case design::Kind::button:
                w = GoldButton1 = new GoldButton(QString::fromUtf8(c.text), this);
                w->setGeometry(Twips(c.at));
                break;
            case design::Kind::label: w = MakeLabel(this, c, RightEdge(d, c)); break;
            case design::Kind::picture: {
                auto* picture = new QLabel(this);
                picture->setGeometry(Twips(c.at));
                picture->setPixmap(QPixmap(":/ozmirel/logo.png"));
                w = Image1 = picture;
                break;
            }
            case design::Kind::line: w = Line1[lines++] = MakeLine(this, c); break;
            default: continue;
        }
        w->setObjectName(c.name);
    }
    Label1 = findChild<QLabel*>("Label1");
    Label2 = findChild<QLabel*>("Label2");
    Label3 = findChild<QLabel*>("Label3");
    Label4 = findChild<QLabel*>("Label4");
    Label5 = findChild<QLabel*>("Label5");
    Label6 = findChild<QLabel*>("Label6");
    Label7 = findChild<QLabel*>("Label7");

    GoldButton1->setFocus();
    connect(GoldButton1, &GoldButton::clicked, this, &Form2::Ok);
}

void Form2::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Closed();
}

}  // namespace ozm::qt
