/*
 * Restricts where a web page may navigate. loadData() remembers the document's bytes, and each
 * navigation request is then judged by accepts(): the main frame against those bytes, other frames
 * by the rules. Requests for new windows go to the rules as well, and none is given a page here.
 */
#include "platform/guarded_web_page.h"

#include <QWebEngineCertificateError>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>

#include <utility>

namespace {

// The payload of a data: address, decoded; nothing when it is none.
std::optional<QByteArray> dataPayload(const QUrl& url) {
    if (url.scheme() != u"data") {
        return std::nullopt;
    }
    const QByteArray encoded = url.toEncoded(QUrl::RemoveScheme);
    // Only the first comma separates header from body; later ones belong to the content.
    // "text/html;base64,PGI+" splits into "text/html;base64" and "PGI+", which decodes to "<b>".
    const qsizetype comma = encoded.indexOf(',');
    if (comma < 0) {
        return std::nullopt;
    }
    const QByteArray header = encoded.left(comma);
    // Percent signs are decoded before base64, because characters such as "+" and "=" may
    // themselves be percent-encoded in an address.
    const QByteArray body = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    if (header.endsWith(";base64")) {
        return QByteArray::fromBase64(body);
    }
    return body;
}

}  // namespace

GuardedWebPage::GuardedWebPage(WebViewRules rules, QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), m_rules(std::move(rules)) {
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // A frame of the full height still overflows its document by the line's
    // descent; the page shows one thing and has nothing to scroll to.
    settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    connect(this, &QWebEnginePage::certificateError, this,
            [](const QWebEngineCertificateError& error) {
                // The signal hands over a const reference and rejectCertificate() is not const,
                // hence the copy; copies refer to the same error, so the refusal holds for the
                // original.
                QWebEngineCertificateError refused = error;
                refused.rejectCertificate();
            });
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { openWindow(request.requestedUrl()); });
}

void GuardedWebPage::loadData(const QByteArray& data, const QString& mimeType,
                              const QString& encoding) {
    // Must be stored before setContent(), which loads the content as a data: address; accepts()
    // compares that navigation with m_document and would refuse it against the previous document.
    m_document = data;
    setContent(data, mimeType + QStringLiteral(";charset=") + encoding);
}

bool GuardedWebPage::accepts(const QUrl& url, bool isMainFrame) const {
    if (!isMainFrame) {
        return m_rules.allowsFrame(url);
    }
    const std::optional<QByteArray> payload = dataPayload(url);
    // An empty QByteArray equals a null one, so without the isNull() test an empty data: address
    // would be accepted before any document was loaded.
    return payload && !m_document.isNull() && *payload == m_document;
}

void GuardedWebPage::openWindow(const QUrl& url) const {
    m_rules.openWindow(url);
}

bool GuardedWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    return accepts(url, isMainFrame);
}
