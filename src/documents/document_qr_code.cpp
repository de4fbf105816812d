#include "documents/document_qr_code.h"

#include <qrencode.h>

#include <memory>

DocumentQrCode::DocumentQrCode(const QString& text) {
    const QByteArray data = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()),
                          reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    if (!code || code->width <= 0) {
        return;
    }
    m_modules = code->width;
    const qreal unit = 1.0 / m_modules;
    // One rectangle per run of dark modules in a row.
    for (int y = 0; y < m_modules; ++y) {
        const unsigned char* row = code->data + qsizetype(y) * m_modules;
        for (int x = 0; x < m_modules;) {
            if ((row[x] & 1) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m_modules && (row[x] & 1) != 0) {
                ++x;
            }
            m_path.addRect(start * unit, y * unit, (x - start) * unit, unit);
        }
    }
    m_path.setFillRule(Qt::WindingFill);
}
