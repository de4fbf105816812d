#pragma once

// The answer to an entered settings PIN.
enum class ConfigurationPinStatus { valid, invalid, locked, notConfigured };
