// libqrencode as a module of its own, loaded by QrEncoder the first time the
// application makes a QR code.
#include <QByteArray>

#include <qrencode.h>

#include <array>
#include <memory>

// The width of the code of data at the level (QrEncoder::Level's order), with
// its modules in modules, one byte each, 1 where dark; 0 when data cannot be
// encoded.
extern "C" Q_DECL_EXPORT int posQrEncode(const QByteArray* data, int level, QByteArray* modules) {
    static constexpr std::array kLevels{QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    if (level < 0 || level >= int(kLevels.size())) {
        return 0;
    }
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data->size()), reinterpret_cast<const unsigned char*>(data->data()),
                          0, kLevels[std::size_t(level)]),
        &QRcode_free);
    if (!code || code->width <= 0) {
        return 0;
    }
    const qsizetype count = qsizetype(code->width) * code->width;
    modules->resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        (*modules)[i] = char(code->data[i] & 1);
    }
    return code->width;
}
