/*
 * Answers questions about a document language from one table row, found by the language's id. The
 * name and label are there for every row; "none" has null for the rest, which the accessors turn
 * into nullopt. localeKey() and emailLanguageCode() build on locale(), so they give nothing
 * exactly when it does.
 */
#include "documents/pos_document_language.h"

#include "i18n/pos_locale_catalog.h"

#include <array>

namespace {

// Null in the last three fields means no value. The lookup code is a column of its own because it
// follows neither country nor language reliably: "enUs" has GB, "glEs" has GL.
struct LanguageRow {
    const char16_t* name;
    const char16_t* label;
    const char16_t* language;
    const char16_t* country;
    const char16_t* lookupCode;
};

// In the order of PosDocumentLanguage::Id.
constexpr std::array<LanguageRow, 20> kRows = {{
    {u"none", u"Nenhuma", nullptr, nullptr, nullptr},
    {u"ptPt", u"Português (Portugal)", u"pt", u"PT", u"PT"},
    {u"ptBr", u"Português (Brasil)", u"pt", u"BR", u"BR"},
    {u"esEs", u"Castelhano (Espanha)", u"es", u"ES", u"ES"},
    {u"glEs", u"Galego (Espanha)", u"gl", u"ES", u"GL"},
    {u"caEs", u"Catalão (Espanha)", u"ca", u"ES", u"CA"},
    {u"euEs", u"Basco (Espanha)", u"eu", u"ES", u"EU"},
    {u"frFr", u"Francês (França)", u"fr", u"FR", u"FR"},
    {u"itIt", u"Italiano (Itália)", u"it", u"IT", u"IT"},
    {u"deDe", u"Alemão (Alemanha)", u"de", u"DE", u"DE"},
    {u"enGb", u"Inglês (Reino Unido)", u"en", u"GB", u"GB"},
    {u"enUs", u"Inglês (Estados Unidos)", u"en", u"US", u"GB"},
    {u"itCh", u"Italiano (Suíça)", u"it", u"CH", u"IT"},
    {u"deCh", u"Alemão (Suíça)", u"de", u"CH", u"DE"},
    {u"frCh", u"Francês (Suíça)", u"fr", u"CH", u"FR"},
    {u"nlNl", u"Holandês (Países Baixos)", u"nl", u"NL", u"NL"},
    {u"frBe", u"Francês (Bélgica)", u"fr", u"BE", u"FR"},
    {u"nlBe", u"Holandês (Bélgica)", u"nl", u"BE", u"NL"},
    {u"gaIe", u"Irlandês (Irlanda)", u"ga", u"IE", u"GA"},
    {u"deAt", u"Alemão (Áustria)", u"de", u"AT", u"DE"},
}};

const LanguageRow& rowOf(PosDocumentLanguage language) {
    // The id is the index, with no range check. A new id needs its row at the same place and a
    // larger array size; a row left out would leave null pointers at the end.
    return kRows[std::size_t(language.id())];
}

}  // namespace

const QList<PosDocumentLanguage>& PosDocumentLanguage::values() {
    // Built once, on the first call; callers share the list by reference.
    static const QList<PosDocumentLanguage> all = [] {
        QList<PosDocumentLanguage> list;
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            list.append(PosDocumentLanguage(Id(i)));
        }
        return list;
    }();
    return all;
}

QString PosDocumentLanguage::name() const {
    return QString::fromUtf16(rowOf(*this).name);
}

QString PosDocumentLanguage::portugueseLabel() const {
    return QString::fromUtf16(rowOf(*this).label);
}

std::optional<PosLocaleTag> PosDocumentLanguage::locale() const {
    const LanguageRow& row = rowOf(*this);
    // The language alone decides, so a row that has one must have a country too.
    if (!row.language) {
        return std::nullopt;
    }
    return PosLocaleTag{.language = QString::fromUtf16(row.language),
                        .script = QString(),
                        .country = QString::fromUtf16(row.country)};
}

std::optional<QString> PosDocumentLanguage::lookupCode() const {
    const LanguageRow& row = rowOf(*this);
    if (!row.lookupCode) {
        return std::nullopt;
    }
    return QString::fromUtf16(row.lookupCode);
}

std::optional<QString> PosDocumentLanguage::localeKey() const {
    const std::optional<PosLocaleTag> tag = locale();
    if (!tag) {
        return std::nullopt;
    }
    // A tag without a country gives the bare language; otherwise the parts are joined, as in
    // "pt_PT".
    if (tag->country.isEmpty()) {
        return tag->language;
    }
    return tag->language + QLatin1Char('_') + tag->country.toUpper();
}

std::optional<QString> PosDocumentLanguage::emailLanguageCode() const {
    const std::optional<PosLocaleTag> tag = locale();
    if (!tag) {
        return std::nullopt;
    }
    // The code comes from the locale the catalog resolves the tag to, not from this table's
    // lookupCode.
    return PosLocaleCatalog::normalizeLookupLanguageCode(
        PosLocaleCatalog::resolveLocale(*tag).speechCode());
}

QString PosDocumentLanguage::resolveEmailLanguageCode(const QString& fallback) const {
    // The fallback is only trimmed, not normalised, and is used when there is no code, as for
    // "none".
    return emailLanguageCode().value_or(fallback.trimmed());
}
