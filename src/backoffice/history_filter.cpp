#include "backoffice/history_filter.h"

#include "foundation/off_thread.h"

#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <initializer_list>

namespace {

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Writes the text, lower-cased already but for its ASCII capitals, normalised
// as normalizeSearch does after what is written already, from out on, and
// gives where the writing ended; blank says whether a blank is due before the
// next character, and start is where the normalised text begins.
QChar* writeNormalized(QChar* out, const QChar* start, bool& blank, QStringView text) {
    for (const QChar c : text) {
        char16_t unit = c.unicode();
        if (unit == u'/' || unit == u'-' || c.isSpace()) {
            blank = out != start;
            continue;
        }
        if (blank) {
            *out++ = u' ';
            blank = false;
        }
        if (unit >= u'A' && unit <= u'Z') {
            unit += u'a' - u'A';
        }
        *out++ = unit == u',' ? QChar(u'.') : QChar(unit);
    }
    return out;
}

// The normalised parts joined by blanks, written in one go. A part that is
// ASCII, as most of a reply is, is lower-cased as it is written; another is
// lower-cased first, which may make it longer.
QString normalized(std::initializer_list<QStringView> parts) {
    QVarLengthArray<QString, 10> lowered;
    QVarLengthArray<QStringView, 10> views;
    qsizetype room = qsizetype(parts.size());
    for (const QStringView part : parts) {
        if (isAscii(part)) {
            views.append(part);
        } else {
            lowered.append(part.toString().toLower());
            views.append(lowered.back());
        }
        room += views.back().size();
    }
    QString text(room, Qt::Uninitialized);
    QChar* const start = text.data();
    QChar* end = start;
    bool blank = false;
    for (const QStringView part : views) {
        end = writeNormalized(end, start, blank, part);
        // The parts are joined by blanks.
        blank = end != start;
    }
    text.truncate(end - start);
    return text;
}

QString searchableText(const PosHistoryDocument& d) {
    const QString shownNumber = d.displayNumber();
    return normalized({d.ticket, d.documentType, d.series, d.number, shownNumber, d.date, d.total,
                       d.customerName, d.customerVat, d.table});
}

}  // namespace

HistoryFilter::HistoryFilter(QList<PosHistoryDocument> documents)
    : m_documents(std::move(documents)) {
    m_texts.reserve(m_documents.size());
    for (const PosHistoryDocument& d : m_documents) {
        m_texts.append(searchableText(d));
    }
}

QCoro::Task<HistoryFilter> HistoryFilter::of(QList<PosHistoryDocument> documents) {
    if (documents.size() < kInPlaceDocuments) {
        co_return HistoryFilter(std::move(documents));
    }
    QCoro::Task<HistoryFilter> making =
        OffThread::run([documents = std::move(documents)]() mutable {
            return HistoryFilter(std::move(documents));
        });
    co_return co_await std::move(making);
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
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        if (m_texts[i].contains(needle)) {
            found.append(i);
        }
    }
    return found;
}

QString HistoryFilter::normalizeSearch(const QString& text) {
    return normalized({text});
}
