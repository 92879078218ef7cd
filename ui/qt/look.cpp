#include "look.h"

#include <QStringList>

// The images live in the library's resources; a static library must ask for them by name.
static void LoadResources() { Q_INIT_RESOURCE(resources); }

namespace ozm::qt {

QFont DesignFont(bool bold) {
    QFont font;
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Liberation Sans", "Arial",
                      "DejaVu Sans Condensed", "DejaVu Sans", "sans-serif"});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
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
