#pragma once

#include "ui/pos_theme.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The line icons of the screens, drawn with QPainter so that every picture the
// application shows is its own and sharp at any scale.
class PosIcon {
  public:
    enum class Kind {
        Book,
        Sliders,
        Wireless,
        Printer,
        SignIn,
        Microphone,
        Receipt,
        Settings,
        Visibility,
        VisibilityOff,
        Person,
        Lock,
        Back,
        Fingerprint,
        // A picture still on its way.
        Image,
        // A picture that cannot be shown.
        ImageNotSupported,
        Refresh,
        Search,
        // The camera page's actions, and its picture area without a camera.
        Flash,
        SwitchCamera,
        CameraOff,
        BarcodeScanner,
        // A chosen entry of a list, and a mail address.
        CheckCircle,
        Envelope,
    };

    static QPixmap pixmap(Kind kind, int size, const QColor& color, qreal devicePixelRatio = 2.0);
    static QIcon icon(Kind kind, const QColor& color = PosTheme::colour(PosTheme::Colour::ink));
};
