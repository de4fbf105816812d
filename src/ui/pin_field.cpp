/*
 * Wraps a password line edit under a caption and accepts digits from two sides: the keyboard,
 * through the input itself, and typeDigit() and eraseDigit(), which rewrite its text. An event
 * filter on the input reports when it gains focus and keeps the dots centred when the layout
 * direction changes.
 */
#include "ui/pin_field.h"

#include "ui/pos_theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr int kPinLength = 4;
constexpr int kDotSpacing = 14;

// The spacing follows every dot, the last one too: as much room on the other
// side puts the dots in the middle.
void centreDots(QLineEdit& input) {
    const bool rtl = input.isRightToLeft();
    // Left to right, the spare gap lies to the right of the last dot, so the left margin gets 14;
    // right to left swaps the two.
    input.setTextMargins(rtl ? 0 : kDotSpacing, 0, rtl ? kDotSpacing : 0, 0);
}

}  // namespace

PinField::PinField(const QString& label, PinAction action, QWidget* parent)
    : QWidget(parent), m_action(action), m_input(new QLineEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = new QLabel(label, this);
    caption->setProperty("role", "muted");
    caption->setBuddy(m_input);
    layout->addWidget(caption);

    m_input->setObjectName(QStringLiteral("pinInput"));
    m_input->setMaxLength(kPinLength);
    m_input->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_input));
    m_input->setEchoMode(QLineEdit::Password);
    m_input->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                 Qt::ImhNoPredictiveText);
    m_input->setAlignment(Qt::AlignCenter);
    m_input->setMinimumHeight(PosTheme::tallTouch);
    // ● as the mask; the spacing keeps four dots apart on a touch screen.
    m_input->setStyleSheet(PosTheme::styleSheet(QStringLiteral(
        "QLineEdit { lineedit-password-character: 9679; font-size: @pinDigitsSize; }")));
    QFont font = m_input->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, kDotSpacing);
    m_input->setFont(font);
    centreDots(*m_input);
    m_input->setContextMenuPolicy(Qt::NoContextMenu);
    m_input->installEventFilter(this);
    layout->addWidget(m_input);
    // Focus given to the whole widget lands in the input, so callers need not reach for it.
    setFocusProxy(m_input);

    connect(m_input, &QLineEdit::returnPressed, this, &PinField::actionTriggered);
}

QString PinField::text() const {
    return m_input->text();
}

void PinField::typeDigit(QChar digit) {
    // A fifth digit, or a character outside 0 to 9, is dropped and the text stays as it was.
    if (digit >= u'0' && digit <= u'9' && m_input->text().size() < kPinLength) {
        m_input->setText(m_input->text() + digit);
    }
}

void PinField::eraseDigit() {
    // Removes from the end, wherever the cursor is. The count is 0 for an empty text, since
    // chopped() must not be asked for more than there is.
    m_input->setText(m_input->text().chopped(std::min<qsizetype>(1, m_input->text().size())));
}

void PinField::clear() {
    m_input->clear();
}

bool PinField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input && event->type() == QEvent::FocusIn) {
        emit activated();
    }
    if (watched == m_input && event->type() == QEvent::LayoutDirectionChange) {
        centreDots(*m_input);
    }
    // Both events are only observed and still reach the input.
    return QWidget::eventFilter(watched, event);
}
