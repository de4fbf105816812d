/*
 * Keeps the application's colours, font sizes and touch sizes in tables and applies them to the
 * running application. Two role tables feed both the typed lookups, such as colour() and font(),
 * and the name-to-text table from which styleSheet() fills in a sheet's @role tokens, so painted
 * widgets and style sheets draw on the same values. The tables are built on first use and do not
 * change afterwards. apply() installs the helpers, then the style, the palette, the default font
 * and finally the expanded sheet, carrying on when an asset is missing and reporting that in its
 * result.
 */
#include "ui/pos_theme.h"

#include "ui/asset_fonts.h"
#include "ui/leading_alignment.h"
#include "ui/page_scroll_wheel.h"
#include "ui/plain_text_labels.h"
#include "ui/pos_style.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>

namespace {

// One row per colour role. The name is what a style sheet writes after the @, so it may hold ASCII
// letters only: the token pattern in styleSheet() stops at a digit, a hyphen or an underscore.
struct ColourRole {
    PosTheme::Colour role;
    const char* name;
    QColor value;
};

// A role added to the enum needs a row here too; the compiler does not check this, and colour()
// returns an invalid QColor for a role without one.
const QList<ColourRole>& colourRoles() {
    using C = PosTheme::Colour;
    static const QList<ColourRole> roles{
        {C::primary, "primary", QColor(0x15, 0x65, 0xc0)},
        {C::primaryPressed, "primaryPressed", QColor(0x0d, 0x47, 0xa1)},
        {C::onPrimary, "onPrimary", QColor(0xff, 0xff, 0xff)},
        {C::primaryContainer, "primaryContainer", QColor(0xe3, 0xf2, 0xfd)},
        {C::accentSurface, "accentSurface", QColor(0xf1, 0xf8, 0xff)},
        {C::accentOutline, "accentOutline", QColor(0x90, 0xca, 0xf9)},
        {C::focusRing, "focusRing", QColor(0x15, 0x65, 0xc0, 90)},
        {C::background, "background", QColor(0xf5, 0xf7, 0xfa)},
        {C::surface, "surface", QColor(0xff, 0xff, 0xff)},
        {C::surfaceVariant, "surfaceVariant", QColor(0xec, 0xef, 0xf1)},
        {C::onSurface, "onSurface", QColor(0x26, 0x32, 0x38)},
        {C::ink, "ink", QColor(0x37, 0x47, 0x4f)},
        {C::secondaryText, "secondaryText", QColor(0x45, 0x5a, 0x64)},
        {C::mutedText, "mutedText", QColor(0x54, 0x6e, 0x7a)},
        {C::outline, "outline", QColor(0xcf, 0xd8, 0xdc)},
        {C::outlineVariant, "outlineVariant", QColor(0xe0, 0xe4, 0xe7)},
        {C::control, "control", QColor(0x78, 0x90, 0x9c)},
        {C::disabledText, "disabledText", QColor(0x9e, 0xa7, 0xad)},
        {C::disabledSurface, "disabledSurface", QColor(0xf1, 0xf3, 0xf4)},
        {C::disabledIcon, "disabledIcon", QColor(0xcf, 0xd8, 0xdc)},
        {C::disabledPrimary, "disabledPrimary", QColor(0x90, 0xa4, 0xae)},
        {C::onDisabledPrimary, "onDisabledPrimary", QColor(0xec, 0xef, 0xf1)},
        {C::error, "error", QColor(0xc6, 0x28, 0x28)},
        {C::errorContainer, "errorContainer", QColor(0xff, 0xeb, 0xee)},
        {C::success, "success", QColor(0x2e, 0x7d, 0x32)},
        {C::successSurface, "successSurface", QColor(0xe8, 0xf5, 0xe9)},
        {C::successOutline, "successOutline", QColor(0x43, 0xa0, 0x47)},
        {C::inverseSurface, "inverseSurface", QColor(0x32, 0x32, 0x32)},
        {C::onInverseSurface, "onInverseSurface", QColor(0xff, 0xff, 0xff)},
        {C::scrim, "scrim", QColor(0, 0, 0, 110)},
        {C::chosenOutline, "chosenOutline", QColor(0xef, 0x6c, 0x00)},
        {C::chosenSurface, "chosenSurface", QColor(0xff, 0xf3, 0xe0)},
        {C::voiceMark, "voiceMark", QColor(0xef, 0x6c, 0x00)},
        {C::cameraSurface, "cameraSurface", QColor(0, 0, 0)},
        {C::onCamera, "onCamera", QColor(0xff, 0xff, 0xff)},
        {C::cameraScrim, "cameraScrim", QColor(0, 0, 0, 184)},
        {C::onCameraSuccess, "onCameraSuccess", QColor(0xa5, 0xd6, 0xa7)},
        {C::sheetText, "sheetText", QColor(0x1b, 0x1b, 0x1b)},
        {C::keyTop, "keyTop", QColor(0xfb, 0xfc, 0xfd)},
        {C::keyBottom, "keyBottom", QColor(0xdc, 0xe1, 0xe6)},
        {C::confirmKeyTop, "confirmKeyTop", QColor(0x2e, 0x7d, 0x32)},
        {C::confirmKeyBottom, "confirmKeyBottom", QColor(0x1b, 0x5e, 0x20)},
        {C::openTableTop, "openTableTop", QColor(0xff, 0xe0, 0xb2)},
        {C::openTableBottom, "openTableBottom", QColor(0xff, 0xb3, 0x00)},
        {C::freeTableTop, "freeTableTop", QColor(0xf5, 0xf6, 0xf7)},
        {C::freeTableBottom, "freeTableBottom", QColor(0xc9, 0xd0, 0xd6)},
        {C::onTable, "onTable", QColor(0x3e, 0x27, 0x23)},
    };
    return roles;
}

// The names end in Size because they share one token table with the colours, and only the pixel
// size reaches a style sheet. The weight is used by font() alone, so a sheet has to state its own.
struct FontRole {
    PosTheme::Font role;
    const char* name;
    int pixels;
    QFont::Weight weight;
};

// The first row doubles as the fallback of fontRole(), so body should stay on top and the list
// must never be empty.
const QList<FontRole>& fontRoles() {
    using F = PosTheme::Font;
    static const QList<FontRole> roles{
        {F::body, "bodySize", 15, QFont::Normal},
        {F::caption, "captionSize", 13, QFont::Normal},
        {F::badge, "badgeSize", 12, QFont::Medium},
        {F::section, "sectionSize", 17, QFont::Medium},
        {F::barTitle, "barTitleSize", 19, QFont::Medium},
        {F::dialogTitle, "dialogTitleSize", 20, QFont::Medium},
        {F::title, "titleSize", 22, QFont::Medium},
        {F::keypad, "keypadSize", 22, QFont::Medium},
        {F::pinDigits, "pinDigitsSize", 28, QFont::Normal},
        {F::largeLabel, "largeLabelSize", 19, QFont::Bold},
    };
    return roles;
}

// QColor::name() drops the alpha, so only opaque colours take that short form: primary becomes
// #1565c0, while focusRing becomes rgba(21, 101, 192, 90).
QString cssColour(const QColor& colour) {
    if (colour.alpha() == 255) {
        return colour.name();
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

QString px(int pixels) {
    return QString::number(pixels) + QStringLiteral("px");
}

// Colours, font sizes and touch sizes share one namespace, and insert() replaces an existing key,
// so a name used twice would silently keep only the later value.
const QHash<QString, QString>& tokenValues() {
    static const QHash<QString, QString> values = [] {
        QHash<QString, QString> table;
        for (const ColourRole& role : colourRoles()) {
            table.insert(QString::fromLatin1(role.name), cssColour(role.value));
        }
        for (const FontRole& role : fontRoles()) {
            table.insert(QString::fromLatin1(role.name), px(role.pixels));
        }
        table.insert(QStringLiteral("minimumTouch"), px(PosTheme::minimumTouch));
        table.insert(QStringLiteral("comfortableTouch"), px(PosTheme::comfortableTouch));
        table.insert(QStringLiteral("largeTouch"), px(PosTheme::largeTouch));
        table.insert(QStringLiteral("tallTouch"), px(PosTheme::tallTouch));
        return table;
    }();
    return values;
}

// The reference points into the static list and stays valid while the program runs.
const FontRole& fontRole(PosTheme::Font role) {
    for (const FontRole& entry : fontRoles()) {
        if (entry.role == role) {
            return entry;
        }
    }
    return fontRoles().first();
}

}  // namespace

QString PosTheme::css(Colour role) {
    return cssColour(colour(role));
}

QColor PosTheme::colour(Colour role) {
    for (const ColourRole& entry : colourRoles()) {
        if (entry.role == role) {
            return entry.value;
        }
    }
    return {};
}

int PosTheme::fontSize(Font role) {
    return fontRole(role).pixels;
}

// The size is set in pixels rather than points, so it agrees with the px values that the same role
// gives a style sheet.
QFont PosTheme::font(Font role) {
    const FontRole& entry = fontRole(role);
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(entry.pixels);
    font.setWeight(entry.weight);
    return font;
}

// Copies the text between matches and puts each value in its place, in one pass, so inserted
// values are not searched again. For "color: @ink;" the match spans 7 to 11: "color: " is copied,
// #37474f is added, and the tail from 11 brings the semicolon.
QString PosTheme::styleSheet(const QString& sheet) {
    // The match is greedy, so @primaryPressed is looked up whole and not as @primary followed by
    // more text.
    static const QRegularExpression token(QStringLiteral("@([A-Za-z]+)"));
    QString out;
    out.reserve(sheet.size());
    qsizetype from = 0;
    for (auto it = token.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(sheet).mid(from, match.capturedStart() - from);
        const auto value = tokenValues().constFind(match.captured(1));
        out += value != tokenValues().cend() ? *value : match.captured(0);
        from = match.capturedEnd();
    }
    // The rest after the last token; a sheet without tokens is copied here in full.
    out += QStringView(sheet).mid(from);
    return out;
}

bool PosTheme::apply(QApplication& app) {
    bool complete = AssetFonts::registered();
    LeadingAlignment::install();
    PageScrollWheel::install();
    PlainTextLabels::install();
    // QApplication takes ownership of the style. It has to be set before the next line, which
    // takes that style's standard palette as the base for the colours changed below.
    QApplication::setStyle(new PosStyle);
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, colour(Colour::background));
    palette.setColor(QPalette::Highlight, colour(Colour::primary));
    // The text's colour is set here rather than in the style sheet: a colour
    // there makes every field's hint the text at half strength, too faint to read.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        // Without a colour group, setColor() writes the active, inactive and disabled groups
        // alike.
        palette.setColor(role, colour(Colour::onSurface));
    }
    palette.setColor(QPalette::PlaceholderText, colour(Colour::mutedText));
    QApplication::setPalette(palette);
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(fontSize(Font::body));
    QApplication::setFont(font);

    // A sheet that cannot be opened costs only its own rules: the style, palette and font set
    // above stay in force.
    QFile sheet(QStringLiteral(":/assets/pos_style.qss"));
    if (sheet.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(styleSheet(QString::fromUtf8(sheet.readAll())));
    } else {
        complete = false;
    }
    return complete;
}
