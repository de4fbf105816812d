// The text rules every layout of a document shares.
#include "documents/pos_document_rules.h"

#include <QTest>

// Calls the static rules with short texts and checks what counts as empty, as a company code, as a
// table number and as a kind of document. Values are trimmed before they are judged, so blanks at
// the edges do not change an answer. The document rules at the end reuse one invoice, and each
// check depends on the fields set or cleared just before it.
class TstPosDocumentRules : public QObject {
    Q_OBJECT

  private slots:
    void cleanValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        QTest::newRow("edges of commas and semicolons") << " ;, Sem gelo ;"
                                                        << "Sem gelo";
        QTest::newRow("inner punctuation kept") << "a; b, c."
                                                << "a; b, c.";
        // Once no letters or digits remain, dashes and stops go too, though a stop after real text
        // is kept.
        QTest::newRow("only dashes and stops") << " - ;. "
                                               << "";
        QTest::newRow("lone em dash") << QStringLiteral("\u2014") << "";
        QTest::newRow("en dash and a stop") << QStringLiteral("\u2013.") << "";
        QTest::newRow("a stop after text stays") << "Obs."
                                                 << "Obs.";
    }
    void cleanValue() {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(PosDocumentRules::cleanValue(text), clean);
        // Ties the two functions together on each row: a text has a value exactly when cleaning
        // leaves something of it.
        QCOMPARE(PosDocumentRules::hasValue(text), !clean.isEmpty());
    }

    void tests() {
        QVERIFY(!PosDocumentRules::hasValue(std::nullopt));
        // Accepted are up to four ASCII letters, digits, underscores or dashes, once trimmed.
        for (const char* code : {"A1", "01", "ab_-", " Z "}) {
            QVERIFY2(PosDocumentRules::looksLikeCompanyCode(QLatin1String(code)), code);
        }
        // Refused for being empty, for a fifth character, for a letter outside ASCII and for a
        // blank in the middle.
        for (const char* name : {"", "ABCDE", "Lé", "A B"}) {
            QVERIFY2(!PosDocumentRules::looksLikeCompanyCode(QString::fromUtf8(name)), name);
        }
        QVERIFY(!PosDocumentRules::shouldShowTableNumber(QStringLiteral(" 0 ")));
        QVERIFY(!PosDocumentRules::shouldShowTableNumber(std::nullopt));
        // Only the text "0" means no table; the comparison is not numeric, so "00" is shown.
        QVERIFY(PosDocumentRules::shouldShowTableNumber(QStringLiteral("00")));
        // The year is not padded to four digits.
        QCOMPARE(PosDocumentRules::formatDate(QDateTime(QDate(987, 3, 5), QTime(23, 59))),
                 QStringLiteral("05/03/987"));
        // Positive means above zero exactly, even where the amount would print as 0,00.
        QVERIFY(PosDocumentRules::isPositive(QStringLiteral("0,001")));
        QVERIFY(!PosDocumentRules::isPositive(QStringLiteral("12 EUR")));

        PosInvoice invoice;
        invoice.documentType = QStringLiteral(" nc ");
        QVERIFY(PosDocumentRules::isCreditNote(invoice));
        // The type is emptied so that the title alone decides, here in lower case and without its
        // accent.
        invoice.documentType.clear();
        invoice.title = QStringLiteral("talao de entrega");
        QVERIFY(PosDocumentRules::isDeliveryNote(invoice));
        QVERIFY(!PosDocumentRules::isTablePreview(invoice));
        // A number made only of blanks and separators is cleaned away, and the label is then empty
        // rather than " ; ".
        invoice.uniqueId = QStringLiteral(" ; ");
        QCOMPARE(PosDocumentRules::documentLabel(invoice), QString());
    }
};

QTEST_GUILESS_MAIN(TstPosDocumentRules)
#include "tst_pos_document_rules.moc"
