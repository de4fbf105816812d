#pragma once

#include "i18n/pos_locale_definition.h"
#include "i18n/pos_locale_tag.h"
#include "i18n/pos_text_section.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// Values for the placeholders of a text, in order: {"reference", "A1"} fills
// "{reference}". A null value gives the empty text, any other its text form.
using PosTextParams = QList<std::pair<QString, QVariant>>;

// The interface texts of one language. A text is looked up by key in the
// translation asset (under the translation code, then its primary subtag; an
// entry found there wins even when empty), then in the one built-in table of the
// translation code, then in the Portuguese table; the key itself is the last
// resort, so a lookup never fails. A small value, made wherever texts are needed.
class PosText {
  public:
    // Texts that follow a locale alone, or a configured language when one is given
    // and not blank.
    explicit PosText(PosLocaleTag locale, std::optional<QString> configuredCode = std::nullopt);
    explicit PosText(const QLocale& locale, std::optional<QString> configuredCode = std::nullopt);

    // The texts of a catalogue language, for a language being picked.
    static PosText fromCode(const std::optional<QString>& code);
    // The texts of a place in the screen tree (its locale) under the configured
    // language of PosLocaleController.
    static PosText of(const QLocale& placeLocale);

    // The locales of the catalogue that the toolkit has its own texts for,
    // computed once.
    static const QList<PosLocaleTag>& supportedLocales();

    const PosLocaleTag& locale() const { return m_locale; }
    const std::optional<QString>& configuredCode() const { return m_configuredCode; }
    // The key of this object's texts: "pt", "pt-BR", "es-419", "zh-Hant", ...
    QString translationCode() const;

    QString ui(const QString& key, const PosTextParams& params = {}) const;
    QString config(const QString& key, const PosTextParams& params = {}) const;

    // The language a key's text is shown in: the translation code of the
    // asset's member or of the built-in table it comes from ("pt" for the
    // Portuguese table that stands in for a language without one); none for
    // a key that no table holds.
    std::optional<QString> languageOf(PosTextSection section, const QString& key) const;

    // The name of a catalogue language in this object's language; its native name
    // when no name is known.
    QString localeLabel(const PosLocaleDefinition& definition) const;

    // Sign-in texts, as found.
    QString username() const { return login(QStringLiteral("username")); }
    QString password() const { return login(QStringLiteral("password")); }
    QString emailHint() const { return login(QStringLiteral("emailHint")); }
    QString passwordHint() const { return login(QStringLiteral("passwordHint")); }
    QString signIn() const { return login(QStringLiteral("signIn")); }
    QString signInWithFinger() const { return login(QStringLiteral("signInWithFinger")); }
    QString settings() const { return login(QStringLiteral("settings")); }
    QString manualTitle() const { return login(QStringLiteral("manualTitle")); }
    QString manualIntro() const { return login(QStringLiteral("manualIntro")); }
    QString manualOpen() const { return login(QStringLiteral("manualOpen")); }
    QString openSettings() const { return login(QStringLiteral("openSettings")); }
    QString manualSetupTitle() const { return login(QStringLiteral("manualSetupTitle")); }
    QString manualSetupBody() const { return login(QStringLiteral("manualSetupBody")); }
    QString manualApiTitle() const { return login(QStringLiteral("manualApiTitle")); }
    // Names the service host of the build.
    QString manualApiBody(const QString& serviceHost) const;
    QString manualPrinterTitle() const { return login(QStringLiteral("manualPrinterTitle")); }
    QString manualPrinterBody() const { return login(QStringLiteral("manualPrinterBody")); }
    QString manualLoginTitle() const { return login(QStringLiteral("manualLoginTitle")); }
    // Names the demo user and password of the build.
    QString manualLoginBody(const QString& demoUser, const QString& demoPassword) const;
    QString manualAiTitle() const { return login(QStringLiteral("manualAiTitle")); }
    QString manualAiBody() const { return login(QStringLiteral("manualAiBody")); }
    QString manualTicketTitle() const { return login(QStringLiteral("manualTicketTitle")); }
    QString manualTicketBody() const { return login(QStringLiteral("manualTicketBody")); }
    // Names the demo user and password of the build.
    QString demoAccess(const QString& demoUser, const QString& demoPassword) const;
    QString demoAccessHint() const { return login(QStringLiteral("demoAccessHint")); }
    QString emptyLogin() const { return login(QStringLiteral("emptyLogin")); }
    QString badLogin() const { return login(QStringLiteral("badLogin")); }
    QString posAccessDenied() const { return login(QStringLiteral("posAccessDenied")); }
    QString serverError() const { return login(QStringLiteral("serverError")); }
    QString connectionError() const { return login(QStringLiteral("connectionError")); }
    QString biometricTitle() const { return login(QStringLiteral("biometricTitle")); }
    QString biometricSubtitle() const { return login(QStringLiteral("biometricSubtitle")); }
    QString biometricCancel() const { return login(QStringLiteral("biometricCancel")); }
    QString biometricMissingLogin() const { return login(QStringLiteral("biometricMissingLogin")); }
    QString biometricFailed() const { return login(QStringLiteral("biometricFailed")); }
    QString privacyTitle() const { return login(QStringLiteral("privacyTitle")); }
    QString inventoryWebCloseNotice() const {
        return login(QStringLiteral("inventoryWebCloseNotice"));
    }
    QString inventoryWebCloseAfterSend() const {
        return login(QStringLiteral("inventoryWebCloseAfterSend"));
    }

  private:
    QString lookup(PosTextSection section, const QString& key) const;
    QString login(const QString& key) const { return lookup(PosTextSection::Login, key); }

    PosLocaleTag m_locale;
    std::optional<QString> m_configuredCode;
};
