#pragma once

#include "client/linha_pos.h"
#include "sales/classic_brand.h"

#include <QList>
#include <QString>

// What the close of a ticket opens the payment screen with, in that order.
struct ClassicPaymentInputs {
    // The ticket total read just before the screen opens.
    double total = 0;
    // The ticket's lines as the server sent them; only the partial close reads them.
    QList<LinhaPos> lines{};
    // The table or command the sales screen shows.
    QString positionText{};
    // "Comanda" on command terminals, else "Posição".
    QString positionLabel{};
    // The session's salesperson and stock flag texts.
    QString sellerText{};
    QString warehouseText{};
    // The company's document type, as the workspace read it.
    QString defaultDocumentType{};
    ClassicBrand brand = ClassicBrand::zarozi;
    // On the single-till terminal there is no position to show.
    bool hidePosition = false;
    QString user{};
};
