#pragma once

#include "client/pos_history_document.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The history's free-text filter. Each document's searchable text (ticket,
// type, series, number, shown number, date, total, customer name and VAT
// number, table) is normalised once, as the documents come, so that no
// keystroke waits for them: each costs one substring test per document.
class HistoryFilter {
  public:
    HistoryFilter() = default;
    explicit HistoryFilter(QList<PosHistoryDocument> documents);

    // The filter of the documents read, their texts made on the worker thread
    // for a list long enough to hold the screen while they are made.
    static QCoro::Task<HistoryFilter> of(QList<PosHistoryDocument> documents);

    const QList<PosHistoryDocument>& documents() const { return m_documents; }
    const QList<QString>& normalizedTexts() const { return m_texts; }
    // The positions of the documents that contain the normalised search, in
    // the server's order; every document for a search that normalises to "".
    QList<qsizetype> matching(const QString& search) const;

    // Lower-cased; "/" and "-" read as blanks, "," as "."; runs of whitespace
    // made one blank; trimmed.
    static QString normalizeSearch(const QString& text);

  private:
    // Below this many documents their texts are made in place.
    static constexpr qsizetype kInPlaceDocuments = 1000;

    QList<PosHistoryDocument> m_documents;
    QList<QString> m_texts;
};
