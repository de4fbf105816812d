/*
 * Judges from the stored values whether a document has a fiscal identity; one sufficient value is
 * enough.
 */
#include "client/pos_fiscal_data.h"

namespace {

bool holdsFiscalValue(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) {
        return false;
    }
    // Upper-casing first lets a lower-case atcud:0 shrink to 0 as well.
    const QString core =
        text->toUpper().remove(QStringLiteral("ATCUD")).remove(QLatin1Char(':')).trimmed();
    return !core.isEmpty() && core != QLatin1String("0");
}

}  // namespace

bool PosFiscalData::hasFiscalIdentity() const {
    const bool hasNumber = m_values.number && !m_values.number->trimmed().isEmpty();
    return hasNumber || holdsFiscalValue(m_values.atcud) || holdsFiscalValue(m_values.qrData);
}
