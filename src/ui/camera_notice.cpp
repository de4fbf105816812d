/*
 * Reads the icon, its colour and the text at the call and hands all of it to the scanner.
 */
#include "ui/camera_notice.h"

#include "platform/barcode_scanner.h"
#include "ui/frame_locale.h"
#include "ui/pos_icon.h"

void CameraNotice::applyTo(BarcodeScanner& scanner) {
    scanner.setUnavailableNotice(
        PosIcon::pixmap(PosIcon::Kind::CameraOff, 56, PosTheme::colour(PosTheme::Colour::onCamera)),
        FrameLocale::text().ui(QStringLiteral("cameraUnavailable")));
}
