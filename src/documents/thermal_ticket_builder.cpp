#include "documents/thermal_ticket_builder.h"

namespace {

const QString kCp1252 = QStringLiteral("CP1252");

// The styles of the tickets. A style without a font keeps the one in force.
const EscPosStyle kCentredBold{.align = EscPosAlign::center, .bold = true, .codeTable = kCp1252};
const EscPosStyle kCentred{.align = EscPosAlign::center, .codeTable = kCp1252};
const EscPosStyle kSmallCentred{
    .align = EscPosAlign::center, .font = EscPosFont::b, .codeTable = kCp1252};
const EscPosStyle kLeft{.codeTable = kCp1252};
const EscPosStyle kLeftBold{.bold = true, .codeTable = kCp1252};
const EscPosStyle kRight{.align = EscPosAlign::right, .codeTable = kCp1252};
const EscPosStyle kRightBold{.align = EscPosAlign::right, .bold = true, .codeTable = kCp1252};
const EscPosStyle kSmallLeft{.font = EscPosFont::b, .codeTable = kCp1252};
const EscPosStyle kSmallLeftBold{.bold = true, .font = EscPosFont::b, .codeTable = kCp1252};
const EscPosStyle kTotalLabel{.bold = true, .doubleHeight = true, .codeTable = kCp1252};
const EscPosStyle kTotalAmount{
    .align = EscPosAlign::right, .bold = true, .doubleHeight = true, .codeTable = kCp1252};
const EscPosStyle kPlain{};

QByteArray ending(EscPosGenerator& generator) {
    QByteArray out = generator.feed(3);
    out += generator.cut();
    return out;
}

}  // namespace

QByteArray ThermalTicketBuilder::_buildTextTicket(const QList<QString>& lines,
                                                  PrinterPaperSize paper) {
    EscPosGenerator generator(paper);
    QByteArray out = generator.reset();
    // The report lays its lines out at 42 characters on 58 mm paper, which only
    // font B holds; the first line selects it and the code table for all.
    EscPosStyle style = kPlain;
    style.codeTable = kCp1252;
    if (paper == PrinterPaperSize::mm58) {
        style.font = EscPosFont::b;
    }
    for (const QString& line : lines) {
        out += generator.text(line, style);
        style = kPlain;
    }
    out += ending(generator);
    return out;
}

QString ThermalTicketBuilder::_decimalText(const QString& amount) {
    return _parseNumber(amount).moneyText();
}

QString ThermalTicketBuilder::_amountText(const QString& amount) {
    return _decimalText(amount) + QStringLiteral(" EUR");
}

PosDocumentAmount ThermalTicketBuilder::_parseNumber(const QString& amount) {
    return PosDocumentAmount::read(amount);
}
