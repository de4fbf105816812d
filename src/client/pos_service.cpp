/*
 * Supplies the values that requests share: an identifier, escaped text, a canonical table number
 * and the endpoint override. The identifier joins a session key tail, one clock reading and a
 * counter, the only state changed here. Bad table input throws, while an absent or blank override
 * yields none.
 */
#include "client/pos_service.h"

#include "client/shared_functions.h"
#include "foundation/clock.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_text.h"

#include <atomic>

namespace {

constexpr qsizetype kKeyTailLength = 12;

// The next value of the process-wide request counter, 1 to 999 then 0.
int nextRequestCounter() {
    static std::atomic<int> counter{0};
    int current = counter.load(std::memory_order_relaxed);
    int next = 0;
    // A failed exchange reloads current, so next is computed afresh and two threads never take the
    // same step. After 998 come 999 and 0.
    do {
        next = (current + 1) % 1000;
    } while (!counter.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return next;
}

bool isAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

QString keyTail(const QString& sessionKey) {
    QString kept;
    kept.reserve(sessionKey.size());
    for (const QChar c : sessionKey) {
        if (isAsciiLetterOrDigit(c)) {
            kept += c;
        }
    }
    if (kept.isEmpty()) {
        return QStringLiteral("0");
    }
    // "AB-12" gives "AB12"; of 14 kept characters the first two are dropped.
    return kept.size() <= kKeyTailLength ? kept : kept.right(kKeyTailLength);
}

QString zeroPadded(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

}  // namespace

QString PosService::newComId(const GlobalData& session) {
    // Date, time and microseconds come from one reading, so they cannot straddle a change of
    // second or day. With 23 digits after a tail of 1 to 12 characters, the result has 24 to 35.
    const ClockReading reading = Clock::instance().now();
    const QDate date = reading.local.date();
    const QTime time = reading.local.time();
    return keyTail(session.sessao()) + zeroPadded(date.year(), 4) + zeroPadded(date.month(), 2) +
           zeroPadded(date.day(), 2) + zeroPadded(time.hour(), 2) + zeroPadded(time.minute(), 2) +
           zeroPadded(time.second(), 2) + zeroPadded(reading.microsecond, 6) +
           zeroPadded(nextRequestCounter(), 3);
}

QString PosService::_xml(const QString& text) {
    return xmlPrettyEscape(text);
}

QString PosService::_formatMesa(const QString& text) {
    const QString trimmed = text.trimmed();
    // Six digits at most keep toInt far from overflow; "0000001" is refused for its length despite
    // its small value.
    bool digitsOnly = !trimmed.isEmpty() && trimmed.size() <= 6;
    for (const QChar c : trimmed) {
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    }
    if (!digitsOnly) {
        throw FormatException(
            QStringLiteral("Mesa/comanda inválida. Use um número entre 0 e 999999."));
    }
    // Going through a number drops leading zeros: " 007 " becomes "7" and "000" becomes "0".
    return QString::number(trimmed.toInt());
}

std::optional<QUrl> PosService::_apiOverride(const GlobalData& session) {
    if (!session.apiOverride()) {
        return std::nullopt;
    }
    const QString text = session.apiOverride()->trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return SharedFunctions::normalizeApiUri(text);
}
