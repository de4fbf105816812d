#pragma once

#include "client/entity_tax_id_result.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// Checks a customer's VAT number for a country: first by the country's local
// rules, then, for the members of the EU VAT information exchange system, with
// the VIES checkVat service, which also gives the registered name and address.
// It talks to VIES over HTTPS (TLS always verified) with an HTTP client of its
// own, and checks of one number that overlap share one request.
class EntityTaxIdService {
  public:
    static constexpr std::chrono::milliseconds kTimeout{10'000};

    // The build's VIES endpoint.
    EntityTaxIdService();
    explicit EntityTaxIdService(QUrl endpoint, std::chrono::milliseconds timeout = kTimeout);
    ~EntityTaxIdService();
    EntityTaxIdService(const EntityTaxIdService&) = delete;
    EntityTaxIdService& operator=(const EntityTaxIdService&) = delete;

    // Never fails: whatever goes wrong with VIES gives unavailable. A check
    // still running when the service goes away ends as unavailable.
    QCoro::Task<EntityTaxIdResult> validate(QString country, QString vatNumber);
    // Closes the HTTP client: checks in flight end as unavailable, and no
    // request is made afterwards.
    void dispose();

    // Trimmed and upper-cased; Greece is "EL" in VIES.
    static QString countryCode(const QString& country);
    // The bare number: no blanks, points, dashes, slashes or country prefix.
    static QString normalize(const QString& country, const QString& vatNumber);
    // Nothing when the country has no local rule; a blank number passes.
    static std::optional<bool> locallyValid(const QString& country, const QString& vatNumber);

  private:
    struct State;

    static QCoro::Task<EntityTaxIdResult> check(std::shared_ptr<State> state, QString country,
                                                QString vatNumber);
    static QCoro::Task<EntityTaxIdResult> askVies(std::shared_ptr<State> state, QString code,
                                                  QString number);

    // Shared with the checks it runs, so that none of them outlives what it uses.
    std::shared_ptr<State> m_state;
};
