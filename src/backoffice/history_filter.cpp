#include "backoffice/history_filter.h"

#include <QStringList>

HistoryFilter::HistoryFilter(QList<PosHistoryDocument> documents)
    : m_documents(std::move(documents)) {}

const QList<QString>& HistoryFilter::normalizedTexts() const {
    if (!m_texts) {
        QList<QString> texts;
        texts.reserve(m_documents.size());
        for (const PosHistoryDocument& d : m_documents) {
            texts.append(normalizeSearch(QStringList{d.ticket, d.documentType, d.series, d.number,
                                                     d.displayNumber(), d.date, d.total,
                                                     d.customerName, d.customerVat, d.table}
                                             .join(u' ')));
        }
        m_texts = std::move(texts);
    }
    return *m_texts;
}

QList<qsizetype> HistoryFilter::matching(const QString& search) const {
    const QString needle = normalizeSearch(search);
    QList<qsizetype> found;
    if (needle.isEmpty()) {
        found.reserve(m_documents.size());
        for (qsizetype i = 0; i < m_documents.size(); ++i) {
            found.append(i);
        }
        return found;
    }
    const QList<QString>& texts = normalizedTexts();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].contains(needle)) {
            found.append(i);
        }
    }
    return found;
}

QString HistoryFilter::normalizeSearch(const QString& text) {
    const QString lower = text.toLower();
    QString result;
    result.reserve(lower.size());
    bool blank = false;
    for (QChar c : lower) {
        if (c == u'/' || c == u'-' || c.isSpace()) {
            blank = !result.isEmpty();
            continue;
        }
        if (blank) {
            result.append(u' ');
            blank = false;
        }
        result.append(c == u',' ? QChar(u'.') : c);
    }
    return result;
}
