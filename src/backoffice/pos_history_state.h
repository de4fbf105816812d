#pragma once

#include "backoffice/history_filter.h"
#include "client/pos_history_document.h"
#include "client/pos_invoice.h"
#include "client/pos_reads.h"
#include "client/soap_transport.h"
#include "settings/global_data.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The document history: the company's last documents, filtered as the user
// types, and the reopening of one as a second copy.
class PosHistoryState : public ScreenState {
    Q_OBJECT

  public:
    explicit PosHistoryState(
        GlobalData session,
        std::shared_ptr<const SoapTransport> transport = SoapTransport::standard(),
        QObject* parent = nullptr);

    const GlobalData& session() const { return m_session; }
    bool loading() const { return m_load.loading; }
    const std::optional<QString>& errorText() const { return m_load.errorText; }
    const QList<PosHistoryDocument>& documents() const { return m_filter.documents(); }
    const QString& searchText() const { return m_searchText; }
    // The positions in documents() of those that pass the filter.
    const QList<qsizetype>& filtered() const { return m_filtered; }
    // From the request of the ticket until the preview opens or the failure shows.
    bool reopening() const { return m_reopening; }

    // Reads the list again; a list read empties the search.
    QCoro::Task<> loadHistory();
    void setSearchText(const QString& text);
    // Reads the document's ticket, fiscal data and VAT summary and hands the
    // built second copy out through previewRequested.
    QCoro::Task<> openDocument(PosHistoryDocument document);

  signals:
    void previewRequested(const PosInvoice& invoice);

  private:
    GlobalData m_session;
    std::shared_ptr<const SoapTransport> m_transport;
    PosReads m_reads;
    ContentLoad m_load;
    bool m_reopening = false;
    HistoryFilter m_filter;
    QString m_searchText;
    QList<qsizetype> m_filtered;
};
