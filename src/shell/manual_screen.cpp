/*
 * Builds the manual page in code: a header card, six step cards and a button that leads to the
 * settings route. rebuild() creates the whole body from the current texts, both at construction
 * and on retranslate(), so no label has to be updated on its own. m_body is the body now in place,
 * and the widgets made by the helpers sit beneath it and are destroyed with it.
 */
#include "shell/manual_screen.h"

#include "settings/build_settings.h"
#include "ui/frame_locale.h"
#include "ui/navigator.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/routes.h"
#include "ui/text_run.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxWidth = 560;

// A round icon with an optional number on a small badge at its lower right.
QLabel* roundIcon(PosIcon::Kind kind, const QString& number, QWidget* parent) {
    constexpr int size = 52;
    // Twice the logical size with a pixel ratio of 2: the pixmap has 104 by 104 pixels, while the
    // coordinates below stay within 52 by 52. The ratio has to be set before the painter opens, or
    // the drawing would fill only a quarter of it.
    QPixmap pixmap(QSize(size, size) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor primary = PosTheme::colour(PosTheme::Colour::primary);
    p.setBrush(PosTheme::colour(PosTheme::Colour::primaryContainer));
    // The circle is 46 wide and the icon 24, so an offset of (46 - 24) / 2 = 11 centres it. The
    // badge starts at 32 and is 20 wide, ending exactly at the pixmap's edge of 52.
    p.drawEllipse(QRectF(0, 0, 46, 46));
    p.drawPixmap(QPointF(11, 11), PosIcon::pixmap(kind, 24, primary));
    // The header passes an empty number and gets the plain icon.
    if (!number.isEmpty()) {
        p.setBrush(primary);
        p.drawEllipse(QRectF(32, 32, 20, 20));
        p.setPen(PosTheme::colour(PosTheme::Colour::onPrimary));
        p.setFont(PosTheme::font(PosTheme::Font::badge));
        TextRun::draw(p, QRectF(32, 32, 20, 20), Qt::AlignCenter, number);
    }
    // Painting has to finish before the label takes the pixmap.
    p.end();
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignTop);
    return label;
}

QFrame* card(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setProperty("role", "card");
    return frame;
}

// The icon keeps its fixed size while the text column, with stretch 1, takes the remaining width
// and wraps inside it. The column layout starts without a parent and gets one from addLayout().
QWidget* step(const QString& number, PosIcon::Kind kind, const QString& title, const QString& body,
              QWidget* parent) {
    QFrame* frame = card(parent);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(14);
    layout->addWidget(roundIcon(kind, number, frame), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(title, frame);
    heading->setStyleSheet(QStringLiteral("font-weight: 500;"));
    heading->setWordWrap(true);
    texts->addWidget(heading);
    auto* text = new QLabel(body, frame);
    text->setWordWrap(true);
    text->setProperty("role", "muted");
    texts->addWidget(text);
    layout->addLayout(texts, 1);
    return frame;
}

}  // namespace

ManualScreen::ManualScreen(QWidget* parent) : TitleBarPage(kMaxWidth, parent) {
    setObjectName(QStringLiteral("manualScreen"));
    rebuild();
}

void ManualScreen::retranslate() {
    rebuild();
}

void ManualScreen::rebuild() {
    // Null on the first run. Later the old body leaves the layout at once, so it does not share
    // the space with its successor, but deleteLater() destroys it from the event loop, in case one
    // of its widgets is still handling an event.
    if (m_body) {
        contentLayout()->removeWidget(m_body);
        m_body->deleteLater();
    }
    const PosText text = FrameLocale::placeText();
    const BuildSettings& build = BuildSettings::instance();
    setTitle(text.manualTitle());

    m_body = new QWidget(this);
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    QFrame* header = card(m_body);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 16, 16, 16);
    headerLayout->setSpacing(14);
    headerLayout->addWidget(roundIcon(PosIcon::Kind::Book, {}, header), 0, Qt::AlignTop);
    auto* headerTexts = new QVBoxLayout;
    auto* title = new QLabel(text.manualTitle(), header);
    title->setProperty("role", "title");
    headerTexts->addWidget(title);
    auto* intro = new QLabel(text.manualIntro(), header);
    intro->setWordWrap(true);
    headerTexts->addWidget(intro);
    headerLayout->addLayout(headerTexts, 1);
    layout->addWidget(header);

    const QString host = build.defaultServiceHost;
    // The step numbers are plain literals, so inserting or moving a step means renumbering the
    // others by hand.
    layout->addWidget(
        step("1", PosIcon::Kind::Sliders, text.manualSetupTitle(), text.manualSetupBody(), m_body));
    layout->addWidget(step("2", PosIcon::Kind::Wireless, text.manualApiTitle(),
                           text.manualApiBody(host), m_body));
    layout->addWidget(step("3", PosIcon::Kind::Printer, text.manualPrinterTitle(),
                           text.manualPrinterBody(), m_body));
    // These are the values LoginState::useDemoCard() puts in the form, so the manual and the demo
    // button agree.
    layout->addWidget(step("4", PosIcon::Kind::SignIn, text.manualLoginTitle(),
                           text.manualLoginBody(build.demoUser, build.demoPassword), m_body));
    layout->addWidget(
        step("5", PosIcon::Kind::Microphone, text.manualAiTitle(), text.manualAiBody(), m_body));
    layout->addWidget(step("6", PosIcon::Kind::Receipt, text.manualTicketTitle(),
                           text.manualTicketBody(), m_body));

    auto* settings = new QPushButton(
        PosIcon::icon(PosIcon::Kind::Settings, PosTheme::colour(PosTheme::Colour::onPrimary)),
        text.openSettings(), m_body);
    settings->setObjectName(QStringLiteral("openSettings"));
    settings->setProperty("role", "primary");
    // Made again for each new button; the old connection ends when the old button is destroyed.
    connect(settings, &QPushButton::clicked, this, &ManualScreen::openSettings);
    layout->addWidget(settings);
    // Takes up spare height at the bottom, so the cards are not stretched on a tall window.
    layout->addStretch();
    contentLayout()->addWidget(m_body);
}

void ManualScreen::openSettings() {
    // Without a navigator the click does nothing.
    if (Navigator* nav = navigator()) {
        // Leaving the settings without saving comes back here; nothing to read.
        nav->pushNamed(Routes::config);
    }
}
