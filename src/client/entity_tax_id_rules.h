#pragma once

#include <QString>

#include <optional>

// The local format and check-digit rules of the countries that have one.
class EntityTaxIdRules {
  public:
    // Whether a bare number (A-Z and 0-9 only, without its country prefix)
    // passes the rule of its country; nothing when the country has none.
    static std::optional<bool> check(const QString& countryCode, const QString& number);
};
