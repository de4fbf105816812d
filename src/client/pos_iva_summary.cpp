/*
 * Stores the five texts of a row exactly as given; blanks are trimmed only to test whether a value
 * is there, so a row of spaces counts as having none.
 */
#include "client/pos_iva_summary.h"

PosIvaSummary::PosIvaSummary(QString imposto, QString incidencia, QString taxa, QString lei,
                             QString valor)
    : m_imposto(std::move(imposto)),
      m_incidencia(std::move(incidencia)),
      m_taxa(std::move(taxa)),
      m_lei(std::move(lei)),
      m_valor(std::move(valor)) {}

bool PosIvaSummary::hasAnyValue() const {
    for (const QString* text : {&m_imposto, &m_incidencia, &m_taxa, &m_lei, &m_valor}) {
        if (!text->trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

// Texts go in as stored, unquoted, so an absent one leaves nothing after its equals sign.
QString PosIvaSummary::toString() const {
    return QStringLiteral("PosIvaSummary(imposto=") + m_imposto + QStringLiteral(", incidencia=") +
           m_incidencia + QStringLiteral(", taxa=") + m_taxa + QStringLiteral(", lei=") + m_lei +
           QStringLiteral(", valor=") + m_valor + QLatin1Char(')');
}
