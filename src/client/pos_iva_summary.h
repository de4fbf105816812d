#pragma once

#include <QString>

// One row of the server's VAT summary of a document; each text is "" when the
// row has none.
class PosIvaSummary {
  public:
    PosIvaSummary() = default;
    PosIvaSummary(QString imposto, QString incidencia, QString taxa, QString lei, QString valor);

    // The tax's name or code.
    const QString& imposto() const { return m_imposto; }
    // The taxable base.
    const QString& incidencia() const { return m_incidencia; }
    // The rate.
    const QString& taxa() const { return m_taxa; }
    // The exemption law.
    const QString& lei() const { return m_lei; }
    // The tax amount.
    const QString& valor() const { return m_valor; }

    bool hasAnyValue() const;
    QString toString() const;

    friend bool operator==(const PosIvaSummary&, const PosIvaSummary&) = default;

  private:
    QString m_imposto;
    QString m_incidencia;
    QString m_taxa;
    QString m_lei;
    QString m_valor;
};
