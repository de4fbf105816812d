#pragma once

#include "i18n/pos_locale_tag.h"

#include <QString>
#include <QStringList>

// One language of the catalogue. Built once per catalogue row and shared,
// unchanged, by everyone who resolves a code.
class PosLocaleDefinition {
  public:
    PosLocaleDefinition(QString code, QString speechCode, QString privacyCode, QString nativeName,
                        PosLocaleTag locale, bool rtl, QStringList aliases);

    // "pt", "pt-PT", "zh-Hans", "es-419".
    const QString& code() const { return code_; }
    // The tag for text-to-speech and speech-to-text, "-" separated ("nb-NO", "la").
    const QString& speechCode() const { return speechCode_; }
    // The server's legacy code of the language, used by the privacy-policy link.
    const QString& privacyCode() const { return privacyCode_; }
    // The language's name for itself.
    const QString& nativeName() const { return nativeName_; }
    const PosLocaleTag& locale() const { return locale_; }
    // Written right to left.
    bool rtl() const { return rtl_; }
    // Further codes this entry answers to ("en-uk" for en-GB).
    const QStringList& aliases() const { return aliases_; }

    // Language and script ("zh_Hans"), else language and country ("pt_PT", "es_MX"
    // for es-419), else the language alone ("pt").
    const QString& localeKey() const { return localeKey_; }

    // Whether a code already normalised by PosLocaleCatalog::normalizeLocaleCode is
    // this entry's speech tag, locale key or one of its aliases.
    bool accepts(const QString& normalizedCode) const;

  private:
    QString code_;
    QString speechCode_;
    QString privacyCode_;
    QString nativeName_;
    PosLocaleTag locale_;
    bool rtl_;
    QStringList aliases_;
    QString localeKey_;
    QStringList acceptedCodes_;
};
