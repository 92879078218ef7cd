#include "look.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <cstdlib>

// The images live in the library's resources; a static library must ask for them by name.
static void LoadResources() { Q_INIT_RESOURCE(resources); }

namespace ozm::qt {

namespace {

// The widest texts of the fixed-size labels, with their width in MS Sans Serif 8 pt (its
// Cyrillic face) and the designed width they must fit. The e-mail address is left out: it is
// wider than its label in every face, and its label grows for it.
struct Sample {
    const char* text;
    bool bold;
    int designFaceWidth;
    int room;
};
constexpr Sample kSamples[] = {
    {"Использовано: 2097151 Кб. (   100%).", false, 188, 265},
    {"Свободно:  2 097 152 Кб. ( 99% ).", false, 163, 265},
    {"Всего:  2 097 152 Кб.", true, 127, 265},
    {" Почистить: 2077152", true, 123, 129},
    {"Идея и разработка:", true, 118, 121},
    {"Ozmirel project", false, 69, 137},
    {"Мой e-mail:", true, 65, 73},
    {"Сайт программы:", true, 104, 113},
    {"<UnderConstruction>", false, 100, 105},
    {"Январь 2003 год.", false, 88, 97},
};

// Sans faces that desktops commonly carry, the design's own first; the desktop's default joins them.
const char* const kCandidates[] = {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Liberation Sans",
                                   "Arimo", "Arial", "Nimbus Sans", "Helvetica", "FreeSans", "Noto Sans",
                                   "Open Sans", "Cantarell", "Ubuntu", "Roboto", "DejaVu Sans Condensed",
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
            for (const Sample& s : kSamples) {
                const int width = (s.bold ? bold : regular).horizontalAdvance(QString::fromUtf8(s.text));
                fits = fits && width <= s.room;
                score += std::abs(width - s.designFaceWidth);
            }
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
