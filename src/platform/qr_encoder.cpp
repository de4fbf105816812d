/*
 * Passes the data to the module's C function and checks the symbol it fills in.
 */
#include "platform/qr_encoder.h"

#include "platform/program_module.h"

namespace {

using EncodeFunction = int (*)(const QByteArray* data, int level, QByteArray* modules);

EncodeFunction encodeFunction() {
    // The static keeps a failure too: after one failed load, later calls get nullptr without
    // another try.
    static const auto loaded = reinterpret_cast<EncodeFunction>(
        ProgramModule(QStringLiteral(POS_QR_MODULE_NAME), QStringLiteral(POS_QR_MODULE))
            .function("posQrEncode", QStringLiteral("No QR code can be made:")));
    return loaded;
}

}  // namespace

QrEncoder::Symbol QrEncoder::encode(const QByteArray& data, Level level) {
    Symbol symbol;
    if (const EncodeFunction encode = encodeFunction()) {
        symbol.width = encode(&data, int(level), &symbol.modules);
    }
    // The symbol must be square: width 21 needs exactly 441 bytes.
    if (symbol.width <= 0 || symbol.modules.size() != qsizetype(symbol.width) * symbol.width) {
        return {};
    }
    return symbol;
}
