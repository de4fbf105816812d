#include "ui/pin_field.h"

#include "ui/pos_theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr int kPinLength = 4;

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
    font.setLetterSpacing(QFont::AbsoluteSpacing, 14);
    m_input->setFont(font);
    m_input->setContextMenuPolicy(Qt::NoContextMenu);
    m_input->installEventFilter(this);
    layout->addWidget(m_input);
    setFocusProxy(m_input);

    connect(m_input, &QLineEdit::returnPressed, this, &PinField::actionTriggered);
}

QString PinField::text() const {
    return m_input->text();
}

void PinField::typeDigit(QChar digit) {
    if (digit >= u'0' && digit <= u'9' && m_input->text().size() < kPinLength) {
        m_input->setText(m_input->text() + digit);
    }
}

void PinField::eraseDigit() {
    m_input->setText(m_input->text().chopped(std::min<qsizetype>(1, m_input->text().size())));
}

void PinField::clear() {
    m_input->clear();
}

bool PinField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input && event->type() == QEvent::FocusIn) {
        emit activated();
    }
    return QWidget::eventFilter(watched, event);
}
