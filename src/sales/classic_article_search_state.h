#pragma once

#include "client/pos_reads.h"
#include "client/produto_pos.h"
#include "settings/global_data.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

// The article search: what the field holds, the articles the newest search
// found, and its message. Searches may overlap; only the newest one's answer
// is shown, and only it ends the searching state.
class ClassicArticleSearchState : public ScreenState {
    Q_OBJECT

  public:
    static constexpr int kMaximumResults = 100;
    // Reads one barcode with the camera: its text, or nothing when cancelled.
    using BarcodeReader = std::function<QCoro::Task<std::optional<QString>>()>;

    ClassicArticleSearchState(
        GlobalData session, QString entity, BarcodeReader readBarcode,
        std::shared_ptr<const SoapTransport> transport = SoapTransport::standard(),
        QObject* parent = nullptr);

    const QString& query() const { return m_query; }
    void setQuery(const QString& text) { m_query = text; }
    const QList<ProdutoPos>& results() const { return m_results; }
    bool searching() const { return m_searching; }
    const std::optional<QString>& message() const { return m_message; }

    // Searches the server for the field's text.
    QCoro::Task<> runSearch();
    // Reads a barcode and searches for it.
    QCoro::Task<> scan();

    // How a result row shows the article.
    static QString shownDescription(const ProdutoPos& article);
    static QString shownPrice(const ProdutoPos& article);

  private:
    GlobalData m_session;
    QString m_entity;
    BarcodeReader m_readBarcode;
    PosReads m_reads;
    QString m_query;
    QList<ProdutoPos> m_results;
    bool m_searching = false;
    std::optional<QString> m_message;
    int m_request = 0;
};
