/*
 * Opens the PIN dialogs over the window that holds a widget and reduces their answer to a plain
 * bool. Both entry points find the navigator first, then show their dialog with its own copy of
 * the service and texts, and wait for it to close.
 */
#include "shell/configuration_pin_dialog.h"

#include "foundation/pos_exception.h"
#include "shell/create_pin_dialog.h"
#include "shell/verify_pin_dialog.h"
#include "ui/navigator.h"

namespace {

// Gives a navigator or throws, so callers need no null check; a null place ends in the same
// StateError.
Navigator* navigatorOf(QWidget* place) {
    Navigator* navigator = place ? Navigator::of(place) : nullptr;
    if (!navigator) {
        throw StateError(QStringLiteral("O ecrã do PIN não está aberto numa janela."));
    }
    return navigator;
}

QCoro::Task<bool> answerOf(QCoro::Task<std::optional<bool>> dialog) {
    const std::optional<bool> answer = co_await std::move(dialog);
    // A dialog closed without an answer counts as false.
    co_return answer.value_or(false);
}

}  // namespace

QCoro::Task<bool> ConfigurationPinDialog::verify(QWidget* place, ConfigurationPinService service,
                                                 PosText text) {
    Navigator* navigator = navigatorOf(place);
    co_return co_await answerOf(navigator->showDialog<bool>(
        new VerifyPinDialog(std::move(service), std::move(text)), false));
}

QCoro::Task<bool> ConfigurationPinDialog::create(QWidget* place, ConfigurationPinService service,
                                                 PosText text) {
    Navigator* navigator = navigatorOf(place);
    co_return co_await answerOf(navigator->showDialog<bool>(
        new CreatePinDialog(std::move(service), std::move(text)), false));
}
