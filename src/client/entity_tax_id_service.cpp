/*
 * Takes a VAT number through the local tests first and the network last. check ends early for a
 * blank, locally invalid, non-member or final-consumer number; otherwise it awaits the request
 * already running for the same key or starts one through askVies. The check that starts a request
 * also finishes its PendingCheck, which resumes the others suspended on it. The coroutines hold
 * State by shared pointer, so a check can outlast the service, and dispose ends running requests
 * by dropping the network client.
 */
#include "client/entity_tax_id_service.h"

#include "client/entity_tax_id_rules.h"
#include "client/vies_check_vat.h"
#include "foundation/signal_within.h"
#include "settings/build_settings.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <array>
#include <coroutine>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::array<std::u16string_view, 29> kViesMembers = {
    u"AT", u"BE", u"BG", u"HR", u"CY", u"CZ", u"DK", u"EE", u"FI", u"FR",
    u"DE", u"GR", u"EL", u"HU", u"IE", u"IT", u"LV", u"LT", u"LU", u"MT",
    u"NL", u"PL", u"PT", u"RO", u"SK", u"SI", u"ES", u"SE", u"XI"};

bool isViesMember(const QString& code) {
    for (const std::u16string_view member : kViesMembers) {
        if (QStringView(member) == code) {
            return true;
        }
    }
    return false;
}

// The same two numbers pass portugueseValid. The lists must agree: one missing here would be sent
// to VIES, and one missing there would be invalid before this test is reached.
bool isFinalConsumer(const QString& number) {
    return number == u"999999990" || number == u"999999999";
}

// An empty number fails, so an input of only a prefix, such as "PT" for Portugal, is invalid
// rather than blank.
bool isBareNumber(const QString& number) {
    for (const QChar c : number) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) {
            return false;
        }
    }
    return !number.isEmpty();
}

EntityTaxIdResult withStatus(EntityTaxIdStatus status) {
    return {status, {}, {}};
}

// The result of one VIES request, awaited by every check of its number.
class PendingCheck {
  public:
    // Shares ownership of the check, so the result is still there for a waiter after the entry has
    // left inFlight.
    class Awaiter {
      public:
        explicit Awaiter(std::shared_ptr<PendingCheck> check) : m_check(std::move(check)) {}
        bool await_ready() const noexcept { return m_check->m_result.has_value(); }
        void await_suspend(std::coroutine_handle<> awaiting) {
            m_check->m_waiting.push_back(awaiting);
        }
        EntityTaxIdResult await_resume() const { return *m_check->m_result; }

      private:
        std::shared_ptr<PendingCheck> m_check;
    };

    // The result is set before anyone resumes, because await_resume reads it. The waiting list is
    // swapped out first, so nothing that a resumed coroutine does can change the list being
    // walked.
    void finish(const EntityTaxIdResult& result) {
        m_result = result;
        for (const std::coroutine_handle<> awaiting : std::exchange(m_waiting, {})) {
            awaiting.resume();
        }
    }

  private:
    std::optional<EntityTaxIdResult> m_result;
    std::vector<std::coroutine_handle<>> m_waiting;
};

// Deletion waits for the event loop, since the coroutine may be resumed from within the reply's
// own finished signal.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

struct EntityTaxIdService::State {
    QUrl endpoint;
    std::chrono::milliseconds timeout;
    // Null once disposed. Its replies are its children and go with it.
    QNetworkAccessManager* network = nullptr;
    // Keyed by country code, ":" and number; an entry lives while its request runs.
    QHash<QString, std::shared_ptr<PendingCheck>> inFlight;
};

EntityTaxIdService::EntityTaxIdService()
    : EntityTaxIdService(QUrl(BuildSettings::instance().euVatServiceEndpoint)) {}

EntityTaxIdService::EntityTaxIdService(QUrl endpoint, std::chrono::milliseconds timeout)
    : m_state(std::make_shared<State>()) {
    m_state->endpoint = std::move(endpoint);
    m_state->timeout = timeout;
    m_state->network = new QNetworkAccessManager;
}

EntityTaxIdService::~EntityTaxIdService() {
    dispose();
}

// Can be called again: the pointer is exchanged for null, so the destructor does nothing more
// after an explicit call.
void EntityTaxIdService::dispose() {
    // Later, not now: the checks it ends resume from the event loop, not
    // from inside whoever disposes of the service.
    if (QNetworkAccessManager* network = std::exchange(m_state->network, nullptr)) {
        network->deleteLater();
    }
}

// The coroutine gets its own copy of the state pointer and does not touch this object afterwards.
QCoro::Task<EntityTaxIdResult> EntityTaxIdService::validate(QString country, QString vatNumber) {
    return check(m_state, std::move(country), std::move(vatNumber));
}

QString EntityTaxIdService::countryCode(const QString& country) {
    const QString code = country.trimmed().toUpper();
    return code == u"GR" ? QStringLiteral("EL") : code;
}

