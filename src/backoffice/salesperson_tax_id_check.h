#pragma once

#include "client/entity_tax_id_result.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class EntityTaxIdService;

// The check of the customer card's tax number, through VIES: one check of
// the current country and number at a time, shared by every caller that is
// not forced; an edit of the number or a change of country drops the check
// it no longer matches, and its result.
class SalespersonTaxIdCheck : public ScreenState {
    Q_OBJECT

  public:
    // The country the number is checked for.
    using Country = std::function<QString()>;
    // A number VIES has found registered, with its name and address.
    using Found = std::function<void(const EntityTaxIdResult& result)>;

    SalespersonTaxIdCheck(std::unique_ptr<EntityTaxIdService> service, Country country,
                          Found found);
    ~SalespersonTaxIdCheck() override;

    const QString& text() const { return m_text; }
    void edit(const QString& text);
    // Another customer's number, or another country: checked afresh when
    // the card next asks.
    void restart(const QString& text);
    void countryChanged();

    // The line under the tax-id field: a note on the check, or the error of
    // a number that failed it.
    struct Message {
        QString text;
        bool error = false;
        bool operator==(const Message&) const = default;
    };
    std::optional<Message> message() const;
    // Every text that line may show, so that it keeps room for the tallest.
    static QStringList messages();

    // The number's check, or the outcome of the one it already had: false
    // only for a number found invalid.
    QCoro::Task<bool> validate(bool force = false);
    const std::optional<EntityTaxIdResult>& result() const { return m_result; }
    bool checking() const { return m_checking; }
    bool refused() const;

    // A check in flight, shared by the callers that wait for it.
    class PendingCheck;

  private:
    void reset(bool countryChanged);
    QString key() const;
    QCoro::Task<bool> run(QString key, int generation);

    std::unique_ptr<EntityTaxIdService> m_service;
    Country m_country;
    Found m_found;
    QString m_text;
    QString m_lastText;
    std::optional<EntityTaxIdResult> m_result;
    std::optional<QString> m_key;
    std::shared_ptr<PendingCheck> m_pending;
    bool m_checking = false;
    int m_generation = 0;
};
