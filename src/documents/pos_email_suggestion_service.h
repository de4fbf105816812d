#pragma once

#include "client/pos_invoice.h"
#include "documents/pos_email_suggestion_result.h"
#include "platform/preference_store.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QString>

#include <memory>

// The VAT number with every character but 0-9, A-Z and a-z removed.
QString normalizeVat(const QString& text);

// The addresses offered for mailing a document: the user, the generic
// customer record "0", then the customer's record found by VAT number or,
// without one, the server's documents for that number and the addresses
// this device remembered for it. Keeps nothing between calls.
class PosEmailSuggestionService {
  public:
    static constexpr int kRememberedPerVat = 8;

    explicit PosEmailSuggestionService(std::shared_ptr<PreferenceStore> preferences);

    // Asks the server one request after another; a source that fails gives
    // nothing. Only the preference store's failure raises.
    QCoro::Task<PosEmailSuggestionResult> resolve(GlobalData session, PosInvoice invoice);
    // After a send to a customer without a record: the address goes first in
    // the VAT number's list. The preference store's failures raise.
    QCoro::Task<void> rememberManualEmail(QString address, PosEmailSuggestionResult result);

    // The customer record's code for the VAT number, "" when none matches or
    // the search fails.
    static QCoro::Task<QString> _findEntityByVat(GlobalData session, QString vat);
    // Its digits are neither empty nor the final consumer's 999999990.
    static bool _hasRealVat(const QString& vat);
    static QString rememberedKey(const QString& vat);

  private:
    std::shared_ptr<PreferenceStore> m_preferences;
};
