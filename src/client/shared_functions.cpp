#include "client/shared_functions.h"

#include "client/pos_error.h"
#include "client/pos_session_expired_exception.h"
#include "client/pos_session_navigation.h"
#include "client/soap_payload.h"
#include "foundation/off_thread.h"
#include "foundation/signal_within.h"
#include "foundation/xml_text.h"
#include "platform/settings_preference_store.h"
#include "settings/api_uri.h"
#include "settings/build_settings.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace {

// One manager per thread, as Qt requires. The main thread's goes as the
// application object starts to go, while its connections can still close
// cleanly; another thread's goes when that thread finishes.
QNetworkAccessManager& networkAccess() {
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread()) {
            qAddPostRoutine([] { delete manager.data(); });
        } else {
            QObject::connect(QThread::currentThread(), &QThread::finished, manager,
                             &QObject::deleteLater);
        }
    }
    return *manager;
}

// The application's preferences, kept open on each thread for the requests
// made there: opening them costs more than a request's own work. Every request
// still loads the configuration from them, and all settings objects of the
// process share one view of the file, so a change saved anywhere in the
// application applies to the next request. Another application name opens
// them afresh.
ConfigService applicationConfiguration() {
    struct Opened {
        QString organization;
        QString application;
        std::shared_ptr<PreferenceStore> store;
    };
    thread_local Opened opened;
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    if (!opened.store || opened.organization != organization || opened.application != application) {
        opened = {organization, application, std::make_shared<SettingsPreferenceStore>()};
    }
    return ConfigService(opened.store);
}

// The body of one POST, readable once. Qt's HTTP client sends a request again
// on its own when the connection drops before an answer, but only when it can
// rewind the body: refusing that keeps every request to one POST, since the
// server may already have carried it out.
class OneShotBody final : public QIODevice {
  public:
    explicit OneShotBody(QByteArray bytes) : m_bytes(std::move(bytes)) {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override {
        return m_bytes.size() - m_position + QIODevice::bytesAvailable();
    }
    qint64 size() const override { return m_bytes.size(); }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min(maxSize, qint64(m_bytes.size()) - m_position);
        std::memcpy(data, m_bytes.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

// Takes a reply's body in as it streams, and aborts the reply as soon as it
// declares or brings more than the limit: no reply is held past the limit,
// whatever its server sends. A child of the reply, so it goes with it.
class CappedBody final : public QObject {
  public:
    CappedBody(QNetworkReply* reply, qint64 limit)
        : QObject(reply), m_reply(reply), m_limit(limit) {
        connect(reply, &QNetworkReply::metaDataChanged, this, &CappedBody::checkHeaders);
        connect(reply, &QNetworkReply::readyRead, this, &CappedBody::takeIn);
    }

    // Aborted for its size, or for want of memory to hold it.
    bool refused() const { return m_refused; }
    QByteArray take() {
        takeIn();
        return std::move(m_body);
    }

  private:
    void checkHeaders() {
        // The network thread stops reading once this much waits unread, so a
        // busy user interface thread does not let it gather a body without end.
        // Set only once the headers are in: a bound set before the network
        // thread has made its side of the reply limits only what it hands over,
        // while that side goes on reading the socket into memory.
        m_reply->setReadBufferSize(m_limit < std::numeric_limits<qint64>::max() ? m_limit + 1 : 0);
        bool known = false;
        const qint64 declared =
            m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && declared > m_limit) {
            refuse();
        } else if (known && declared > m_body.capacity()) {
            // Room for all of it at once: a body grown chunk by chunk is
            // copied over and over as it grows.
            try {
                m_body.reserve(declared);
            } catch (const std::bad_alloc&) {
                refuse();
            }
        }
    }

    void takeIn() {
        if (m_refused) {
            return;
        }
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0) {
            return;
        }
        if (available > m_limit - m_body.size()) {
            refuse();
            return;
        }
        try {
            // Read straight into the body, without a copy of each chunk on the way.
            const qsizetype held = m_body.size();
            m_body.resize(held + available);
            const qint64 read = m_reply->read(m_body.data() + held, available);
            m_body.resize(held + std::max<qint64>(read, 0));
        } catch (const std::bad_alloc&) {
            refuse();
        }
    }

    void refuse() {
        m_refused = true;
        m_body = QByteArray();
        // Not from inside the reply's own signal: the abort finishes the reply.
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    QNetworkReply* m_reply;
    qint64 m_limit;
    QByteArray m_body;
    bool m_refused = false;
};

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// A finished reply's status and body, before decoding.
struct Taken {
    int status = 0;
    QByteArray bytes;
    QByteArray contentType;
};

// A reply's body as its caller wants it: QString, or the same text as UTF-8.
template <typename Body>
struct Received {
    int status = 0;
    Body body;
    // The body states an expired session.
    bool expired = false;
};

// The charset parameter of a Content-Type value, unquoted; empty when none.
QByteArray charsetOf(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset") {
            continue;
        }
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2).trimmed();
        }
        return value;
    }
    return {};
}