QString EntityTaxIdService::normalize(const QString& country, const QString& vatNumber) {
    QString number;
    for (const QChar c : vatNumber.trimmed().toUpper()) {
        if (!c.isSpace() && c != u'.' && c != u'-' && c != u'/') {
            number += c;
        }
    }
    const QString code = countryCode(country);
    // Separators are already gone here, so "PT 123.456.789" for PT becomes "123456789". An empty
    // country code matches too but removes nothing.
    if (number.startsWith(code)) {
        number.remove(0, code.size());
    }
    // The code for Greece is EL by now, yet the number may have been written with GR.
    if (code == u"EL" && number.startsWith(u"GR")) {
        number.remove(0, 2);
    }
    return number;
}

std::optional<bool> EntityTaxIdService::locallyValid(const QString& country,
                                                     const QString& vatNumber) {
    if (vatNumber.trimmed().isEmpty()) {
        return true;
    }
    const QString number = normalize(country, vatNumber);
    if (!isBareNumber(number)) {
        return false;
    }
    return EntityTaxIdRules::check(countryCode(country), number);
}

QCoro::Task<EntityTaxIdResult> EntityTaxIdService::check(std::shared_ptr<State> state,
                                                         QString country, QString vatNumber) {
    const QString code = countryCode(country);
    QString number = normalize(country, vatNumber);
    if (vatNumber.trimmed().isEmpty()) {
        co_return withStatus(EntityTaxIdStatus::empty);
    }
    // Compares with false on purpose: an empty optional, for a country without a rule, is not
    // equal to false and goes on.
    if (locallyValid(country, vatNumber) == false) {
        co_return withStatus(EntityTaxIdStatus::invalid);
    }
    if (!isViesMember(code)) {
        co_return withStatus(EntityTaxIdStatus::unchecked);
    }
    if (code == u"PT" && isFinalConsumer(number)) {
        co_return withStatus(EntityTaxIdStatus::checked);
    }
    // The local rule takes Austrian numbers with or without the U. Adding it before the key is
    // built lets both spellings share one request.
    if (code == u"AT" && !number.startsWith(u'U')) {
        number.prepend(u'U');
    }

    const QString key = code + u':' + number;
    // A key that is not in the hash gives a null pointer, so the branch is skipped.
    if (const std::shared_ptr<PendingCheck> running = state->inFlight.value(key)) {
        co_return co_await PendingCheck::Awaiter(running);
    }
    const auto pending = std::make_shared<PendingCheck>();
    // Registered before the first suspension, so a check that starts while the request runs finds
    // it.
    state->inFlight.insert(key, pending);
    // Stays as the result if askVies throws, so the waiters are still resumed and the entry still
    // removed.
    EntityTaxIdResult result = withStatus(EntityTaxIdStatus::unavailable);
    try {
        result = co_await askVies(state, code, number);
    } catch (...) {
        // Whatever went wrong, the number could not be checked.
    }
    // Removed before the waiters resume, so a new check of this number started by one of them
    // sends a new request.
    state->inFlight.remove(key);
    pending->finish(result);
    co_return result;
}

QCoro::Task<EntityTaxIdResult> EntityTaxIdService::askVies(std::shared_ptr<State> state,
                                                           QString code, QString number) {
    // The client is null once the service is disposed of; an endpoint that is not HTTPS is not
    // contacted.
    if (!state->network || state->endpoint.scheme() != u"https") {
        co_return withStatus(EntityTaxIdStatus::unavailable);
    }
    QNetworkRequest request(state->endpoint);
    request.setRawHeader("Content-Type", "text/xml; charset=utf-8");
    request.setRawHeader("Accept", "text/xml");
    request.setRawHeader("SOAPAction", "\"\"");
    // One POST to the endpoint: a redirect is an answer like any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = state->network->post(request, ViesCheckVat::request(code, number));
    // Becomes null if the reply is destroyed during the wait, as happens when dispose deletes its
    // parent client.
    const QPointer<QNetworkReply> alive(reply);

    // Ended with the reply when its HTTP client is closed.
    SignalWithin settled(reply, &QNetworkReply::finished, state->timeout, reply->isFinished());
    const bool finished = co_await settled;
    // Must come before the reply is used or owned below, as the raw pointer dangles once the reply
    // is gone.
    if (!alive) {
        co_return withStatus(EntityTaxIdStatus::unavailable);
    }
    const std::unique_ptr<QNetworkReply, DeleteLater> done(reply);
    // The timeout passed first, so the transfer is stopped.
    if (!finished) {
        reply->abort();
        co_return withStatus(EntityTaxIdStatus::unavailable);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Redirects are not followed, so a 302 ends here as unavailable.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        co_return withStatus(EntityTaxIdStatus::unavailable);
    }
    co_return ViesCheckVat::readResponse(reply->readAll(), code, number);
}
