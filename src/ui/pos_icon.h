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
        // A person speaking: the field that takes spoken or typed text.
        SpeakingPerson,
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
        // The supplier's fields, the send of a stock line and its wait, a close and a stop.
        Truck,
        Upload,
        Hourglass,
        Close,
        Stop,
        // A list entry that opens something further.
        ChevronRight,
        // A failed load: a circle with an exclamation mark.
        Error,
        // The entity register: a new and an existing entity, and saving the form.
        PersonAdd,
        ManageAccount,
        Save,
        // A chosen entry of a list, and a mail address.
        CheckCircle,
        Envelope,
        // Adding (a product, a new entity), and an added mark.
        Add,
        Check,
        // A place on a map.
        Place,
    };

    // Arrows (back, the chevron, sign-in) point the way the interface reads:
    // mirrored while the application is laid out right to left.
    static QPixmap pixmap(Kind kind, int size, const QColor& color, qreal devicePixelRatio = 2.0);
    static QIcon icon(Kind kind, const QColor& color = PosTheme::colour(PosTheme::Colour::ink));
};
