#pragma once

// The outcome of a VAT-number check, in the order the customer form knows them.
enum class EntityTaxIdStatus {
    empty,          // no VAT number was given
    invalid,        // fails the local rules of its country
    checked,        // VIES confirmed it, or it is a Portuguese final-consumer number
    notRegistered,  // VIES answered that it is not valid
    unavailable,    // VIES could not be asked, or its answer could not be used
    unchecked,      // the country is not in VIES, so nothing was asked
};
