/*
 * Joins a camera scanner to a full-screen page: two bar buttons drive the torch and the camera
 * choice, and the scanner's own view fills the body behind the help line. Captures pass through
 * the state, and the first code it accepts closes the page through finish().
 */
#include "sales/pos_barcode_scanner_screen.h"

#include "ui/camera_aim_view.h"
#include "ui/camera_notice.h"
#include "ui/frame_locale.h"

#include <QLabel>
#include <QToolButton>

namespace {

constexpr int kHelpPadding = 14;

}  // namespace

PosBarcodeScannerScreen::PosBarcodeScannerScreen(const BarcodeScannerFactory& scanners,
                                                 QWidget* parent)
    : TitleBarPage(0, parent), m_scanner(scanners(PosBarcodeScannerState::formats())) {
    setObjectName(QStringLiteral("barcodeScannerPage"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the page's own rule below would not show.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("#barcodeScannerPage, #barcodeScannerPage CameraPreview {"
                       " background: @cameraSurface; color: @onCamera; }"
                       " #scanHelp { background: @cameraScrim; color: @onCamera;"
                       " border-radius: 18px; font-size: 14px; font-weight: 800; }")));
    setBarColours(PosTheme::Colour::cameraSurface, PosTheme::Colour::onCamera);
    m_flash = addBarAction(PosIcon::Kind::Flash, {});
    m_switch = addBarAction(PosIcon::Kind::SwitchCamera, {});
    connect(m_flash, &QToolButton::clicked, this, [this] { m_scanner->toggleTorch(); });
    connect(m_switch, &QToolButton::clicked, this, [this] { m_scanner->switchCamera(); });

    CameraNotice::applyTo(*m_scanner);
    m_help = new QLabel;
    m_help->setObjectName(QStringLiteral("scanHelp"));
    m_help->setWordWrap(true);
    m_help->setAlignment(Qt::AlignCenter);
    m_help->setMargin(kHelpPadding);
    setBody(new CameraAimView(m_scanner->view(), m_help, this));

    connect(m_scanner.get(), &BarcodeScanner::captured, this,
            [this](const BarcodeCapture& capture) {
                // The state yields a code once at most, so captures that still arrive while the
                // page is closing cannot call finish() a second time.
                if (const std::optional<QString> code = m_state.capture(capture)) {
                    finish(*code);
                }
            });
    // Fills the texts left empty above. It uses both buttons, the help label and the scanner, so
    // it has to follow their creation.
    retranslate();
}

PosBarcodeScannerScreen::~PosBarcodeScannerScreen() = default;

void PosBarcodeScannerScreen::retranslate() {
    const PosText text = FrameLocale::text();
    setTitle(text.ui(QStringLiteral("scanBarcode")));
    m_flash->setToolTip(text.ui(QStringLiteral("flash")));
    // The buttons are created with an icon and no text, so the tooltip doubles as the name for
    // assistive tools.
    m_flash->setAccessibleName(m_flash->toolTip());
    m_switch->setToolTip(text.ui(QStringLiteral("switchCamera")));
    m_switch->setAccessibleName(m_switch->toolTip());
    m_help->setText(text.ui(QStringLiteral("scanBarcodeHelp")));
    CameraNotice::applyTo(*m_scanner);
}
