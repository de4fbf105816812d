/*
 * Gives each stock mode its fixed text; whatever is not inventory gets the entrance text.
 */
#include "backoffice/pos_stock_mode.h"

QString posStockModeText(PosStockMode mode) {
    return mode == PosStockMode::inventory ? QStringLiteral("PosStockMode.inventory")
                                           : QStringLiteral("PosStockMode.entrance");
}
