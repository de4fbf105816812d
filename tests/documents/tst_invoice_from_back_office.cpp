// A sale closed at the test back office over HTTPS becomes the document
// model as the sales terminal builds it: from the issued document's fiscal
// data, lines and VAT summary, read with the client's own readers.
#include "client/pos_fiscal_parser.h"
#include "client/pos_iva_parser.h"
#include "client/pos_service.h"
#include "client/pos_soap_rows.h"
#include "documents/pos_invoice_builder.h"
#include "documents/pos_invoice_portugal_text_formatter.h"
#include "support/back_office_actions.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"

#include <QTest>

namespace {

// A reply that never came turns into an empty string here, so a failed call shows up as a failed
// comparison further on rather than as a read of an empty optional.
QString replyOf(QCoro::Task<std::optional<QString>> action) {
    return POS_AWAIT(std::move(action)).value_or(QString());
}

// Puts each line on table 2, the table the finished invoice is expected to name; only the article
// and the quantity vary between calls.
PosLineChange sell(const QString& reference, int quantity) {
    return {.command = QStringLiteral("I"),
            .table = QStringLiteral("2"),
            .quantity = quantity,
            .reference = reference,
            .version = QStringLiteral("1.0")};
}

// The ticket lines of a full document reply, as the sales terminal reads them.
QList<LinhaPos> ticketLines(const QString& reply) {
    // The same reply also feeds PosFiscalParser in the test, so lines and fiscal data are two
    // readings of one text.
    QList<LinhaPos> lines;
    for (const PosFieldMap& row : readPosSoapRows(reply)) {
        // A field the row lacks is read as empty text, so it cannot stop the reading of the line.
        // The lambda holds the row by reference and is used only within its own turn of the loop.
        const auto text = [&row](QStringView name) { return row.value(name).value_or(QString()); };
        // Rows of the reply that carry no Referencia field are not ticket lines; taking them in
        // would add items that the expected list of two articles does not have.
        if (!row.contains(u"Referencia")) {
            continue;
        }
        // The designated names must follow the order in which LinhaPos declares its members.
        // percentagemImposto is filled from Taxa_Imposto, the one member here whose name differs
        // from its field.
        lines.append({.numeroLinha = text(u"Numero_Linha"),
                      .numeroLinhaDocumento = text(u"Numero_Linha_Documento"),
                      .referencia = text(u"Referencia"),
                      .descricao = text(u"Descricao"),
                      .quantidade = text(u"Quantidade"),
                      .valor = text(u"Valor"),
                      .valorLinhaTotal = text(u"Valor_Linha_Total"),
                      .percentagemImposto = text(u"Taxa_Imposto"),
                      .flavours = text(u"Flavours"),
                      .lei = text(u"Lei")});
    }
    return lines;
}

}  // namespace

// Runs one sale from order to printed ticket. The client's service calls put two articles on a
// table, pay and close the ticket; the issued document and its VAT summary are then read back,
// given to PosInvoiceBuilder, and the result is compared field by field before its text layout is
// checked. The steps depend on one another: the ticket number comes from the inserted lines, and
// the fiscal data is read after the ticket is closed.
class TstInvoiceFromBackOffice : public QObject {
    Q_OBJECT

  public:
    // The test authority is trusted in the constructor, which runs before init() and so before the
    // first HTTPS connection.
    TstInvoiceFromBackOffice() { trustTestCa(); }

  private:
    // Replaced for each test function, so tickets of one test do not reach another.
    std::unique_ptr<TestBackOfficeServer> m_server;

    // Reads the endpoint at the moment of the call, so it needs the server that init() has
    // started; without it m_server is null.
    GlobalData session() const {
        GlobalData::Fields fields;
        fields.sessao = QStringLiteral("KEY-1");
        fields.empresa = QStringLiteral("01");
        fields.utilizador = QStringLiteral("ana");
        fields.codigoLingua = QStringLiteral("PT");
        fields.apiOverride = m_server->endpoint().toString();
        return GlobalData(fields);
    }

  private slots:
    // Qt Test runs this before each test function and skips the function when a check in here
    // fails, so the test body can count on a running server with the sample shop in it.
    void init() {
        m_server = std::make_unique<TestBackOfficeServer>();
        QVERIFY(m_server->start());
        BackOfficeActions::openSampleShop(*m_server);
        m_server->world().uniqueIds = true;
    }
    void cleanup() { m_server.reset(); }

