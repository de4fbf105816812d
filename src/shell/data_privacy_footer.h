#pragma once

#include "i18n/pos_locale_tag.h"
#include "platform/url_launcher.h"

#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class ConfigService;
class PrivacyLine;

// The privacy-policy link and the maker's contact line under the sign-in form.
class DataPrivacyFooter : public QWidget {
    Q_OBJECT

  public:
    explicit DataPrivacyFooter(QWidget* parent = nullptr);
    DataPrivacyFooter(std::shared_ptr<UrlLauncher> launcher,
                      std::shared_ptr<ConfigService> configService, QWidget* parent = nullptr);
    ~DataPrivacyFooter() override;

    // The policy page for a language code, else for a locale, else Portuguese.
    static QUrl dataPrivacyUriForLocale(const std::optional<QString>& code,
                                        const PosLocaleTag& locale);

    void retranslate();
    // What a tap on the link does; returns once the page was handed to the launcher.
    void openPolicy();

  private:
    std::shared_ptr<UrlLauncher> m_launcher;
    std::shared_ptr<ConfigService> m_configService;
    // The policy link and the contact address.
    PrivacyLine* m_line;
};
