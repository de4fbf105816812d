// The history's free-text filter over documents as servers write them:
// letters of any case and script, blanks and line breaks, dates and amounts
// typed another way, and a list long enough to have its texts made on the
// worker thread.
#include "backoffice/history_filter.h"
#include "support/task_outcome.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

PosHistoryDocument document(const QString& customer, const QString& date = u"2024-05-01"_s,
                            const QString& total = u"12,50"_s) {
    return {.ticket = u"77"_s,
            .documentType = u"FT"_s,
            .series = u"A"_s,
            .number = u"12"_s,
            .date = date,
            .total = total,
            .customerName = customer,
            .customerVat = u"501234567"_s,
            .table = u"4"_s};
}

}  // namespace

class TstHistoryFilter : public QObject {
    Q_OBJECT

  private slots:
    void findsWhatIsTyped_data() {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("found");
        QTest::newRow("capitals with accents")
            << u"ÁGUA DAS PEDRAS, LDA"_s << u"água das"_s << true;
        QTest::newRow("typed in capitals") << u"João Gonçalves"_s << u"JOÃO GONÇ"_s << true;
        QTest::newRow("another script") << u"Ünal Çelik İnşaat"_s << u"ünal çelik i̇nş"_s << true;
        QTest::newRow("tabs and line breaks")
            << u"Silva\t &\nFilhos"_s << u"silva & filhos"_s << true;
        QTest::newRow("blanks around the search") << u"Ana Rita"_s << u"  ana   rita "_s << true;
        QTest::newRow("day and month") << u"Ana"_s << u"05/01"_s << true;
        QTest::newRow("an amount with a point") << u"Ana"_s << u"12.50"_s << true;
        QTest::newRow("texts are apart") << u"Ana"_s << u"77ft"_s << false;
        QTest::newRow("another customer") << u"Ana"_s << u"joana"_s << false;
    }
    void findsWhatIsTyped() {
        QFETCH(QString, customer);
        QFETCH(QString, search);
        QFETCH(bool, found);
        const HistoryFilter filter(
            {document(u"Rui"_s, u"2023-11-30"_s, u"3,00"_s), document(customer)});
        const QList<qsizetype> expected = found ? QList<qsizetype>{1} : QList<qsizetype>{};
        QCOMPARE(filter.matching(search), expected);
    }

    // A list long enough has its texts made apart from the interface thread;
    // it finds what a short one finds, in the server's order.
    void aLongListFindsAsAShortOne() {
        QList<PosHistoryDocument> documents;
        for (int i = 0; i < 3000; ++i) {
            documents.append(document(i % 1000 == 7 ? u"Quinta do Côa"_s : u"Cliente %1"_s.arg(i)));
        }
        const HistoryFilter filter = POS_AWAIT(HistoryFilter::of(documents));
        QCOMPARE(filter.documents().size(), 3000);
        QCOMPARE(filter.matching(u"QUINTA DO CÔA"_s), (QList<qsizetype>{7, 1007, 2007}));
        QCOMPARE(filter.matching(u" "_s).size(), 3000);
    }
};

QTEST_GUILESS_MAIN(TstHistoryFilter)
#include "tst_history_filter.moc"
