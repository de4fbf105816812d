#include "ui/toolkit_translations.h"

#include <QCoreApplication>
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
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}
