#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>

// Qt's own texts for its standard controls (buttons of dialogs, context menus),
// from the qtbase translations of the toolkit, for the locale the frame uses.
class ToolkitTranslations {
  public:
    ToolkitTranslations();
    ~ToolkitTranslations();

    // Installs the translation of locale, replacing the previous one. A locale
    // without one leaves Qt's English texts; that is not an error.
    bool use(const QLocale& locale);

    // One of Qt's own texts in locale's language, whatever translation is installed;
    // Qt's English text when the toolkit has none for it.
    static QString translate(const QLocale& locale, const char* context, const char* source);

  private:
    std::unique_ptr<QTranslator> m_translator;
};