// One code unit of `size` bytes at `at`.
char32_t unitAt(const QByteArray& bytes, qsizetype at, qsizetype size, bool bigEndian) {
    char32_t unit = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + (bigEndian ? i : size - 1 - i)]);
        unit = (unit << 8) | byte;
    }
    return unit;
}

// UTF-16 (units of 2 bytes) or UTF-32 (4) read by hand: Qt's decoders let an
// odd length, a lone surrogate or a code point past U+10FFFF through as
// replacement characters without flagging an error. A leading byte-order mark
// is dropped and, for a charset that names no byte order, sets it; without
// one such a charset is read little-endian, as Qt reads it.
std::optional<QString> decodeWide(const QByteArray& bytes, qsizetype unitSize,
                                  std::optional<bool> namedBigEndian) {
    if (bytes.size() % unitSize != 0) {
        return std::nullopt;
    }
    constexpr char32_t kByteOrderMark = 0xFEFF;
    bool bigEndian = namedBigEndian.value_or(false);
    qsizetype at = 0;
    if (!bytes.isEmpty()) {
        if (unitAt(bytes, 0, unitSize, bigEndian) == kByteOrderMark) {
            at = unitSize;
        } else if (!namedBigEndian && unitAt(bytes, 0, unitSize, !bigEndian) == kByteOrderMark) {
            bigEndian = !bigEndian;
            at = unitSize;
        }
    }
    QString text;
    text.reserve((bytes.size() - at) / unitSize * (unitSize == 4 ? 2 : 1));
    for (; at < bytes.size(); at += unitSize) {
        const char32_t code = unitAt(bytes, at, unitSize, bigEndian);
        if (unitSize == 2 && QChar::isHighSurrogate(code)) {
            if (at + 2 >= bytes.size()) {
                return std::nullopt;
            }
            const char32_t low = unitAt(bytes, at + 2, 2, bigEndian);
            if (!QChar::isLowSurrogate(low)) {
                return std::nullopt;
            }
            text.append(QChar(char16_t(code))).append(QChar(char16_t(low)));
            at += 2;
            continue;
        }
        if (code > QChar::LastValidCodePoint || QChar::isSurrogate(code)) {
            return std::nullopt;
        }
        if (QChar::requiresSurrogates(code)) {
            text.append(QChar(QChar::highSurrogate(code))).append(QChar(QChar::lowSurrogate(code)));
        } else {
            text.append(QChar(char16_t(code)));
        }
    }
    return text;
}

// The body in the charset its reply declares, Latin-1 when it declares none
// or one unknown here; nothing when the bytes are not valid in that charset.
std::optional<QString> decodeBody(const QByteArray& bytes, const QByteArray& contentType) {
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        using Encoding = QStringConverter::Encoding;
        switch (QStringConverter::encodingForName(charset.constData()).value_or(Encoding::System)) {
            case Encoding::Utf16:
                return decodeWide(bytes, 2, std::nullopt);
            case Encoding::Utf16LE:
                return decodeWide(bytes, 2, false);
            case Encoding::Utf16BE:
                return decodeWide(bytes, 2, true);
            case Encoding::Utf32:
                return decodeWide(bytes, 4, std::nullopt);
            case Encoding::Utf32LE:
                return decodeWide(bytes, 4, false);
            case Encoding::Utf32BE:
                return decodeWide(bytes, 4, true);
            default:
                break;
        }
        QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (decoder.hasError()) {
                return std::nullopt;
            }
            return text;
        }
    }
    return QString::fromLatin1(bytes);
}

