#pragma once

#include <QLocale>
#include <QString>

// A locale as its language, script and country subtags, each empty when unset.
// QLocale always fills in a likely script and country ("pt" becomes pt_BR,
// "zh-Hans" becomes zh_CN); the catalogue's keys and lookups depend on what was
// left out, so its entries keep their subtags as written.
struct PosLocaleTag {
    QString language;  // "pt", "zh"
    QString script;    // "Hans", "Hant"
    QString country;   // "PT", "MX"

    // The subtags the toolkit reports for a locale. The script is kept only when it
    // is not the usual one for the language and country, so zh_HK reads as zh-HK
    // while sr_Latn_RS keeps its Latn.
    static PosLocaleTag fromQLocale(const QLocale& locale);

    // The toolkit locale nearest to these subtags (Qt fills in what is unset).
    QLocale toQLocale() const;

    friend bool operator==(const PosLocaleTag&, const PosLocaleTag&) = default;
};
