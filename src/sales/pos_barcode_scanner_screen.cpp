#include "sales/pos_barcode_scanner_screen.h"

#include "ui/camera_notice.h"
#include "ui/frame_locale.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>

namespace {

constexpr QSize kFrameSize(280, 150);
constexpr int kHelpSide = 24;
constexpr int kHelpBottom = 34;
constexpr int kHelpPadding = 14;

// The rectangle that shows where to hold the code; it takes no touches.
class AimFrame : public QWidget {
  public:
    explicit AimFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(kFrameSize);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PosTheme::colour(PosTheme::Colour::onCamera), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
};

// The picture with the frame centred over it and the help box near its bottom.
class ScannerBody : public QWidget {
  public:
    ScannerBody(QWidget* picture, QLabel* help, QWidget* parent)
        : QWidget(parent), m_picture(picture), m_frame(new AimFrame(this)), m_help(help) {
        m_picture->setParent(this);
        m_help->setParent(this);
        m_frame->raise();
        m_help->raise();
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_picture->setGeometry(rect());
        m_frame->move((width() - kFrameSize.width()) / 2, (height() - kFrameSize.height()) / 2);
        const int helpWidth = std::max(0, width() - 2 * kHelpSide);
        const int helpHeight = m_help->heightForWidth(helpWidth);
        m_help->setGeometry(kHelpSide, height() - kHelpBottom - helpHeight, helpWidth, helpHeight);
    }

  private:
    QWidget* m_picture;
    AimFrame* m_frame;
    QLabel* m_help;
};

}  // namespace

PosBarcodeScannerScreen::PosBarcodeScannerScreen(const BarcodeScannerFactory& scanners,
                                                 QWidget* parent)
    : TitleBarPage(0, parent), m_scanner(scanners(PosBarcodeScannerState::formats())) {
    setObjectName(QStringLiteral("barcodeScannerPage"));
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
    setBody(new ScannerBody(m_scanner->view(), m_help, this));

    connect(m_scanner.get(), &BarcodeScanner::captured, this,
            [this](const BarcodeCapture& capture) {
                if (const std::optional<QString> code = m_state.capture(capture)) {
                    finish(*code);
                }
            });
    retranslate();
}

PosBarcodeScannerScreen::~PosBarcodeScannerScreen() = default;

void PosBarcodeScannerScreen::retranslate() {
    const PosText text = FrameLocale::text();
    setTitle(text.ui(QStringLiteral("scanBarcode")));
    m_flash->setToolTip(text.ui(QStringLiteral("flash")));
    m_flash->setAccessibleName(m_flash->toolTip());
    m_switch->setToolTip(text.ui(QStringLiteral("switchCamera")));
    m_switch->setAccessibleName(m_switch->toolTip());
    m_help->setText(text.ui(QStringLiteral("scanBarcodeHelp")));
    CameraNotice::applyTo(*m_scanner);
}
