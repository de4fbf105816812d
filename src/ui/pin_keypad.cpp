/*
 * Builds a four-row grid of keys that hold no text of their own and only emit signals, leaving it
 * to the receiver to change a field. The action key emits the same signal whatever its icon, so
 * the receiver must know whether a press means next or done; setAction() changes just the picture.
 */
#include "ui/pin_keypad.h"

#include "ui/pos_theme.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

constexpr int kKeyWidth = 80;

enum class Glyph { erase, next, done };

// The three keys without a digit, drawn on a 24 x 24 grid.
QIcon glyph(Glyph kind) {
    // Holds 48 x 48 real pixels at a ratio of 2, so the drawing code works in 24 x 24 units and
    // stays sharp on dense screens.
    QPixmap pixmap(QSize(24, 24) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(PosTheme::colour(PosTheme::Colour::ink), 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    switch (kind) {
        case Glyph::erase:
            p.drawPolygon(QPolygonF(
                {QPointF(8, 5), QPointF(21, 5), QPointF(21, 19), QPointF(8, 19), QPointF(2, 12)}));
            p.drawLine(QPointF(11, 9), QPointF(17, 15));
            p.drawLine(QPointF(17, 9), QPointF(11, 15));
            break;
        case Glyph::next:
            // Forward is the way the interface reads.
            if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
                // Moving the origin to the right edge and flipping turns x into 24 - x: the
                // arrow's tip goes from 20 to 4.
                p.translate(24, 0);
                p.scale(-1, 1);
            }
            p.drawLine(QPointF(4, 12), QPointF(20, 12));
            p.drawPolyline(QPolygonF({QPointF(14, 6), QPointF(20, 12), QPointF(14, 18)}));
            break;
        case Glyph::done:
            p.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(9, 18), QPointF(20, 6)}));
            break;
    }
    p.end();
    return QIcon(pixmap);
}

QPushButton* key(const QString& name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // A click must not pull the focus out of the field being typed into.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(kKeyWidth, PosTheme::largeTouch);
    button->setIconSize(QSize(26, 26));
    button->setStyleSheet(
        PosTheme::styleSheet(QStringLiteral("font-size: @keypadSize; font-weight: 500;")));
    return button;
}

}  // namespace

PinKeypad::PinKeypad(QWidget* parent) : QWidget(parent) {
    // 1-2-3 from the left in every direction, as on phones and payment terminals.
    setLayoutDirection(Qt::LeftToRight);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    for (int digit = 0; digit <= 9; ++digit) {
        const QChar character(u'0' + digit);
        QPushButton* button = key(QStringLiteral("pinKey%1").arg(digit), this);
        button->setText(QString(character));
        // The digit is captured by value, because the loop variable is gone by the time a key is
        // clicked.
        connect(button, &QPushButton::clicked, this,
                [this, character] { emit digitPressed(character); });
        if (digit == 0) {
            grid->addWidget(button, 3, 1);
        } else {
            // Digits 1 to 9 fill three rows of three: 5 gives row 1, column 1, and 9 gives row 2,
            // column 2. Zero sits below, between erase and action.
            grid->addWidget(button, (digit - 1) / 3, (digit - 1) % 3);
        }
    }
    QPushButton* erase = key(QStringLiteral("pinKeyErase"), this);
    erase->setIcon(glyph(Glyph::erase));
    connect(erase, &QPushButton::clicked, this, &PinKeypad::erasePressed);
    grid->addWidget(erase, 3, 0);
    m_action = key(QStringLiteral("pinKeyAction"), this);
    connect(m_action, &QPushButton::clicked, this, &PinKeypad::actionPressed);
    grid->addWidget(m_action, 3, 2);
    // Gives the action key its first icon; until then it has neither icon nor text.
    setAction(PinAction::done);
}

void PinKeypad::setAction(PinAction action) {
    // The icon is drawn anew on each call, so it takes the layout direction and ink colour of that
    // moment.
    m_action->setIcon(glyph(action == PinAction::next ? Glyph::next : Glyph::done));
}
