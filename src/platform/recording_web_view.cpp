/*
 * Loading a document only appends it, so repeated loads stay listed in order and nothing is
 * rendered.
 */
#include "platform/recording_web_view.h"

#include <utility>

RecordingWebView::RecordingWebView(WebViewRules rules, QWidget* parent)
    : WebView(parent), m_rules(std::move(rules)) {
    setObjectName(QStringLiteral("recordingWebView"));
}

void RecordingWebView::loadData(const QByteArray& data, const QString& mimeType,
                                const QString& encoding) {
    m_documents.append({data, mimeType, encoding});
}

WebView* RecordingWebView::Factory::create(WebViewRules rules, QWidget* parent) {
    ++created;
    // Qt deletes the view with its parent; without one the caller must.
    return new RecordingWebView(std::move(rules), parent);
}
