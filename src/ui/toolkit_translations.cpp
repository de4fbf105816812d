#include "ui/toolkit_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

ToolkitTranslations::ToolkitTranslations() = default;

ToolkitTranslations::~ToolkitTranslations() {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

bool ToolkitTranslations::use(const QLocale& locale) {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), directory)) {
        // Qt ships some languages for one region only (pt_BR, zh_CN): the words of
        // "Cancel" and "OK" are the same, so another region of the language serves.
        const QString language = locale.name().section(u'_', 0, 0);
        const QStringList regional = QDir(directory).entryList(
            {QStringLiteral("qtbase_%1_*.qm").arg(language)}, QDir::Files, QDir::Name);
        if (regional.isEmpty() || !translator->load(regional.first(), directory)) {
            return false;
        }
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}
