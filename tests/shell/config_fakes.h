/*
 * Bundles the in-memory stores, printer list and speech engine behind the settings screen, so that
 * a test and the screen work on the same objects and each sees what the other changes.
 */
#pragma once

#include "platform/memory_preference_store.h"
#include "platform/memory_printer_directory.h"
#include "platform/memory_secure_store.h"
#include "shell/config_state.h"
#include "shell/memory_speech_engine.h"

#include <memory>

// Everything the settings screen reaches outside itself, in memory.
struct ConfigFakes {
    std::shared_ptr<MemoryPreferenceStore> preferences = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<MemorySecureStore> secrets = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemoryPrinterDirectory> printers = std::make_shared<MemoryPrinterDirectory>();
    std::shared_ptr<MemorySpeechEngine> speech = std::make_shared<MemorySpeechEngine>();
    QString deviceCountry = QStringLiteral("PT");

    // The stores are shared, but the country is copied into the function at this call, so
    // deviceCountry must be set before the screen is built.
    ConfigState::Dependencies dependencies() const {
        ConfigState::Dependencies dependencies;
        dependencies.preferences = preferences;
        dependencies.secrets = secrets;
        dependencies.printers = printers;
        dependencies.speech = speech;
        dependencies.deviceCountry = [country = deviceCountry] { return country; };
        return dependencies;
    }
    // Each call gives a new service on the same two stores, so a PIN set through one is known to
    // the others.
    ConfigurationPinService pinService() const { return {preferences, secrets}; }
};
