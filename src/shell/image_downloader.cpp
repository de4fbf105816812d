/*
 * Downloads a picture as a coroutine: a readyRead handler gathers the body while the coroutine
 * waits, and the answer is judged once the reply has finished. The deadline and the size cap both
 * end the exchange by aborting the reply, and each sets a flag that tells its abort from a network
 * failure.
 */
#include "shell/image_downloader.h"

#include "foundation/clock.h"
#include "foundation/pos_exception.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

const QString kInvalidResponse = QStringLiteral("Resposta de imagem inválida");

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

QCoro::Task<QByteArray> ImageDownloader::fetch(QUrl address) {
    std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network.get(QNetworkRequest(address)));
    QNetworkReply* const raw = reply.get();
    auto late = std::make_shared<bool>(false);
    // Goes with the reply, so a finished download leaves no timer behind.
    Clock::instance().callAfter(kDeadline, raw, [raw, late] {
        if (raw->isRunning()) {
            *late = true;
            raw->abort();
        }
    });

    QByteArray body;
    bool tooLarge = false;
    const auto draining = QObject::connect(raw, &QNetworkReply::readyRead, raw, [&, raw] {
        const QByteArray chunk = raw->readAll();
        // Chunks that arrive before the queued abort runs are read and dropped, so nothing piles
        // up.
        if (tooLarge) {
            return;
        }
        body += chunk;
        if (body.size() > kMaxBodyBytes) {
            tooLarge = true;
            body.clear();
            // Not from inside the reply's own signal: the abort finishes the reply.
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
    co_await raw;
    QObject::disconnect(draining);

    // Both flags are looked at before the reply's error, because an abort sets an error too and
    // would pass for a network failure.
    if (*late) {
        throw PlainException(QStringLiteral("Tempo esgotado ao obter a imagem"));
    }
    if (tooLarge) {
        throw StateError(kInvalidResponse);
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 404 also sets the reply's error, so the status goes first to give StateError; without a
    // status, as when no connection was made, the error check decides.
    if (status.isValid() && status.toInt() != 200) {
        throw StateError(kInvalidResponse);
    }
    if (raw->error() != QNetworkReply::NoError) {
        throw PlainException(
            QStringLiteral("Falha de rede ao obter a imagem: %1").arg(raw->errorString()));
    }
    body += raw->readAll();
    const bool isImage = raw->rawHeader("content-type").toLower().startsWith("image/");
    if (!isImage || body.isEmpty() || body.size() > kMaxBodyBytes) {
        throw StateError(kInvalidResponse);
    }
    co_return body;
}
