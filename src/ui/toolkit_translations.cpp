/*
 * Finds the qtbase translation for a locale, then either installs it in the application or reads
 * one text from it. use() keeps at most one translator installed and holds it in m_translator,
 * while translate() loads its own on each call and leaves the installed one alone. Both search
 * through load(), which tries the exact locale first.
 */
#include "ui/toolkit_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace {

bool load(QTranslator& translator, const QLocale& locale) {
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), directory)) {
        return true;
    }
    // Qt ships some languages for one region only (pt_BR, zh_CN): the words of
    // "Cancel" and "OK" are the same, so another region of the language serves.
    const QString language = locale.name().section(u'_', 0, 0);
    // For pt_PT the pattern is qtbase_pt_*.qm, which matches qtbase_pt_BR.qm. Sorting by name
    // makes the choice the same each time when several regions match.
    const QStringList regional = QDir(directory).entryList(
        {QStringLiteral("qtbase_%1_*.qm").arg(language)}, QDir::Files, QDir::Name);
    return !regional.isEmpty() && translator.load(regional.first(), directory);
}

}  // namespace

ToolkitTranslations::ToolkitTranslations() = default;

ToolkitTranslations::~ToolkitTranslations() {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

bool ToolkitTranslations::use(const QLocale& locale) {
    // The old translation goes before the new one is looked for, so a failed load leaves Qt's
    // English and not the previous language.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    if (!load(*translator, locale)) {
        return false;
    }
    // The application does not take ownership, so m_translator has to keep the object for as long
    // as it is installed.
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}

QString ToolkitTranslations::translate(const QLocale& locale, const char* context,
                                       const char* source) {
    QTranslator translator;
    const QString translated =
        load(translator, locale) ? translator.translate(context, source) : QString();
    return translated.isEmpty() ? QString::fromUtf8(source) : translated;
}
