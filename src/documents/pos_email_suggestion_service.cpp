/*
 * Gathers addresses for mailing a document and remembers the ones used for customers without a
 * record. resolve asks its sources one after another and feeds a collector, so the order of the
 * calls is the order of the suggestions. The VAT number links the two public methods: resolve puts
 * its normalized form in the result, and rememberManualEmail uses that same result to choose the
 * preference key that a later resolve reads. Failed server reads count as empty, so one bad source
 * does not stop the rest.
 */
#include "documents/pos_email_suggestion_service.h"

#include "client/email_address.h"
#include "client/pos_reads.h"
#include "documents/email_candidate_collector.h"

#include <optional>
#include <utility>

namespace {

const QString kUserSource = QStringLiteral("Utilizador");
const QString kEntityZeroSource = QStringLiteral("Entidade 0");
const QString kCustomerRecordSource = QStringLiteral("Ficha do cliente");
const QString kDocumentsSource = QStringLiteral("Talões do NIF");
const QString kRememberedSource = QStringLiteral("Guardado no POS");
const QString kFinalConsumerVat = QStringLiteral("999999990");

// The addresses a server read offers; a failed or missing reply offers none.
QCoro::Task<QStringList> addressesFrom(QCoro::Task<std::optional<QStringList>> read) {
    try {
        // The await has to stay inside the try, since an error of the read is thrown there.
        QCoro::Task<std::optional<QStringList>> reading = std::move(read);
        std::optional<QStringList> addresses = co_await reading;
        co_return std::move(addresses).value_or(QStringList());
    } catch (const std::exception&) {
        co_return QStringList();
    }
}

}  // namespace

// "PT 501-234.567" gives "PT501234567". The case of letters is kept, so later comparisons
// distinguish "pt" from "PT".
QString normalizeVat(const QString& text) {
    QString vat;
    vat.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) {
            vat.append(c);
        }
    }
    return vat;
}

PosEmailSuggestionService::PosEmailSuggestionService(std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences)) {}

// Works on the digits alone, so "PT999999990" is recognised as the final consumer too, and a text
// without digits is not a number.
bool PosEmailSuggestionService::_hasRealVat(const QString& vat) {
    QString digits;
    for (const QChar c : vat) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    return !digits.isEmpty() && digits != kFinalConsumerVat;
}

QString PosEmailSuggestionService::rememberedKey(const QString& vat) {
    // The number must already be normalized, otherwise the same customer gets a second list. Lists
    // already stored are found by this exact prefix.
    return QStringLiteral("pos_document_email_by_vat_") + vat;
}

QCoro::Task<QString> PosEmailSuggestionService::_findEntityByVat(GlobalData session, QString vat) {
    try {
        const PosReads reads;
        QCoro::Task<std::optional<QList<PosEntitySearchResult>>> searching =
            reads.entitiesByVat(session, vat);
        const std::optional<QList<PosEntitySearchResult>> entities = co_await searching;
        if (!entities) {
            co_return QString();
        }
        for (const PosEntitySearchResult& entity : *entities) {
            // The server's hits are compared again, so that a near match is not taken for the
            // customer. vat must be normalized already; the first equal entry wins.
            if (normalizeVat(entity.vatNumber) == vat) {
                co_return entity.code;
            }
        }
    } catch (const std::exception&) {
    }
    co_return QString();
}

QCoro::Task<PosEmailSuggestionResult> PosEmailSuggestionService::resolve(GlobalData session,
                                                                         PosInvoice invoice) {
    PosEmailSuggestionResult result;
    result.vat = normalizeVat(invoice.customer.vatNumber);
    EmailCandidateCollector collector;
    // The user's address goes first, and PosEmailAddressDialog fills its field with the first
    // candidate.
    collector.add(session.utilizador(), kUserSource);

    const PosReads reads;
    auto entityZero = addressesFrom(reads.entityEmails(session, QStringLiteral("0")));
    collector.addAll(co_await entityZero, kEntityZeroSource);

    // Without a real number the search ends with the user and record "0"; looking up 999999990
    // would mix unrelated customers.
    if (_hasRealVat(result.vat)) {
        auto finding = _findEntityByVat(session, result.vat);
        const QString code = (co_await finding).trimmed();
        // Record "0" is the generic one already asked above, so finding it counts as finding no
        // customer.
        result.entityFound = !code.isEmpty() && code != u"0";
        if (result.entityFound) {
            auto record = addressesFrom(reads.entityEmails(session, code));
            collector.addAll(co_await record, kCustomerRecordSource);
        } else {
            // These two sources are used only when no customer record was found. A record that
            // offers no address does not lead here.
            auto documents = addressesFrom(reads.documentEmails(session, result.vat));
            collector.addAll(co_await documents, kDocumentsSource);
            collector.addAll(
                m_preferences->getStringList(rememberedKey(result.vat)).value_or(QStringList()),
                kRememberedSource);
        }
    }
    result.candidates = collector.candidates();
    co_return result;
}

QCoro::Task<void> PosEmailSuggestionService::rememberManualEmail(QString address,
                                                                 PosEmailSuggestionResult result) {
    const QString email = address.trimmed();
    // Mirrors resolve, which reads the remembered list only for a real number without a customer
    // record; anything stored in other cases would not be offered.
    if (result.entityFound || !_hasRealVat(result.vat) || !isValidEmailAddress(email)) {
        co_return;
    }
    const QString key = rememberedKey(result.vat);
    // The new address leads and an older spelling of it is dropped: with a, b, c stored, sending
    // to C leaves C, a, b.
    QStringList remembered{email};
    for (const QString& old : m_preferences->getStringList(key).value_or(QStringList())) {
        if (old.compare(email, Qt::CaseInsensitive) != 0) {
            remembered.append(old);
        }
    }
    // Cuts from the end, so a ninth address pushes out the one that was used longest ago.
    m_preferences->setStringList(key, remembered.mid(0, kRememberedPerVat));
}
