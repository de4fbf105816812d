#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

// The look of the whole application: Fusion with a light palette, the Roboto
// fonts from the assets and the application style sheet. Screens and widgets
// take every colour, touch size and font from its roles; style sheets name
// them as @role (@primary, @minimumTouch, @captionSize) and styleSheet()
// writes the values in.
class PosTheme {
  public:
    enum class Colour {
        primary,
        primaryPressed,
        onPrimary,
        // Pressed plain buttons, the version pill, the manual's round icons.
        primaryContainer,
        // The demo access card: a lighter tint under a dashed accent outline.
        accentSurface,
        accentOutline,
        focusRing,
        background,
        surface,
        // The session footer's pill.
        surfaceVariant,
        onSurface,
        // Icons and the marks drawn on controls.
        ink,
        secondaryText,
        // Captions, hints and the placeholders of empty fields.
        mutedText,
        outline,
        outlineVariant,
        // What marks a control out of the page, at 3:1: the outline of a field,
        // a drop-down and a segment, the off track of a switch, a scroll handle.
        control,
        disabledText,
        disabledSurface,
        disabledIcon,
        disabledPrimary,
        onDisabledPrimary,
        error,
        errorContainer,
        success,
        // A notice that reports work the server took: a light green under a green outline.
        successSurface,
        successOutline,
        // The notification bar, dark over the light pages.
        inverseSurface,
        onInverseSurface,
        // The dimming behind a dialog.
        scrim,
        // A card the user has picked: its outline and its fill.
        chosenOutline,
        chosenSurface,
        // The orange microphone that marks the stock screen's voice box.
        voiceMark,
        // The camera page: its black ground, what stands on it, and the
        // see-through box of its help text.
        cameraSurface,
        onCamera,
        cameraScrim,
        // The camera page's last code read, light green on the dark ground.
        onCameraSuccess,
        // The printed-looking report sheet: near-black, as a receipt prints.
        sheetText,
        // Raised keys: top and bottom of their gradient; the confirming key is green.
        keyTop,
        keyBottom,
        confirmKeyTop,
        confirmKeyBottom,
        // Table tiles: warm for a table with an open ticket, grey for a free one.
        openTableTop,
        openTableBottom,
        freeTableTop,
        freeTableBottom,
        onTable,
    };

    enum class Font {
        body,
        caption,
        badge,
        section,
        barTitle,
        dialogTitle,
        title,
        keypad,
        pinDigits,
        // Bold white on a fill that holds 3:1 but not 4.5:1: large enough to
        // count as large text (bold, 14 points).
        largeLabel,
    };

    // Touch targets: nothing a finger taps is smaller than minimumTouch.
    static constexpr int minimumTouch = 44;
    static constexpr int comfortableTouch = 48;
    static constexpr int largeTouch = 52;
    static constexpr int tallTouch = 56;

    static QColor colour(Colour role);
    // The role's colour as a style sheet writes it.
    static QString css(Colour role);
    // The role's size in pixels.
    static int fontSize(Font role);
    // Roboto at the role's size and weight.
    static QFont font(Font role);
    // sheet with every @role replaced by its value; an unknown role is left as written.
    static QString styleSheet(const QString& sheet);

    // Loads the fonts and the style sheet; false when an asset is missing.
    static bool apply(QApplication& app);
};
