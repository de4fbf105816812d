/*
 * Decodes a JSON file of language names into two hashes and answers name lookups from them. The
 * constructor fills both hashes and no method changes them afterwards; a file that fails to load
 * leaves them empty. A lookup first turns the catalogue code into the key the names are stored
 * under, then looks in the table of the display language.
 */
#include "i18n/pos_locale_labels.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace {

QHash<QString, QString> textsOf(const QJsonObject& object) {
    QHash<QString, QString> texts;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A member that is not a string is skipped, so it reads as absent and not as an empty
        // text.
        if (it.value().isString()) {
            texts.insert(it.key(), it.value().toString());
        }
    }
    return texts;
}

}  // namespace

PosLocaleLabels::PosLocaleLabels(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "language labels" << path << "cannot be read:" << file.errorString();
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        qWarning() << "language labels" << path << "are not a JSON object:" << error.errorString();
        return;
    }
    const QJsonObject root = document.object();
    // A missing member or one of another type becomes an empty object here, and legacyCode() then
    // lower-cases each code it is given.
    m_legacyCodes = textsOf(root.value(QStringLiteral("legacyCodes")).toObject());
    const QJsonObject labels = root.value(QStringLiteral("labels")).toObject();
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        m_labels.insert(it.key(), textsOf(it.value().toObject()));
    }
}

const PosLocaleLabels& PosLocaleLabels::builtIn() {
    static const PosLocaleLabels labels(QStringLiteral(":/assets/text_tables/locale_labels.json"));
    return labels;
}

QString PosLocaleLabels::legacyCode(const QString& catalogueCode) const {
    return m_legacyCodes.value(catalogueCode, catalogueCode.toLower());
}

std::optional<QString> PosLocaleLabels::label(const QString& displayLanguage,
                                              const QString& catalogueCode) const {
    const auto names = m_labels.constFind(displayLanguage);
    if (names == m_labels.cend()) {
        return std::nullopt;
    }
    // The display language is matched exactly, so a caller has to lower-case it first.
    const auto name = names->constFind(legacyCode(catalogueCode));
    if (name == names->cend()) {
        return std::nullopt;
    }
    return name.value();
}