    // The amounts to follow: 2 coffees at 0.80 and 1 toast at 3.50 make 5.10 with VAT included. At
    // 23 % the net part is 5.10 / 1.23 = 4.146, rounded to 4.15, which leaves 0.95 of tax.
    void closedSaleBecomesTheDocument() {
        const GlobalData s = session();
        replyOf(PosService::insertPOS(s, sell(QStringLiteral("CAFE"), 2)));
        replyOf(PosService::insertPOS(s, sell(QStringLiteral("TOSTA"), 1)));
        // The insert replies are thrown away, so the number is taken from the server's own state.
        // value(0) gives an empty ticket when none was made, and the next check then stops the
        // test.
        const QString ticket = m_server->world().tickets.value(0).number;
        QVERIFY(!ticket.isEmpty());
        // This one payment part is registered on the ticket, handed to the builder and expected
        // back in invoice.payment, so the three places cannot drift apart.
        const PosInvoicePaymentPart cash{QStringLiteral("NU"), QStringLiteral("Numerário"),
                                         QStringLiteral("5.10")};
        replyOf(PosService::addTalaoPaymentPOS(s, cash, ticket));
        // Closing comes after the payment and is the step whose reply is checked, because the
        // document read below depends on it. Looking for >OK< matches an element whose whole text
        // is OK.
        QVERIFY(replyOf(PosService::closePOS(s, {.ticket = ticket,
                                                 .docType = QStringLiteral("FS"),
                                                 .series = QStringLiteral("A"),
                                                 .paymentType = QStringLiteral("NU"),
                                                 .amount = QStringLiteral("5.10"),
                                                 .vatNumber = QStringLiteral("501234567"),
                                                 .name = QStringLiteral("Silva & Filhos, Lda")}))
                    .contains(u">OK<"));

        // Asked for once and parsed twice, for the fiscal data here and for the lines in the
        // builder call.
        const QString document = replyOf(PosService::getTalaoCompleto(s, ticket, "2.0"));
        const PosFiscalData fiscal = PosFiscalParser::parse(document);
        const QList<PosIvaSummary> vat =
            PosIvaParser::parse(replyOf(PosService::getIvaResumo(s, ticket)));
        // The amounts passed in are written with a decimal point and agree with the sale: 4.15
        // net, 0.95 tax, 5.10 total. The builder has to turn them into the comma form checked
        // below.
        const PosInvoice invoice = PosInvoiceBuilder::fromPedido(
            QStringLiteral("501234567"), s, QStringLiteral("0"), QStringLiteral("FS"), fiscal,
            QStringLiteral("0.95"), vat, ticketLines(document), QStringLiteral("2"),
            QStringLiteral("5.10"), QStringLiteral("NU"), QStringLiteral("4.15"), ticket,
            QStringLiteral("0"), QStringLiteral("5.10"), {.paymentParts = {cash}});

        QCOMPARE(invoice.company.name, QStringLiteral("Loja de Teste"));
        QCOMPARE(invoice.company.vatNumber, QStringLiteral("509999999"));
        QCOMPARE(invoice.company.address, QStringLiteral("Rua do Comércio, 1, 1100-001 Lisboa"));
        // The header shows the street and the postal code on lines of their own, while
        // company.address joins them with a comma.
        QCOMPARE(invoice.company.displayHeaderLines(),
                 (QList<QString>{"Loja de Teste", "Rua do Comércio, 1", "1100-001 Lisboa",
                                 "NIF: 509999999"}));
        // The ampersand has to be escaped on its way out as XML and restored on its way back, with
        // no &amp; left in the name.
        QCOMPARE(invoice.customer,
                 (PosInvoiceCustomer{QStringLiteral("Silva & Filhos, Lda"), "501234567"}));
        // Prices are per unit and include VAT, so the line total is plainly quantity times price:
        // 2 x 0,80 = 1,60.
        QCOMPARE(invoice.items, (QList<PosInvoiceItem>{
                                    {"CAFE", "Café", "2", "0,80", "23", "1,60", "", ""},
                                    {"TOSTA", "Tosta mista", "1", "3,50", "23", "3,50", "", ""}}));
        QCOMPARE(invoice.taxSummary, (QList<PosInvoiceTaxSummary>{{"23,00", "", "4,15", "0,95"}}));
        // Both subtotals are without VAT and equal, since there is no discount or service fee:
        // 4,15 + 0,95 = 5,10.
        QCOMPARE((QStringList{invoice.grossSubtotal, invoice.netSubtotal, invoice.discounts,
                              invoice.serviceFee, invoice.taxes, invoice.total}),
                 (QStringList{"4,15", "4,15", "0,00", "0,00", "0,95", "5,10"}));
        QCOMPARE(invoice.title, QStringLiteral("FATURA SIMPLIFICADA"));
        QCOMPARE(invoice.documentType, QStringLiteral("FS"));
        QCOMPARE(invoice.number, std::optional<QString>("1"));
        QCOMPARE(invoice.uniqueId, QStringLiteral("FS A/1"));
        QCOMPARE(invoice.internalId, std::optional(ticket));
        QCOMPARE(invoice.table, std::optional<QString>("2"));
        QCOMPARE(invoice.atcud, std::optional<QString>("JJFSTA-1"));
        // value_or makes a missing QR text fail this check, and the dereference on the following
        // check relies on this one having passed.
        QVERIFY(invoice.qrText.value_or(QString()).startsWith(
            u"A:509999999*B:501234567*C:PT*D:FS*E:N*"));
        QVERIFY(invoice.qrText->contains(u"*G:FS A/1*H:JJFSTA-1*"));
        QCOMPARE(invoice.payment,
                 std::optional(PosInvoicePayment{"Numerário", "5,10", "Totalmente pago", {cash}}));
        // The time of issue is read back from the server instead of being fixed in the test, so
        // the result does not depend on when the test runs.
        const QString issued = m_server->world().tickets.value(0).date;
        QCOMPARE(invoice.date.toString(u"yyyy-MM-dd HH:mm:ss"), issued);
        QCOMPARE(invoice.atSubmissionText, QStringLiteral("Enviado para a AT às %1.").arg(issued));
        QCOMPARE(invoice.certificationText,
                 QStringLiteral("Processado por programa certificado n.º 0000/AT"));
        QCOMPARE(invoice.footer, QStringLiteral("Obrigado pela sua visita"));

        // The fiscal ticket of that document prints: nothing is missing.
        PosInvoicePortugalTextFormatter::validateFiscalPrint(invoice);
        const QStringList text = PosInvoicePortugalTextFormatter::format(invoice, {});
        const QString day = invoice.date.toString(u"dd/MM/yyyy");
        // contains() on a string list matches whole lines, so leading blanks and column gaps are
        // checked too. The lines are 32 characters wide: the name has 13, and (32 - 13) / 2 gives
        // 9 blanks before it. The address has 35 characters and breaks after 1100-001, leaving 28
        // with 2 blanks in front and Lisboa centred on the next line.
        for (const QString& line :
             {QStringLiteral("         Loja de Teste"), QStringLiteral("Documento: FS A/1"),
              QStringLiteral("Data: ") + day, QStringLiteral("SILVA & FILHOS, LDA"),
              QStringLiteral("TOSTA - Tosta mista"),
              QStringLiteral("Qtd. 2                Preco 0,80"),
              QStringLiteral("4,15           23,00        0,95"),
              QStringLiteral("Numerário                   5,10"),
              QStringLiteral("TOTAL                   5,10 EUR"),
              QStringLiteral("        ATCUD: JJFSTA-1"), QStringLiteral("__POS_INVOICE_QR_CODE__"),
              QStringLiteral("      ") + issued, QStringLiteral("  Rua do Comércio, 1, 1100-001"),
              QStringLiteral("             Lisboa")}) {
            // On failure the wanted line is shown above the whole ticket, so a shifted column can
            // be told from a missing line.
            QVERIFY2(text.contains(line),
                     qPrintable(line + QStringLiteral("\n\n") + text.join(u'\n')));
        }
    }
};

QTEST_GUILESS_MAIN(TstInvoiceFromBackOffice)
#include "tst_invoice_from_back_office.moc"
