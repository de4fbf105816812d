// Second document languages: their codes through the real language
// catalogue, and the labels, titles and totals they give.
#include "documents/pos_invoice_labels.h"

#include <QTest>

// Checks the second-language catalogue and the labels built from it, without a window or a server.
// The first tests pin the order of the 20 languages, because emailLanguageCodes uses a language's
// id as an index into its lists of expected values. The later ones go up layer by layer: the raw
// lookup of one key, the joining of a Portuguese and a foreign text, then the title and the ticket
// total made from such pairs. Tests with a _data partner run once per row, and the rows carry
// languages, which is why the type is declared to the meta-type system.
Q_DECLARE_METATYPE(PosDocumentLanguage)

class TstPosInvoiceLabels : public QObject {
    Q_OBJECT

  private slots:
    // The id of a language must equal its position in values(). A language inserted in the middle
    // moves the ones after it, and breaks callers that use the id as an index.
    void languagesInOrder() {
        const QList<PosDocumentLanguage>& all = PosDocumentLanguage::values();
        QCOMPARE(all.size(), 20);
        QCOMPARE(all.first(), PosDocumentLanguage::none);
        QCOMPARE(all.last(), PosDocumentLanguage::deAt);
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(int(all.at(i).id()), int(i));
        }
        QCOMPARE(all.at(4).name(), QStringLiteral("glEs"));
        QCOMPARE(all.at(4).portugueseLabel(), QStringLiteral("Galego (Espanha)"));
        // American English has no code of its own here: it is looked up as GB, the same code that
        // emailLanguageCodes expects for it.
        QCOMPARE(PosDocumentLanguage(PosDocumentLanguage::enUs).lookupCode(),
                 std::optional<QString>("GB"));
        // A default-constructed language is none. It has no locale, lookup code or key, as empty
        // optionals rather than empty strings, yet it still has a name to show.
        const PosDocumentLanguage none;
        QVERIFY(!none.locale() && !none.lookupCode() && !none.localeKey());
        QCOMPARE(none.portugueseLabel(), QStringLiteral("Nenhuma"));
    }

    void emailLanguageCodes() {
        // Through the catalogue: Dutch and Irish have no server language of their own.
        const QStringList expected = {"",   "PT", "BR", "ES", "ES", "ES", "ES", "FR", "IT", "DE",
                                      "GB", "GB", "IT", "DE", "FR", "GB", "FR", "GB", "GB", "DE"};
        // Both lists are read by id, so entry i of each belongs to the same language: id 4 is
        // glEs, with key gl_ES and mail code ES. A new language needs an entry at its own place in
        // both.
        const QStringList keys = {"",      "pt_PT", "pt_BR", "es_ES", "gl_ES", "ca_ES", "eu_ES",
                                  "fr_FR", "it_IT", "de_DE", "en_GB", "en_US", "it_CH", "de_CH",
                                  "fr_CH", "nl_NL", "fr_BE", "nl_BE", "ga_IE", "de_AT"};
        for (const PosDocumentLanguage& language : PosDocumentLanguage::values()) {
            const int i = int(language.id());
            // The language none gives an empty optional; value_or turns it into an empty string,
            // which equals the "" at index 0.
            QCOMPARE(language.emailLanguageCode().value_or(QString()), expected.at(i));
            QCOMPARE(language.localeKey().value_or(QString()), keys.at(i));
        }
    }

    // The argument is the code to fall back on. It is used, trimmed, only when the language has no
    // code of its own: none with " PT " gives PT, while deAt ignores it and gives DE.
    void resolveEmailLanguageCode() {
        QCOMPARE(PosDocumentLanguage().resolveEmailLanguageCode(QStringLiteral(" PT ")),
                 QStringLiteral("PT"));
        QCOMPARE(PosDocumentLanguage(PosDocumentLanguage::deAt)
                     .resolveEmailLanguageCode(QStringLiteral(" PT ")),
                 QStringLiteral("DE"));
    }

    void lookupFallbacks_data() {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("key");
        // The column is optional so that a row can expect no label at all, which is a different
        // result from an empty label.
        QTest::addColumn<std::optional<QString>>("text");

        QTest::newRow("en_US reads en_GB") << PosDocumentLanguage(PosDocumentLanguage::enUs)
                                           << "invoiceQty" << std::optional<QString>("Qty.");
        QTest::newRow("de_AT reads de_DE") << PosDocumentLanguage(PosDocumentLanguage::deAt)
                                           << "invoiceVat" << std::optional<QString>("MwSt.");
        QTest::newRow("de_CH reads de_DE")
            << PosDocumentLanguage(PosDocumentLanguage::deCh) << "invoiceTotalEur"
            << std::optional<QString>("GESAMT EUR");
        QTest::newRow("nl_BE reads nl_NL") << PosDocumentLanguage(PosDocumentLanguage::nlBe)
                                           << "invoiceLaw" << std::optional<QString>("Wet");
        QTest::newRow("fr_CH reads fr_FR")
            << PosDocumentLanguage(PosDocumentLanguage::frCh) << "invoiceTaxSummary"
            << std::optional<QString>("RÉSUMÉ TVA");
        QTest::newRow("pt_BR has the pt_PT map")
            << PosDocumentLanguage(PosDocumentLanguage::ptBr) << "invoicePrice"
            << std::optional<QString>("Preço");
        // The last three rows expect nothing: no language, a key that does not exist, and a key in
        // the wrong case. The lookup neither falls back to Portuguese nor ignores case; the
        // Portuguese text is supplied later, when labels are joined.
        QTest::newRow("none has nothing")
            << PosDocumentLanguage() << "invoiceDate" << std::optional<QString>();
        QTest::newRow("a key outside the table") << PosDocumentLanguage(PosDocumentLanguage::esEs)
                                                 << "invoiceDiscount" << std::optional<QString>();
        QTest::newRow("keys are exact") << PosDocumentLanguage(PosDocumentLanguage::esEs)
                                        << "invoicedate" << std::optional<QString>();
    }
    void lookupFallbacks() {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(PosInvoiceLabels(language).invoice(key), text);
    }

    // The foreign text is trimmed and put after the Portuguese one with " / ". It is dropped when
    // blank, absent or equal without regard to case, so "Estado" with "estado" stays "Estado".
    void dual() {
        QCOMPARE(PosInvoiceLabels::dual(QStringLiteral("Data"), QStringLiteral(" Fecha ")),
                 QStringLiteral("Data / Fecha"));
        QCOMPARE(PosInvoiceLabels::dual(QStringLiteral("Estado"), QStringLiteral("estado")),
                 QStringLiteral("Estado"));
        QCOMPARE(PosInvoiceLabels::dual(QStringLiteral("Data"), QStringLiteral("  ")),
                 QStringLiteral("Data"));
        QCOMPARE(PosInvoiceLabels::dual(QStringLiteral("Data"), std::nullopt),
                 QStringLiteral("Data"));

        const PosInvoiceLabels spanish(PosDocumentLanguage::esEs);
        QCOMPARE(spanish.date(), QStringLiteral("Data / Fecha"));
        QCOMPARE(spanish.vat(), QStringLiteral("IVA"));
        // The separator also occurs inside each text. The two halves are joined whole, not word by
        // word.
        QCOMPARE(spanish.itemsSection(),
                 QStringLiteral("ARTIGOS / SERVIÇOS / ARTÍCULOS / SERVICIOS"));
        QCOMPARE(spanish.total(), QStringLiteral("TOTAL EUR"));
        QCOMPARE(PosInvoiceLabels(PosDocumentLanguage::gaIe).quantity(),
                 QStringLiteral("Qtd. / Cain."));
        QCOMPARE(PosInvoiceLabels(PosDocumentLanguage::deDe).law(), QStringLiteral("Lei / Gesetz"));

        // Portuguese, and no language, collapse every label to the Portuguese text.
        for (const PosDocumentLanguage language :
             {PosDocumentLanguage(), PosDocumentLanguage(PosDocumentLanguage::ptPt),
              PosDocumentLanguage(PosDocumentLanguage::ptBr)}) {
            const PosInvoiceLabels labels(language);
            // The extra parentheses keep the commas of the braced lists from being read as
            // separate macro arguments.
            QCOMPARE((QStringList{labels.date(), labels.price(), labels.taxable(),
                                  labels.paidAmount(), labels.total()}),
                     (QStringList{"Data", "Preço", "Incidência", "Valor pago", "TOTAL EUR"}));
        }
    }

    void documentTitle_data() {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("title");

        const QList<std::pair<PosDocumentLanguage::Id, QString>> titles = {
            {PosDocumentLanguage::none, ""},
            {PosDocumentLanguage::ptPt, "Fatura Simplificada"},
            {PosDocumentLanguage::ptBr, "Fatura Simplificada"},
            {PosDocumentLanguage::esEs, "Venta"},
            {PosDocumentLanguage::glEs, "Factura simplificada"},
            {PosDocumentLanguage::caEs, "Factura simplificada"},
            {PosDocumentLanguage::euEs, "Faktura sinplifikatua"},
            {PosDocumentLanguage::enUs, "Simplified Invoice - Coupon"},
            {PosDocumentLanguage::gaIe, "Simplified Invoice - Coupon"},
            {PosDocumentLanguage::frCh, "Coupon"},
            {PosDocumentLanguage::deAt, "Coupon"},
            {PosDocumentLanguage::nlBe, "Coupon"},
            {PosDocumentLanguage::itCh, "Fattura d'acconto Semplificata"},
        };
        // The enumerator name becomes the row name, so a failure tells which language broke, for
        // instance glEs.
        for (const auto& [language, title] : titles) {
            QTest::newRow(qPrintable(PosDocumentLanguage(language).name()))
                << PosDocumentLanguage(language) << title;
        }
    }
    // The title of a simplified invoice is recognised after trimming and without regard to case,
    // and then replaced by the language's own. Another title, such as "FACTURA RECIBO", comes back
    // unchanged in each language of the table.
    void documentTitle() {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, title);
        const PosInvoiceLabels labels(language);
        QCOMPARE(labels.documentTitle(QStringLiteral(" fatura simplificada ")), title);
        QCOMPARE(labels.documentTitle(QStringLiteral("FACTURA RECIBO")),
                 QStringLiteral("FACTURA RECIBO"));
        // Portuguese counts as having a second title too, even though its text is the same
        // document name; only none has no second title.
        QCOMPARE(labels.hasSecondDocumentTitle(), language != PosDocumentLanguage::none);
    }

    // The ticket total leaves out the currency: deCh reads "GESAMT EUR" in the lookup test, but
    // gives "TOTAL / GESAMT" here. English has the same word as Portuguese and collapses to one.
    void thermalTotal_data() {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("total");
        QTest::newRow("none") << PosDocumentLanguage() << "TOTAL";
        QTest::newRow("English") << PosDocumentLanguage(PosDocumentLanguage::enGb) << "TOTAL";
        QTest::newRow("German") << PosDocumentLanguage(PosDocumentLanguage::deCh)
                                << "TOTAL / GESAMT";
        QTest::newRow("Irish") << PosDocumentLanguage(PosDocumentLanguage::gaIe)
                               << "TOTAL / IOMLÁN";
        // "TOTAL TTC" is not equal to "TOTAL", so the two are not collapsed and the suffix stays.
        QTest::newRow("French keeps TTC")
            << PosDocumentLanguage(PosDocumentLanguage::frBe) << "TOTAL / TOTAL TTC";
    }
    void thermalTotal() {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, total);
        QCOMPARE(PosInvoiceLabels(language).thermalTotal(), total);
    }
};

QTEST_GUILESS_MAIN(TstPosInvoiceLabels)
#include "tst_pos_invoice_labels.moc"
