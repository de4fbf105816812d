/*
 * Shows a camera barcode scanner with a panel for the quantity, the continuous-reading switch and
 * the last read. The constructor builds the widgets once, without their captions; retranslate()
 * fills those in and ends in redraw(), which copies the continuous flag and the last-read message
 * from m_state. Captures go from the scanner to m_state, and the page finishes with a result when
 * the state emits closeWith. The exit button finishes it without one.
 */
#include "backoffice/stock_barcode_scanner_page.h"

#include "ui/camera_aim_view.h"
#include "ui/camera_notice.h"
#include "ui/frame_locale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The factory has to return a scanner even where there is no camera: it is dereferenced during
// construction, and available() is what tells the two cases apart.
StockBarcodeScannerPage::StockBarcodeScannerPage(const BarcodeScannerFactory& scanners,
                                                 StockBarcodeScannerPageState::ReadHandler onRead,
                                                 QWidget* parent)
    : TitleBarPage(0, parent),
      m_state(std::move(onRead)),
      m_scanner(scanners(StockBarcodeScannerPageState::formats())) {
    // The style sheet below selects by object name, here and in the panel, so renaming a widget
    // without its selector loses its look.
    setObjectName(u"stockBarcodePage"_s);
    // A plain QWidget subclass doesn't paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(PosTheme::styleSheet(
        u"#stockBarcodePage, #stockBarcodePage CameraPreview {"
        " background: @cameraSurface; color: @onCamera; }"
        " #stockScanPanel { background: @cameraScrim; border-radius: 18px; }"
        " #stockScanPanel QLabel { color: @onCamera; }"
        " #stockScanHelp { font-size: 14px; font-weight: 800; }"
        " #stockScanPanel #stockScanLastRead { color: @onCameraSuccess; font-weight: 700; }"
        " #stockScanQuantity { color: @onCamera; font-weight: 700; background: transparent;"
        " border: 1px solid @onCamera; border-radius: 8px; padding: 0 8px; }"
        " #stockScanContinuous { color: @onCamera; background: transparent;"
        " border: 1px solid @onCamera; border-radius: 16px; padding: 0 14px; }"
        " #stockScanContinuous:checked { background: @primary; border-color: @primary; }"
        " #stockBarcodePage #titleBar QPushButton { color: @onCamera; border: none;"
        " background: transparent; font-weight: 500; padding: 0 8px; }"_s));
    setBarColours(PosTheme::Colour::cameraSurface, PosTheme::Colour::onCamera);
    // Made without parent or caption: the bar's widget takes it over below, and retranslate() sets
    // its text.
    m_exit = new QPushButton(
        PosIcon::icon(PosIcon::Kind::Close, PosTheme::colour(PosTheme::Colour::onCamera)), {});
    m_exit->setObjectName(u"stockScanExit"_s);
    m_exit->setMinimumHeight(PosTheme::minimumTouch);
    connect(m_exit, &QPushButton::clicked, this, [this] { finish(); });
    m_flash = addBarAction(PosIcon::Kind::Flash, {});
    m_flash->setObjectName(u"stockScanFlash"_s);
    m_switch = addBarAction(PosIcon::Kind::SwitchCamera, {});
    m_switch->setObjectName(u"stockScanSwitch"_s);
    // The exit comes first among the bar's actions.
    m_flash->parentWidget()->layout()->removeWidget(m_flash);
    // removeWidget takes a button out of the layout but leaves its parent, so parentWidget() still
    // finds the bar's widget afterwards. Adding appends, which gives the order exit, flash,
    // switch.
    m_switch->parentWidget()->layout()->removeWidget(m_switch);
    // The cast is unchecked and relies on the title bar laying out its actions in a QHBoxLayout.
    auto* barLayout = static_cast<QHBoxLayout*>(m_flash->parentWidget()->layout());
    m_exit->setParent(m_flash->parentWidget());
    barLayout->addWidget(m_exit);
    barLayout->addWidget(m_flash);
    barLayout->addWidget(m_switch);
    connect(m_flash, &QToolButton::clicked, this, [this] { m_scanner->toggleTorch(); });
    connect(m_switch, &QToolButton::clicked, this, [this] { m_scanner->switchCamera(); });
    // Without a camera there is no torch to light and none to switch to.
    const auto showCameraControls = [this](bool available) {
        m_flash->setVisible(available);
        m_switch->setVisible(available);
    };
    // The signal reports only later changes, so the present availability is applied by hand first.
    showCameraControls(m_scanner->available());
    connect(m_scanner.get(), &BarcodeScanner::availabilityChanged, this, showCameraControls);

    auto* panel = new QWidget;
    panel->setObjectName(u"stockScanPanel"_s);
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    m_help = new QLabel(panel);
    m_help->setObjectName(u"stockScanHelp"_s);
    m_help->setWordWrap(true);
    m_help->setAlignment(Qt::AlignCenter);
    column->addWidget(m_help);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* quantityBox = new QVBoxLayout;
    quantityBox->setSpacing(2);
    m_quantityCaption = new QLabel(panel);
    quantityBox->addWidget(m_quantityCaption);
    m_quantity = new QLineEdit(m_state.quantityText(), panel);
    m_quantity->setObjectName(u"stockScanQuantity"_s);
    m_quantity->setMinimumHeight(PosTheme::minimumTouch);
    // The hint only picks the on-screen keyboard; it rejects no text, so m_state receives whatever
    // is typed.
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited fires for the user's typing and not for setText, so a text set by code isn't sent
    // back to the state.
    connect(m_quantity, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.editQuantity(text); });
    quantityBox->addWidget(m_quantity);
    row->addLayout(quantityBox, 1);
    m_continuous = new QPushButton(panel);
    m_continuous->setObjectName(u"stockScanContinuous"_s);
    m_continuous->setCheckable(true);
    m_continuous->setMinimumHeight(PosTheme::minimumTouch);
    // clicked, not toggled: redraw() calls setChecked, which would emit toggled and send the
    // state's own value back to it.
    connect(m_continuous, &QPushButton::clicked, this,
            [this](bool checked) { m_state.setContinuous(checked); });
    row->addWidget(m_continuous, 0, Qt::AlignBottom);
    column->addLayout(row);
    m_lastRead = new QLabel(panel);
    m_lastRead->setObjectName(u"stockScanLastRead"_s);
    m_lastRead->setAlignment(Qt::AlignCenter);
    m_lastRead->setWordWrap(true);
    column->addWidget(m_lastRead);

    CameraNotice::applyTo(*m_scanner);
    setBody(new CameraAimView(m_scanner->view(), panel, this));

    connect(m_scanner.get(), &BarcodeScanner::captured, this,
            [this](const BarcodeCapture& capture) { m_state.onDetect(capture); });
    // The result travels in a QVariant, so whoever opened the page has to read it back as a
    // StockBarcodeScanResult.
    connect(&m_state, &StockBarcodeScannerPageState::closeWith, this,
            [this](const StockBarcodeScanResult& result) { finish(QVariant::fromValue(result)); });
    connect(&m_state, &ScreenState::changed, this, &StockBarcodeScannerPage::redraw);
    // Has to come last, as it writes to widgets made throughout the constructor; through redraw()
    // it also draws the state for the first time.
    retranslate();
}

