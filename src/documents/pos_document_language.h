#pragma once

#include "i18n/pos_locale_tag.h"

#include <QList>
#include <QString>

#include <optional>

// The optional second language of a document. A value converts from its id,
// so PosDocumentLanguage::deAt names one; values() lists them in the order the
// preview offers them, none first.
class PosDocumentLanguage {
  public:
    enum Id {
        none,
        ptPt,
        ptBr,
        esEs,
        glEs,
        caEs,
        euEs,
        frFr,
        itIt,
        deDe,
        enGb,
        enUs,
        itCh,
        deCh,
        frCh,
        nlNl,
        frBe,
        nlBe,
        gaIe,
        deAt,
    };

    // Implicit, so that an id is a value.
    constexpr PosDocumentLanguage(Id id = none) : m_id(id) {}

    static const QList<PosDocumentLanguage>& values();

    constexpr Id id() const { return m_id; }
    // The value's name in code: "ptPt", "none".
    QString name() const;
    // The language's name in Portuguese: "Alemão (Áustria)".
    QString portugueseLabel() const;
    // Language and country; none for none.
    std::optional<PosLocaleTag> locale() const;
    // The two capital letters that choose the second document title; none for none.
    std::optional<QString> lookupCode() const;
    // Language, "_" and country: "pt_PT"; none for none.
    std::optional<QString> localeKey() const;
    // The server's two-letter language of the locale, through the language
    // catalogue ("GB" for Dutch and Irish); none for none.
    std::optional<QString> emailLanguageCode() const;
    // emailLanguageCode, else the fallback trimmed.
    QString resolveEmailLanguageCode(const QString& fallback) const;

    friend constexpr bool operator==(PosDocumentLanguage, PosDocumentLanguage) = default;

  private:
    Id m_id;
};
