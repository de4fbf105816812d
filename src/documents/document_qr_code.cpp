/*
 * Encodes the text as UTF-8 and turns each row's dark runs into rectangles; an empty symbol leaves
 * the path empty and the module count 0.
 */
#include "documents/document_qr_code.h"

#include "platform/qr_encoder.h"

DocumentQrCode::DocumentQrCode(const QString& text) {
    const QrEncoder::Symbol code = QrEncoder::encode(text.toUtf8(), QrEncoder::Level::l);
    if (code.isEmpty()) {
        return;
    }
    m_modules = code.width;
    const qreal unit = 1.0 / m_modules;
    // One rectangle per run of dark modules in a row.
    for (int y = 0; y < m_modules; ++y) {
        for (int x = 0; x < m_modules;) {
            if (!code.dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m_modules && code.dark(x, y)) {
                ++x;
            }
            // With 25 modules a side, dark modules 2 to 4 give left 0.08 and width 0.12.
            m_path.addRect(start * unit, y * unit, (x - start) * unit, unit);
        }
    }
    m_path.setFillRule(Qt::WindingFill);
}