// Errors below the HTTP layer: no connection, TLS, a dropped or garbled reply.
// An HTTP error status maps to other codes and still carries its body.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    return (error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError) ||
           error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

std::optional<Taken> takeReply(QNetworkReply& reply, CappedBody& gathered) {
    QByteArray bytes = gathered.take();
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (gathered.refused() || !status.isValid() || isTransportFailure(reply.error())) {
        return std::nullopt;
    }
    return Taken{status.toInt(), std::move(bytes), reply.rawHeader("Content-Type")};
}

bool declaresUtf8(const QByteArray& contentType) {
    const QByteArray charset = charsetOf(contentType);
    return !charset.isEmpty() &&
           QStringConverter::encodingForName(charset.constData()) == QStringConverter::Utf8;
}

// The body as UTF-8, the same text decodeBody gives: bytes the reply
// declares UTF-8 are checked, not decoded, and lose a leading byte-order mark
// as the decoder drops it.
std::optional<QByteArray> utf8Body(QByteArray bytes, const QByteArray& contentType) {
    if (!declaresUtf8(contentType)) {
        const std::optional<QString> text = decodeBody(bytes, contentType);
        return text ? std::optional<QByteArray>(text->toUtf8()) : std::nullopt;
    }
    if (!QByteArrayView(bytes).isValidUtf8()) {
        return std::nullopt;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    return bytes;
}

// Touches nothing but its argument, so a large body is read on the worker thread.
template <typename Body>
std::optional<Received<Body>> readTaken(const Taken& taken) {
    try {
        std::optional<Body> body;
        bool expired = false;
        if constexpr (std::is_same_v<Body, QByteArray>) {
            body = utf8Body(taken.bytes, taken.contentType);
            expired = body && PosError::responseHasExpiredSessionUtf8(*body);
        } else {
            body = decodeBody(taken.bytes, taken.contentType);
            expired = body && PosError::responseHasExpiredSession(*body);
        }
        if (!body) {
            return std::nullopt;
        }
        return Received<Body>{taken.status, std::move(*body), expired};
    } catch (const std::bad_alloc&) {
        // A reply too big for the memory left is no reply.
        return std::nullopt;
    }
}

// White space only, told without a copy of a body that may be large.
bool isBlank(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

bool isBlank(const QByteArray& utf8) {
    return SoapPayload::trimmedStart(SoapPayload::view(utf8)).empty();
}

// A header value that would end its line would write headers of its own.
bool isSafeHeaderValue(const QByteArray& value) {
    for (const char c : value) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

SharedFunctions::SharedFunctions() = default;

SharedFunctions::SharedFunctions(ConfigService configService)
    : m_configService(std::move(configService)) {}

std::optional<QUrl> SharedFunctions::normalizeApiUri(const QString& text) {
    return ::normalizeApiUri(text);
}

QString SharedFunctions::_compactXml(const QString& envelope) {
    return compactXml(envelope);
}

QCoro::Task<std::optional<QUrl>> SharedFunctions::_configuredApiUri(ConfigService configService) {
    const std::optional<AppConfig> config = co_await configService.load();
    if (!config) {
        co_return std::nullopt;
    }
    const QString address = config->activeApi().apiUrl().trimmed();
    if (address.isEmpty()) {
        co_return std::nullopt;
    }
    co_return normalizeApiUri(address);
}

QCoro::Task<std::optional<QString>> SharedFunctions::soapPost(QString soapAction, QString envelope,
                                                              std::optional<QUrl> endpoint,
                                                              PostOptions options) const {
    return post<QString>(std::move(soapAction), std::move(envelope), std::move(endpoint), options);
}

QCoro::Task<std::optional<QByteArray>> SharedFunctions::soapPostUtf8(QString soapAction,
                                                                     QString envelope,
                                                                     std::optional<QUrl> endpoint,
                                                                     PostOptions options) const {
    return post<QByteArray>(std::move(soapAction), std::move(envelope), std::move(endpoint),
                            options);
}

template <typename Body>
QCoro::Task<std::optional<Body>> SharedFunctions::post(QString soapAction, QString envelope,
                                                       std::optional<QUrl> endpoint,
                                                       PostOptions options) const {
    std::optional<QUrl> target;
    try {
        if (endpoint) {
            // Encoded as given: decoding would turn "%20" into a blank the parser refuses.
            target = normalizeApiUri(endpoint->toString(QUrl::FullyEncoded));
        } else {
            // Taken before the first wait: a call site's temporary instance may be gone after it.
            QCoro::Task<std::optional<QUrl>> configured =
                _configuredApiUri(m_configService ? *m_configService : applicationConfiguration());
            target = co_await configured;
        }
    } catch (...) {
        // An unreadable configuration store leaves the request without a server.
        co_return std::nullopt;
    }
    const QByteArray action = soapAction.toUtf8();
    if (!target || !isSafeHeaderValue(action)) {
        co_return std::nullopt;
    }

    std::optional<Taken> taken;
    try {
        QNetworkRequest request(*target);
        request.setRawHeader("SOAPAction", action);
        request.setRawHeader("Content-Type", "text/xml; charset=utf-8");
        // One POST to the endpoint: a redirect is a reply like any other, and a
        // dropped connection is not followed by a second POST.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* body = new OneShotBody(_compactXml(envelope).toUtf8());
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        QNetworkReply* reply = networkAccess().post(request, body);
        body->setParent(reply);
        auto* gathered = new CappedBody(reply, BuildSettings::instance().maxReplyBytes);

        const QPointer<QNetworkReply> alive(reply);
        // Ended with the reply when its manager goes with the application or its thread.
        SignalWithin settled(reply, &QNetworkReply::finished, options.timeout, reply->isFinished());
        const bool finished = co_await settled;
        if (!alive) {
            // Gone with its manager: nobody is left to answer.
            co_return std::nullopt;
        }
        const std::unique_ptr<QNetworkReply, DeleteLater> done(reply);
        if (!finished) {
            // The caller has its answer: nothing of this request may leave or arrive
            // later, whether it is still queued or already written, and the
            // connection it holds is freed for the next one.
            reply->abort();
            co_return std::nullopt;
        }
        taken = takeReply(*reply, *gathered);
    } catch (const std::bad_alloc&) {
        // A reply too big for the memory left is no reply.
        co_return std::nullopt;
    }
    if (!taken) {
        co_return std::nullopt;
    }
    // A large body is decoded and looked through off the interface thread.
    // UTF-8 handed over as it came is only checked, at a fraction of the
    // cost of decoding: in place, which spares the trip there and back.
    const bool decoded = std::is_same_v<Body, QString> || !declaresUtf8(taken->contentType);
    const qsizetype size = decoded ? taken->bytes.size() : 0;
    // Named: GCC 12 can destroy a temporary of a co_await expression twice.
    QCoro::Task<std::optional<Received<Body>>> reading =
        OffThread::runIfLarge(size, [taken = std::move(*taken)] { return readTaken<Body>(taken); });
    std::optional<Received<Body>> received = co_await std::move(reading);
    if (!received) {
        co_return std::nullopt;
    }

    if (received->expired) {
        bool warned = false;
        try {
            co_await PosSessionNavigation::warnAndReturnToLogin();
            warned = true;
        } catch (...) {
            // A warning that failed leaves the request with no reply, like any other failure.
        }
        if (warned) {
            throw PosSessionExpiredException();
        }
        co_return std::nullopt;
    }

    if (received->status == 200) {
        co_return std::move(received->body);
    }
    if (options.returnBodyOnError && !isBlank(received->body)) {
        co_return std::move(received->body);
    }
    co_return std::nullopt;
}
