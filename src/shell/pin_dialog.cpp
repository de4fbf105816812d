/*
 * Lays out a PIN dialog and routes one keypad to several fields. Fields arrive through addField(),
 * the one activated last is held in m_active, and the keypad's signals are passed on to it. The
 * confirm button calls the subclass's confirm(), while setBusy(), setError() and failureSink()
 * give the subclass its ways to show a pending or failed operation.
 */
#include "shell/pin_dialog.h"

#include "ui/pin_field.h"
#include "ui/pin_keypad.h"
#include "ui/pos_theme.h"
#include "ui/progress_ring.h"
#include "ui/toolkit_translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxWidth = 320;

// Cancel is the toolkit's own word, in the language the dialog's own texts
// are shown in: a language without a settings table shows them in
// Portuguese, and its cancel with them, so that the dialog reads as one.
QString cancelText(const PosText& text) {
    // The language that supplies the confirm button's text decides for cancel as well. If none is
    // reported, "pt" is used.
    const QString language = text.languageOf(PosTextSection::Config, QStringLiteral("confirm"))
                                 .value_or(QStringLiteral("pt"));
    return ToolkitTranslations::translate(QLocale(language), "QPlatformTheme", "Cancel");
}

}  // namespace

// Members are initialised in the order of their declaration, and this list relies on it:
// m_confirmText must exist before m_confirm shows it, and m_confirm before m_ring takes it as
// parent.
PinDialog::PinDialog(const QString& title, const PosText& text, QWidget* parent)
    : NavigatorDialog(parent),
      m_fieldLayout(new QVBoxLayout),
      m_error(new QLabel(this)),
      m_keypad(new PinKeypad(this)),
      m_cancel(new QPushButton(cancelText(text), this)),
      m_confirmText(text.config(QStringLiteral("confirm"))),
      m_confirm(new QPushButton(m_confirmText, this)),
      m_ring(new ProgressRing(20, PosTheme::colour(PosTheme::Colour::ink), m_confirm)) {
    setMaximumWidth(kMaxWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 12);
    layout->setSpacing(12);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    heading->setStyleSheet(
        PosTheme::styleSheet(QStringLiteral("font-size: @dialogTitleSize; font-weight: 500;")));
    layout->addWidget(heading);

    m_fieldLayout->setSpacing(10);
    // Still empty here; addField() fills it later, which keeps the fields between the title and
    // the error line.
    layout->addLayout(m_fieldLayout);

    m_error->setObjectName(QStringLiteral("pinError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(PosTheme::styleSheet(QStringLiteral("color: @error;")));
    // Room for two lines from the start: the card keeps its size and place
    // when an error shows.
    m_error->setMinimumHeight(2 * m_error->fontMetrics().lineSpacing() + 4);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_error);

    layout->addWidget(m_keypad, 0, Qt::AlignHCenter);
    // m_active is null until the first field is added, and key presses are ignored until then.
    connect(m_keypad, &PinKeypad::digitPressed, this, [this](QChar digit) {
        if (m_active) {
            m_active->typeDigit(digit);
        }
    });
    connect(m_keypad, &PinKeypad::erasePressed, this, [this] {
        if (m_active) {
            m_active->eraseDigit();
        }
    });
    // The action key is raised as the active field's own signal, so whoever listens to that field
    // decides what it does.
    connect(m_keypad, &PinKeypad::actionPressed, this, [this] {
        if (m_active) {
            emit m_active->actionTriggered();
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel->setObjectName(QStringLiteral("pinCancel"));
    m_cancel->setProperty("role", "text");
    m_cancel->setMinimumSize(88, PosTheme::minimumTouch);
    // Tapping a button must not take the focus from the field being typed in.
    m_cancel->setFocusPolicy(Qt::NoFocus);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    addCancelButton(m_cancel);
    buttons->addWidget(m_cancel);
    m_confirm->setObjectName(QStringLiteral("pinConfirm"));
    m_confirm->setProperty("role", "primary");
    // A text 50 wide gives 90 and is raised to 104; one 90 wide gives 130. Fixing the minimum from
    // the full text keeps the button from shrinking when setBusy() empties it.
    m_confirm->setMinimumSize(
        std::max(104, m_confirm->fontMetrics().horizontalAdvance(m_confirmText) + 40),
        PosTheme::minimumTouch);
    m_confirm->setFocusPolicy(Qt::NoFocus);
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    buttons->addWidget(m_confirm);
    // A layout inside the button centres the ring over the place of the text; setBusy() shows one
    // or the other.
    auto* ringLayout = new QHBoxLayout(m_confirm);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_ring->hide();
    layout->addLayout(buttons);
}

void PinDialog::addField(PinField* field) {
    m_fields.append(field);
    m_fieldLayout->addWidget(field);
    connect(field, &PinField::activated, this, [this, field] { activate(field); });
    // Only the first field becomes the focus proxy, so focus given to the dialog lands there.
    // Activating it at once makes the keypad usable before any field reports activation.
    if (m_fields.size() == 1) {
        setFocusProxy(field);
        activate(field);
    }
}

void PinDialog::activate(PinField* field) {
    m_active = field;
    // The keypad's action key changes with the active field.
    m_keypad->setAction(field->action());
}

void PinDialog::focusField(PinField* field) {
    // Done directly instead of waiting for the focus change, which Qt may deliver later if the
    // window is not active.
    activate(field);
    field->setFocus();
}

void PinDialog::setBusy(bool busy) {
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    // The text is blanked so that the ring does not overlap it, and comes back from m_confirmText.
    m_confirm->setText(busy ? QString() : m_confirmText);
    m_ring->setVisible(busy);
}

void PinDialog::setError(const QString& text) {
    m_error->setText(text);
}

std::function<void(const QString&)> PinDialog::failureSink(const QString& errorText) {
    // The guarded pointer turns null when the dialog is destroyed, so a late failure is still
    // logged but touches no widget. The log gets the technical message, the user only errorText.
    return [self = QPointer<PinDialog>(this), errorText](const QString& failure) {
        qWarning("settings PIN: %s", qPrintable(failure));
        if (self) {
            self->setBusy(false);
            self->setError(errorText);
        }
    };
}
