/*
 * Turns camera detections into stock reads. A capture is cut down to its first non-blank code,
 * dropped if it repeats the last accepted one, and paired with the quantity typed at that moment.
 * The result then goes to the read handler, or in single reading out through closeWith, after
 * which further detections are ignored.
 */
#include "backoffice/stock_barcode_scanner_page_state.h"

#include "foundation/clock.h"

#include <cmath>

using namespace Qt::StringLiterals;

StockBarcodeScannerPageState::StockBarcodeScannerPageState(ReadHandler onRead, QObject* parent)
    : ScreenState(parent), m_onRead(std::move(onRead)) {}

const BarcodeFormats& StockBarcodeScannerPageState::formats() {
    static const BarcodeFormats formats = {BarcodeFormat::Ean13,   BarcodeFormat::Code39,
                                           BarcodeFormat::Code128, BarcodeFormat::UpcA,
                                           BarcodeFormat::UpcE,    BarcodeFormat::QrCode};
    return formats;
}

void StockBarcodeScannerPageState::setContinuous(bool continuous) {
    m_continuous = continuous;
    update();
}

// Only the last accepted code is remembered, so A, B, A in quick succession makes three reads. An
// ignored repeat does not renew the time: a code held in view is accepted again 1.2 s after its
// last accepted read.
bool StockBarcodeScannerPageState::isRepeated(const QString& code) const {
    return m_lastCode == code && m_lastReadMicros &&
           Clock::instance().nowMicrosSinceEpoch() - *m_lastReadMicros < kRepeatMicros;
}

QString StockBarcodeScannerPageState::quantityOf(const QString& text) {
    const QString normalized = text.trimmed().replace(u',', u'.');
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    if (!ok || !std::isfinite(value) || !(value > 0)) {
        return u"1"_s;
    }
    // "2,0" becomes "2", while "1,50" stays "1.50" as typed. Below 1e15 the cast to qint64 is
    // exact and cannot overflow.
    if (value == std::floor(value) && std::abs(value) < 1e15) {
        return QString::number(qint64(value));
    }
    return normalized;
}

void StockBarcodeScannerPageState::onDetect(const BarcodeCapture& capture) {
    if (m_done) {
        return;
    }
    QString code;
    for (const ScannedBarcode& barcode : capture) {
        if (barcode.text && !barcode.text->trimmed().isEmpty()) {
            code = barcode.text->trimmed();
            break;
        }
    }
    if (code.isEmpty() || isRepeated(code)) {
        return;
    }
    const StockBarcodeScanResult result{code, quantityOf(m_quantity)};
    m_lastCode = code;
    m_lastReadMicros = Clock::instance().nowMicrosSinceEpoch();
    if (!m_continuous) {
        m_done = true;
        emit closeWith(result);
        return;
    }
    // The handler may destroy this object, so members are touched after it only if the guard still
    // holds.
    const AliveGuard alive = aliveGuard();
    m_onRead(result);
    if (alive) {
        m_lastReadMessage = u"Lido "_s + code + u" · qtd. "_s + result.quantity;
        update();
    }
}
