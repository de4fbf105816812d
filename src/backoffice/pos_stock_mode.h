#pragma once

#include <QString>

// What a stock screen books: a stock count or goods received from a supplier.
enum class PosStockMode { inventory, entrance };

// "PosStockMode." and the value's name.
QString posStockModeText(PosStockMode mode);
