/*
 * Asks for a new PIN twice and stores it through the service. Confirming checks the form, then the
 * match, and only then starts the storing task; the dialog finishes with true once that task
 * succeeds.
 */
#include "shell/create_pin_dialog.h"

#include "foundation/edge_runner.h"
#include "ui/alive_guard.h"
#include "ui/pin_field.h"

// The fields take their labels from m_text because text has been moved from by then, so m_text
// must stay declared before them.
CreatePinDialog::CreatePinDialog(ConfigurationPinService service, PosText text, QWidget* parent)
    : PinDialog(text.config(QStringLiteral("createPinTitle")), text, parent),
      m_service(std::move(service)),
      m_text(std::move(text)),
      m_newPin(new PinField(m_text.config(QStringLiteral("newPin")), PinAction::next, this)),
      m_confirmPin(
          new PinField(m_text.config(QStringLiteral("confirmPin")), PinAction::done, this)) {
    setObjectName(QStringLiteral("createPinDialog"));
    m_newPin->setObjectName(QStringLiteral("newPin"));
    m_confirmPin->setObjectName(QStringLiteral("confirmPin"));
    addField(m_newPin);
    addField(m_confirmPin);
    connect(m_newPin, &PinField::actionTriggered, this, [this] { focusField(m_confirmPin); });
    connect(m_confirmPin, &PinField::actionTriggered, this, &CreatePinDialog::confirm);
}

void CreatePinDialog::confirm() {
    if (isBusy()) {
        return;
    }
    const QString pin = m_newPin->text();
    if (!ConfigurationPinService::isValidPin(pin)) {
        setError(m_text.config(QStringLiteral("pinFourDigits")));
        return;
    }
    if (pin != m_confirmPin->text()) {
        setError(m_text.config(QStringLiteral("pinMismatch")));
        return;
    }
    // Set before the task starts, so that a second confirm returns at once.
    setBusy(true);
    setError({});
    EdgeRunner::start(store(pin), failureSink(m_text.serverError()));
}

QCoro::Task<> CreatePinDialog::store(QString pin) {
    const AliveGuard alive(this);
    // The dialog may be destroyed while the PIN is being written; the task then goes on with its
    // own service.
    const ConfigurationPinService service = m_service;
    co_await service.setPin(pin);
    if (alive) {
        finish(true);
    }
}
