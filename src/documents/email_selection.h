#pragma once

#include "documents/pos_email_suggestion_result.h"

#include <QMetaType>
#include <QString>

// What the address dialog gives back: the chosen address, trimmed, and the
// suggestions it offered (they decide whether the address is remembered).
struct EmailSelection {
    QString email;
    PosEmailSuggestionResult suggestions;
};

Q_DECLARE_METATYPE(EmailSelection)
