/*
 * Holds one process-wide language code, resolves codes given by callers against the catalogue
 * before storing them, and signals when the stored value changes.
 */
#include "i18n/pos_locale_controller.h"

#include "i18n/pos_locale_catalog.h"

PosLocaleController& PosLocaleController::instance() {
    static PosLocaleController controller;
    return controller;
}

std::optional<QString> PosLocaleController::configuredCode() {
    return instance().m_configuredCode;
}

void PosLocaleController::followDevice() {
    instance().setConfiguredCode(std::nullopt);
}

void PosLocaleController::useConfiguredCode(const std::optional<QString>& code) {
    instance().setConfiguredCode(PosLocaleCatalog::resolve(code).code());
}

void PosLocaleController::setConfiguredCode(std::optional<QString> code) {
    if (code == m_configuredCode) {
        return;
    }
    // Stored before the signal, so a directly connected slot that calls configuredCode() reads the
    // new value.
    m_configuredCode = std::move(code);
    emit configuredCodeChanged();
}
