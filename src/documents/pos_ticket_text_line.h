#pragma once

#include <QString>

// One line of the narrow fiscal ticket text and what it stands for, so that a
// printer need not guess from the text which line is the total or the QR code.
struct PosTicketTextLine {
    enum class Kind {
        // Printed as it stands.
        text,
        // The document total; a printer may draw its own total row instead.
        total,
        // Where the QR code of the document's QR text goes.
        qrCode,
    };

    Kind kind = Kind::text;
    QString text{};

    friend bool operator==(const PosTicketTextLine&, const PosTicketTextLine&) = default;
};
