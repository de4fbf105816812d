#include "ui/classic_theme.h"

#include <QFontDatabase>

namespace ClassicTheme {

QFont font(qreal pixels, bool bold, bool italic) {
    // Only the sales screens draw with these fonts: they are loaded for the
    // first of them, not at every start.
    registerFonts();
    QFont font(kFamily);
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

bool registerFonts() {
    static const bool complete = [] {
        bool all = true;
        for (const char* file :
             {":/assets/LiberationSans-Regular.ttf", ":/assets/LiberationSans-Bold.ttf",
              ":/assets/LiberationSans-Italic.ttf", ":/assets/LiberationMono-Italic.ttf"}) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
                all = false;
            }
        }
        QFont::insertSubstitution(kFamily, QStringLiteral("Liberation Sans"));
        return all;
    }();
    return complete;
}

}  // namespace ClassicTheme
