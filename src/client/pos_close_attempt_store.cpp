#include "client/pos_close_attempt_store.h"

#include "client/pos_close_unanswered_exception.h"
#include "client/pos_close_uncertain_exception.h"
#include "foundation/ordered_json.h"
#include "foundation/pos_exception.h"
#include "platform/keychain_secure_store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <utility>

namespace {

// What the secure store keeps of one attempt.
struct StoredAttempt {
    QString fingerprint;
    QString comId;
    // The accepted reply, once there is one.
    std::optional<QString> response;
};

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Keys of the sends under way in this process; never stored.
QSet<QString>& running() {
    static QSet<QString> keys;
    return keys;
}

// Holds a key among the running sends for as long as the send lasts,
// however it ends.
class RunningSend {
  public:
    explicit RunningSend(QString key) : m_key(std::move(key)) { running().insert(m_key); }
    ~RunningSend() { running().remove(m_key); }
    RunningSend(const RunningSend&) = delete;
    RunningSend& operator=(const RunningSend&) = delete;

  private:
    QString m_key;
};

QString encodeRecord(const StoredAttempt& attempt) {
    OrderedJsonObject json;
    json.insert(QStringLiteral("fingerprint"), attempt.fingerprint)
        .insert(QStringLiteral("comId"), attempt.comId);
    if (attempt.response) {
        json.insert(QStringLiteral("response"), *attempt.response);
    }
    return QString::fromUtf8(json.toJson());
}

// A record that is no JSON object cannot be read at all; a missing or
// mistyped member leaves that member empty, so the record matches nothing.
StoredAttempt decodeRecord(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw FormatException(QStringLiteral("O registo do fecho pendente não é legível."));
    }
    const QJsonObject json = document.object();
    StoredAttempt attempt{json.value(u"fingerprint").toString(), json.value(u"comId").toString(),
                          std::nullopt};
    if (const QJsonValue response = json.value(u"response"); response.isString()) {
        attempt.response = response.toString();
    }
    return attempt;
}

// The session's server as the record key names it: its endpoint override as
// it stands, else the active server entry, else the server path of the session.
QCoro::Task<QString> serverBase(ConfigService configService, GlobalData session) {
    if (session.apiOverride()) {
        co_return *session.apiOverride();
    }
    QCoro::Task<std::optional<AppConfig>> loading = configService.load();
    const std::optional<AppConfig> config = co_await loading;
    co_return config ? config->activeApi().apiUrl() : session.caminho();
}

QCoro::Task<QString> recordKey(ConfigService configService, GlobalData session, QString ticket) {
    QCoro::Task<QString> locating = serverBase(std::move(configService), session);
    const QString base = co_await locating;
    co_return PosCloseAttemptStore::kKeyPrefix +
        sha256Hex(base + u'|' + session.empresa() + u'|' + ticket);
}

QCoro::Task<QString> sendAttempt(std::shared_ptr<SecureStore> secrets, ConfigService configService,
                                 PosCloseAttemptStore::Attempt attempt) {
    QCoro::Task<QString> keying =
        recordKey(std::move(configService), attempt.session, attempt.ticket);
    const QString key = co_await keying;
    // Checked and taken with no wait in between: a second tap cannot slip past.
    if (running().contains(key)) {
        throw PosCloseUncertainException();
    }
    const RunningSend under(key);

    const QString fingerprint =
        sha256Hex(attempt.buildEnvelope(QString()) + u'|' + attempt.attemptText);
    QCoro::Task<std::optional<QString>> reading = secrets->read(key);
    const std::optional<QString> stored = co_await reading;

    StoredAttempt current;
    if (stored) {
        current = decodeRecord(*stored);
        if (current.fingerprint != fingerprint || current.comId.isEmpty()) {
            throw PosCloseUncertainException();
        }
    } else {
        current = {fingerprint, attempt.newComId(attempt.session), std::nullopt};
        // Written before the request leaves: a reply lost after the server
        // acted leaves the record that allows only this request again.
        QCoro::Task<> writing = secrets->write(key, encodeRecord(current));
        co_await writing;
    }

    const QString envelope = attempt.buildEnvelope(current.comId);
    if (current.response) {
        co_return *current.response;
    }
    QCoro::Task<std::optional<QString>> posting = attempt.transport(envelope);
    const std::optional<QString> reply = co_await posting;
    if (!reply || reply->trimmed().isEmpty()) {
        throw PosCloseUnansweredException();
    }
    if (attempt.accepts(*reply, current.comId)) {
        current.response = *reply;
        QCoro::Task<> writing = secrets->write(key, encodeRecord(current));
        co_await writing;
    }
    co_return *reply;
}

QCoro::Task<> removeRecord(std::shared_ptr<SecureStore> secrets, ConfigService configService,
                           GlobalData session, QString ticket) {
    QCoro::Task<QString> keying =
        recordKey(std::move(configService), std::move(session), std::move(ticket));
    const QString key = co_await keying;
    QCoro::Task<> removing = secrets->remove(key);
    co_await removing;
}

}  // namespace

const QString PosCloseAttemptStore::kKeyPrefix = QStringLiteral("pos.close.pending.");

PosCloseAttemptStore::PosCloseAttemptStore()
    : PosCloseAttemptStore(
          std::make_shared<KeychainSecureStore>(QCoreApplication::applicationName()),
          ConfigService()) {}

PosCloseAttemptStore::PosCloseAttemptStore(std::shared_ptr<SecureStore> secrets,
                                           ConfigService configService)
    : m_secrets(std::move(secrets)), m_configService(std::move(configService)) {}

// The work runs on copies: the store may be a temporary of the call site.
QCoro::Task<QString> PosCloseAttemptStore::send(Attempt attempt) const {
    return sendAttempt(m_secrets, m_configService, std::move(attempt));
}

QCoro::Task<> PosCloseAttemptStore::confirm(GlobalData session, QString ticket) const {
    return removeRecord(m_secrets, m_configService, std::move(session), std::move(ticket));
}
