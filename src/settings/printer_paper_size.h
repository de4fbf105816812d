/*
 * Lists the paper widths a printer may have and the names that the enum_names.h lookups use.
 */
#pragma once

#include "settings/enum_names.h"

#include <array>
#include <utility>

// Width of the printer's paper roll.
enum class PrinterPaperSize { mm58, mm80 };

template <>
struct EnumNames<PrinterPaperSize> {
    static constexpr std::array values{
        std::pair{PrinterPaperSize::mm58, u"mm58"},
        std::pair{PrinterPaperSize::mm80, u"mm80"},
    };
};
