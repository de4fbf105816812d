/*
 * Asks for the configuration PIN and finishes with true once the service accepts it. confirm
 * filters the input and marks the dialog busy, then check awaits the service and either finishes
 * or shows the reason and makes the dialog usable again.
 */
#include "shell/verify_pin_dialog.h"

#include "foundation/edge_runner.h"
#include "ui/alive_guard.h"
#include "ui/pin_field.h"

#include <algorithm>

VerifyPinDialog::VerifyPinDialog(ConfigurationPinService service, PosText text, QWidget* parent)
    : PinDialog(text.config(QStringLiteral("enterPinTitle")), text, parent),
      m_service(std::move(service)),
      m_text(std::move(text)),
      m_field(new PinField(m_text.config(QStringLiteral("pin")), PinAction::done, this)) {
    setObjectName(QStringLiteral("verifyPinDialog"));
    addField(m_field);
    connect(m_field, &PinField::actionTriggered, this, &VerifyPinDialog::confirm);
}

void VerifyPinDialog::confirm() {
    // The field can trigger its action again while a check is running; this keeps a second one
    // from starting.
    if (isBusy()) {
        return;
    }
    const QString pin = m_field->text();
    if (!ConfigurationPinService::isValidPin(pin)) {
        setError(m_text.config(QStringLiteral("pinFourDigits")));
        return;
    }
    // Must come before check is called: the coroutine runs at once up to its first wait and may
    // even finish there, and a later setBusy(true) would then leave the dialog blocked.
    setBusy(true);
    setError({});
    EdgeRunner::start(check(pin), failureSink(m_text.serverError()));
}

QCoro::Task<> VerifyPinDialog::check(QString pin) {
    const AliveGuard alive(this);
    // The dialog can be deleted during the wait, so the coroutine uses its own copies of the
    // service and the PIN and touches no member until alive has been tested.
    const ConfigurationPinService service = m_service;
    const ConfigurationPinResult result = co_await service.verify(pin);
    if (!alive) {
        co_return;
    }
    switch (result.status) {
        case ConfigurationPinStatus::valid:
            finish(true);
            co_return;
        case ConfigurationPinStatus::locked: {
            // Whole seconds, never 0 while locked, never more than one lock.
            const qint64 seconds = std::clamp<qint64>(result.remaining.count() / 1000, 1, 30);
            m_field->clear();
            setError(
                m_text.config(QStringLiteral("pinLocked"), {{QStringLiteral("seconds"), seconds}}));
            break;
        }
        case ConfigurationPinStatus::invalid:
        case ConfigurationPinStatus::notConfigured:
            m_field->clear();
            setError(m_text.config(QStringLiteral("pinInvalid")));
            break;
    }
    setBusy(false);
}
