#pragma once

#include "platform/web_view.h"
#include "platform/web_view_factory.h"
#include "platform/web_view_rules.h"

#include <QList>

// A web view without an engine: it keeps the documents it was asked to show
// and the rules it was made with, for tests of the screens that use one.
class RecordingWebView final : public WebView {
    Q_OBJECT

  public:
    struct Document {
        QByteArray data;
        QString mimeType;
        QString encoding;
    };

    explicit RecordingWebView(WebViewRules rules, QWidget* parent = nullptr);

    void loadData(const QByteArray& data, const QString& mimeType,
                  const QString& encoding) override;

    const WebViewRules& rules() const { return m_rules; }
    const QList<Document>& documents() const { return m_documents; }

    // Makes recording views and counts them.
    class Factory final : public WebViewFactory {
      public:
        WebView* create(WebViewRules rules, QWidget* parent) override;
        int created = 0;
    };

  private:
    WebViewRules m_rules;
    QList<Document> m_documents;
};
