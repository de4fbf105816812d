#pragma once

#include <QString>

#include <optional>

enum class EscPosAlign { left, center, right };

// Font A has 12-dot cells, font B 9-dot cells.
enum class EscPosFont { a, b };

// How one text is printed. A style that names no font keeps the font last
// selected on the ticket; one that names a code table selects it first.
struct EscPosStyle {
    EscPosAlign align = EscPosAlign::left;
    bool bold = false;
    // Double height, normal width.
    bool doubleHeight = false;
    std::optional<EscPosFont> font{};
    // A code table name of the generator's profile, such as "CP1252"; empty
    // keeps the table in force.
    QString codeTable{};
};
