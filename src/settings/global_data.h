#pragma once

#include "settings/accessible_company.h"

#include <QList>
#include <QString>

#include <optional>

// The signed-in session as the sign-in reply describes it, plus the endpoint
// to use and the companies the user may switch to. Lives in memory only and
// never changes: another company gives a new record.
class GlobalData {
  public:
    // Every field, in order; the sign-in fills them from its reply.
    struct Fields {
        QString empresa;
        QString sessao;
        QString codigoLingua;
        QString lingua;
        QString userId;
        QString pais;
        QString utilizador;
        QString tela;
        QString nivel;
        QString description;
        QString caminho;
        QString tela1;
        QString header;
        QString pos;
        QString vendedor;
        QString stock;
        std::optional<QString> apiOverride;
        QList<AccessibleCompany> companies;

        bool operator==(const Fields&) const = default;
    };

    // What copyWith replaces; an unset member keeps the record's value.
    struct CompanyChange {
        std::optional<QString> header = std::nullopt;
        std::optional<QString> description = std::nullopt;
        std::optional<QString> empresa = std::nullopt;
    };

    explicit GlobalData(Fields fields);

    GlobalData copyWith(const CompanyChange& change) const;
    // The same session working for another company: its code, name and header.
    GlobalData copyWithCompany(const AccessibleCompany& company) const;

    const Fields& fields() const { return m_fields; }
    const QString& empresa() const { return m_fields.empresa; }
    const QString& sessao() const { return m_fields.sessao; }
    const QString& codigoLingua() const { return m_fields.codigoLingua; }
    const QString& lingua() const { return m_fields.lingua; }
    const QString& userId() const { return m_fields.userId; }
    const QString& pais() const { return m_fields.pais; }
    const QString& utilizador() const { return m_fields.utilizador; }
    const QString& tela() const { return m_fields.tela; }
    const QString& nivel() const { return m_fields.nivel; }
    const QString& description() const { return m_fields.description; }
    const QString& caminho() const { return m_fields.caminho; }
    const QString& tela1() const { return m_fields.tela1; }
    const QString& header() const { return m_fields.header; }
    const QString& pos() const { return m_fields.pos; }
    const QString& vendedor() const { return m_fields.vendedor; }
    const QString& stock() const { return m_fields.stock; }
    const std::optional<QString>& apiOverride() const { return m_fields.apiOverride; }
    const QList<AccessibleCompany>& companies() const { return m_fields.companies; }

    bool operator==(const GlobalData&) const = default;

  private:
    Fields m_fields;
};
