#pragma once

#include "client/entity_tax_id_status.h"

#include <QString>

// One VAT-number check. Name and address are what VIES has registered; they
// are filled only for a number VIES confirmed, and empty otherwise.
struct EntityTaxIdResult {
    EntityTaxIdStatus status = EntityTaxIdStatus::empty;
    QString name;
    QString address;

    friend bool operator==(const EntityTaxIdResult&, const EntityTaxIdResult&) = default;
};