StockBarcodeScannerPage::~StockBarcodeScannerPage() = default;

void StockBarcodeScannerPage::retranslate() {
    const PosText text = FrameLocale::text();
    setTitle(text.ui(u"scanProduct"_s));
    m_exit->setText(text.ui(u"exit"_s));
    m_flash->setToolTip(text.ui(u"flash"_s));
    // The flash and switch buttons are made without a caption, so their tooltip also serves as the
    // name for screen readers. It is read back here, which is why the tooltip is set first.
    m_flash->setAccessibleName(m_flash->toolTip());
    m_switch->setToolTip(text.ui(u"switchCamera"_s));
    m_switch->setAccessibleName(m_switch->toolTip());
    m_help->setText(text.ui(u"scanProductHelp"_s));
    m_quantityCaption->setText(text.ui(u"quantity"_s));
    m_continuous->setText(text.ui(u"continuousReading"_s));
    CameraNotice::applyTo(*m_scanner);
    redraw();
}

void StockBarcodeScannerPage::redraw() {
    m_continuous->setChecked(m_state.continuous());
    m_lastRead->setText(m_state.lastReadMessage().value_or(QString()));
    // Hidden rather than left empty, so that the label takes no room in the panel before there is
    // a message.
    m_lastRead->setVisible(m_state.lastReadMessage().has_value());
    // The label's parent is the panel, and the panel's parent is the view around it. Showing,
    // hiding or rewrapping the label changes the height the panel needs while that view keeps its
    // size, so a resize event with equal old and new sizes makes it run its resize handling again.
    // sendEvent delivers before it returns, so the event can live on the stack.
    if (QWidget* body = m_lastRead->parentWidget()->parentWidget()) {
        QResizeEvent resize(body->size(), body->size());
        QCoreApplication::sendEvent(body, &resize);
    }
}
