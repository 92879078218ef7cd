#include "appearance.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <cstdlib>

// The images live in the library's resources; a static library must ask for them by name.
static void LoadResources() { Q_INIT_RESOURCE(resources); }

namespace ozm::qt {

namespace {

// Sans faces that desktops commonly carry, the design's own first; the desktop's default joins them.
const char* const kCandidates[] = {"MS Sans Serif",
                                   "Microsoft Sans Serif",
                                   "Tahoma",
                                   "Liberation Sans",
                                   "Arimo",
                                   "Arial",
                                   "Nimbus Sans",
                                   "Helvetica",
                                   "FreeSans",
                                   "Noto Sans",
                                   "Open Sans",
                                   "Cantarell",
                                   "Ubuntu",
                                   "Roboto",
                                   "DejaVu Sans Condensed",
                                   "DejaVu Sans"};

QFont Face(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

struct Choice {
    QString family;
    int pixels = 11;
};

// 8.25 pt is 11 px at 96 dpi. The installed Cyrillic face whose widths come closest to the
// design's, among those where every sample fits its room; at 11 px, else at 10 px.
Choice Choose() {
    QStringList installed;
    for (const QString& name : QFontDatabase::families(QFontDatabase::Cyrillic))
        installed << name.section(QLatin1String(" ["), 0, 0);  // "Nimbus Sans [urw]": the family alone
    QStringList candidates;
    for (const char* name : kCandidates) candidates << QString::fromLatin1(name);
    candidates << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();

    Choice best;
    long bestScore = -1;
    bool bestFits = false;
    for (int pixels : {11, 10}) {
        for (const QString& family : candidates) {
            if (!installed.contains(family, Qt::CaseInsensitive)) continue;
            const QFontMetrics regular(Face(family, pixels, false)), bold(Face(family, pixels, true));
            bool fits = true;
            long score = 0;
            // Each label's widest text must fit its designed width, in its designed weight: the
            // regular ones first, as a face that cannot win then is spared loading its bold.
            const auto measure = [&](design::Font weight) {
                for (const design::Window* d : {&design::kForm1, &design::kForm2}) {
                    for (const design::Control& label : *d) {
                        if (!label.designFaceWidth || label.font != weight) continue;
                        const QFontMetrics& face = weight == design::Font::bold ? bold : regular;
                        const char* text = label.widestText ? label.widestText : label.text;
                        const int width = face.horizontalAdvance(QString::fromUtf8(text ? text : ""));
                        fits = fits && width <= Pixels(label.at.width, kDesignDpi);
                        score += std::abs(width - label.designFaceWidth);
                    }
                }
            };
            measure(design::Font::regular);
            if (bestFits && (!fits || score >= bestScore)) continue;
            measure(design::Font::bold);
            if (bestScore < 0 || (fits && !bestFits) || (fits == bestFits && score < bestScore)) {
                best = {family, pixels};
                bestScore = score;
                bestFits = fits;
            }
        }
        if (bestFits) break;
    }
    if (bestScore < 0) best.family = QStringLiteral("sans-serif");
    return best;
}

}  // namespace

QFont DesignFont(bool bold) {
    static const Choice choice = Choose();
    return Face(choice.family, choice.pixels, bold);
}

void ApplyDesign(QWidget& window, const design::Window& d) {
    window.setObjectName(d.name);
    window.setWindowTitle(QString::fromUtf8(d.caption));
    window.setFont(DesignFont());
    const ScreenBox client = Pixels(d.client, kDesignDpi);
    window.setGeometry(client.left, client.top, client.width, client.height);
    window.setFixedSize(client.width, client.height);
}

void UseResources() {
    static const bool loaded = (LoadResources(), true);
    (void)loaded;
}

QIcon ProgramIcon() {
    UseResources();
    QIcon icon;
    for (const char* size : {"48", "32", "16"}) icon.addFile(QString(":/ozmirel/icon-%1.png").arg(size));
    return icon;
}

}  // namespace ozm::qt
