#pragma once

#include "shell/configuration_pin_status.h"

#include <chrono>

// The outcome of a PIN verification; the remaining lock time is zero except
// for a locked answer.
struct ConfigurationPinResult {
    ConfigurationPinStatus status = ConfigurationPinStatus::invalid;
    std::chrono::milliseconds remaining{0};

    bool operator==(const ConfigurationPinResult&) const = default;
};
