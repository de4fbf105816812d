#pragma once

#include <QString>

// The customer a command number is registered for, as the server confirms it.
struct PosCommandRegistration {
    QString name{};
    QString phone{};

    friend bool operator==(const PosCommandRegistration&, const PosCommandRegistration&) = default;
};
