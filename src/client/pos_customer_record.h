#pragma once

#include <QString>

// The salesperson's customer form (SaveEntity); an empty entity is a new
// customer. Every value is sent trimmed.
struct PosCustomerRecord {
    QString entity{};
    QString country{};
    QString name{};
    QString alias{};
    QString activity{};
    QString vatNumber{};
    QString address{};
    QString number{};
    QString district{};
    QString state{};
    QString city{};
    QString zipCode{};
    QString zip{};
    QString contact{};
    QString phone{};
    QString mobile{};
    QString email{};
    QString note{};
    QString stateRegistration{};
    QString municipalRegistration{};
    QString color{};
};
