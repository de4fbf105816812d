#pragma once

#include "client/pos_history_document.h"

#include <QList>
#include <QString>

#include <optional>

// The history's free-text filter. Each document's searchable text (ticket,
// type, series, number, shown number, date, total, customer name and VAT
// number, table) is normalised once, the first time a search needs it: a long
// list shows without waiting for them, and every keystroke after the first
// costs one substring test per document.
class HistoryFilter {
  public:
    HistoryFilter() = default;
    explicit HistoryFilter(QList<PosHistoryDocument> documents);

    const QList<PosHistoryDocument>& documents() const { return m_documents; }
    const QList<QString>& normalizedTexts() const;
    // The positions of the documents that contain the normalised search, in
    // the server's order; every document for a search that normalises to "".
    QList<qsizetype> matching(const QString& search) const;

    // Lower-cased; "/" and "-" read as blanks, "," as "."; runs of whitespace
    // made one blank; trimmed.
    static QString normalizeSearch(const QString& text);

  private:
    QList<PosHistoryDocument> m_documents;
    mutable std::optional<QList<QString>> m_texts;
};
