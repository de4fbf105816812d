// The envelopes of every server action, as the transport sends them, and the
// inputs that fail before anything is built.
#include "client/pos_service.h"
#include "client/pos_sx_entity_service.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_text.h"
#include "settings/build_settings.h"

#include <QTest>

#include <functional>

using namespace std::chrono_literals;

namespace {

// Both envelope templates below spell this value out as ComId="C1", so a change here has to be
// made in them as well.
const QString kComId = QStringLiteral("C1");

// The defaults are tied to the expected texts: head() and sxHead() spell out 01 and ana, and the
// row helpers spell out KEY-1. The language PT shows up in the mail payload row that passes a
// blank language.
GlobalData session(const QString& key = QStringLiteral("KEY-1"),
                   const QString& empresa = QStringLiteral("01"),
                   const QString& user = QStringLiteral("ana")) {
    GlobalData::Fields fields;
    fields.sessao = key;
    fields.empresa = empresa;
    fields.utilizador = user;
    fields.codigoLingua = QStringLiteral("PT");
    return GlobalData(fields);
}

// A session whose every value needs escaping.
GlobalData hostileSession() {
    // The expected forms are K&amp;1, A&amp;B and &lt;ana&gt;. Rows that use this session have to
    // write out their own Empresa and User, because the head helpers carry the plain ones.
    return session(QStringLiteral("K&1"), QStringLiteral("A&B"), QStringLiteral("<ana>"));
}

// Expects both arguments already escaped, since they are inserted as they are. The line break and
// spaces between the xmlns attributes belong to the expected text, because the comparison runs
// compactXml over the built envelope and not over this one.
QString mobEnvelope(const QString& sessionKey, const QString& xml) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
               "               xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
               "               xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><Mob xmlns=\"urn:pos/\"><Session>%1</Session><job>"
               "<xml ComId=\"C1\">%2</xml></job></Mob></soap:Body></soap:Envelope>")
        .arg(sessionKey, xml);
}

// Differs from the Mob envelope in three places: tabs instead of spaces before the xmlns
// attributes, SX as the operation element, and an empty xmlns on the inner xml element. By the XML
// namespace rules that empty xmlns takes the element and its children out of urn:pos/, whereas
// under Mob they inherit it.
QString sxEnvelope(const QString& sessionKey, const QString& xml) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
               "\txmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
               "\txmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><SX xmlns=\"urn:pos/\"><Session>%1</Session><job>"
               "<xml xmlns=\"\" ComId=\"C1\">%2</xml></job></SX></soap:Body></soap:Envelope>")
        .arg(sessionKey, xml);
}

// Action, Version, Query, Empresa and User of the plain session, then the rest.
QString head(const QString& action, const QString& version, const QString& query) {
    // The arguments must be escaped by the caller. The three values go into one arg() call, which
    // replaces the markers in a single pass, so a query of "%" stays as text and is not taken for
    // a marker. Chained arg() calls would scan values inserted earlier again.
    return QStringLiteral(
               "<Action>%1</Action><Version>%2</Version><Query>%3</Query>"
               "<Empresa>01</Empresa><User>ana</User>")
        .arg(action, version, query);
}

// The order is not that of head(): Empresa comes before Query, Version is fixed at 1.0, Page 0
// closes the head and no User is written. The two helpers therefore can't stand in for each other.
QString sxHead(const QString& action, const QString& query) {
    return QStringLiteral(
               "<Action>%1</Action><Version>1.0</Version><Empresa>01</Empresa>"
               "<Query>%2</Query><Page>0</Page>")
        .arg(action, query);
}

// Mixes values that must be trimmed (" 42 "), trimmed and escaped (" Silva & Filhos "), or just
// escaped (the address and the quoted note). The matching row expects 42, Silva &amp; Filhos, Rua
// &lt;A&gt; and &quot;VIP&quot;.
PosCustomerRecord customer() {
    PosCustomerRecord record;
    record.entity = QStringLiteral(" 42 ");
    record.country = QStringLiteral("PT");
    record.name = QStringLiteral(" Silva & Filhos ");
    record.alias = QStringLiteral("Silva");
    record.activity = QStringLiteral("7");
    record.vatNumber = QStringLiteral("501234567");
    record.address = QStringLiteral("Rua <A>");
    record.number = QStringLiteral("12");
    record.district = QStringLiteral("Lisboa");
    record.state = QStringLiteral("11");
    record.city = QStringLiteral("1106");
    record.zipCode = QStringLiteral("1000-001");
    record.zip = QStringLiteral("Lisboa");
    record.contact = QStringLiteral("Ana");
    record.phone = QStringLiteral("210000000");
    record.mobile = QStringLiteral("910000000");
    record.email = QStringLiteral("a@b.pt");
    record.note = QStringLiteral("\"VIP\"");
    record.stateRegistration = QStringLiteral("SR1");
    record.municipalRegistration = QStringLiteral("MR1");
    record.color = QStringLiteral("2");
    return record;
}

using Build = std::function<PosRequest()>;

}  // namespace

// Makes the std::function a Qt meta type, so that it can be a column type for addColumn and
// QFETCH. The macro specialises a Qt template and so has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Build)

class TstPosActions : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before each data row, but after the _data function has filled the table.
    // A request built while the table is being filled would miss this namespace, which is why the
    // rows hold builders instead of finished requests.
    void init() { BuildSettings::instance().serviceNamespaceUri = QStringLiteral("urn:pos/"); }
    // Replaces the whole shared settings object with a default one, so that the namespace set in
    // init() doesn't carry over into later tests. Qt Test runs it after a failed row too.
    void cleanup() { BuildSettings::instance() = BuildSettings{}; }

    // Each row pairs a builder with the exact envelope, operation name and timeout it must give.
    // The expected XML is written by hand in wire order, so moving, adding or dropping an element
    // in a builder breaks its row.
    void goldenEnvelopes_data() {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QString>("envelope");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("timeoutSeconds");

        // The builders capture this by value. They run after this function has returned, so a
        // reference capture would dangle.
        const GlobalData s = session();
        // The values are streamed in the order of the addColumn calls above, and their types must
        // match those columns. Taking a Build parameter turns the plain lambda into the column's
        // type. The timeout is in seconds, and the closePOS rows override it with 120.
        const auto mob = [](const char* name, Build build, const QString& xml, int timeout = 25) {
            QTest::newRow(name) << build << mobEnvelope(QStringLiteral("KEY-1"), xml)
                                << QStringLiteral("Mob") << timeout;
        };
        // Has no timeout parameter, as the rows of this operation all expect 25 seconds.
        const auto sx = [](const char* name, Build build, const QString& xml) {
            QTest::newRow(name) << build << sxEnvelope(QStringLiteral("KEY-1"), xml)
                                << QStringLiteral("SX") << 25;
        };

        // Sales.
        mob(
            "getMesasAbertas", [s] { return PosService::getMesasAbertasRequest(s, kComId); },
            head("POS.Get", "0.1", "%"));
        mob(
            "dazUzaTables", [s] { return PosService::dazUzaTablesRequest(s, kComId); },
            head("POS.Tables", "1.0", "%"));
        // The table text is trimmed and reduced to its number, so " 07 " is sent as 7. It goes
        // into a Table element while Query stays empty.
        mob(
            "getMesaLinhas leading zero",
            [s] { return PosService::getMesaLinhasRequest(s, kComId, QStringLiteral(" 07 ")); },
            head("POS.Lines", "1.0", "") + "<Table>7</Table>");
        // Here the table travels in Query behind a minus sign: "07" with false gives -7 and
        // Version 0.1.
        mob(
            "getMesaTalao table",
            [s] { return PosService::getMesaTalaoRequest(s, kComId, QStringLiteral("07"), false); },
            head("POS.Get", "0.1", "-7"));
        // With true the query keeps the same form and Version changes to 0.3, so the version alone
        // tells the two modes apart. Six zeros shrink to a single 0, not to an empty text.
        mob(
            "getMesaTalao command",
            [s] {
                return PosService::getMesaTalaoRequest(s, kComId, QStringLiteral("000000"), true);
            },
            head("POS.Get", "0.3", "-0"));
        mob(
            "getTalaoCompleto default version",
            [s] { return PosService::getTalaoCompletoRequest(s, kComId, QStringLiteral("123")); },
            head("POS.Get", "1.0", "123"));
        // The ticket is escaped but not trimmed: " 1&2 " keeps both outer spaces in Query.
        // Trimming it as the table numbers are trimmed would break this row.
        mob(
            "getTalaoCompleto fiscal, ticket as given",
            [s] {
                return PosService::getTalaoCompletoRequest(s, kComId, QStringLiteral(" 1&2 "),
                                                           QStringLiteral("2.0"));
            },
            head("POS.Get", "2.0", " 1&amp;2 "));
        mob(
            "dazUzaConfig", [s] { return PosService::dazUzaConfigRequest(s, kComId); },
            head("POS.Config", "1.0", ""));
        mob(
            "getHistoricoUltimos50",
            [s] { return PosService::getHistoricoUltimos50Request(s, kComId); },
            head("POS.Get", "0.2", "%"));
        // The outer spaces of the report name reach the server. The action is spelled Pos.Report,
        // not POS.Report, and the comparison is case-sensitive, so the mixed spelling of the
        // prefix has to be kept from action to action.
        mob(
            "dazUzaReport not trimmed, escaped",
            [s] {
                return PosService::dazUzaReportRequest(s, kComId,
                                                       QStringLiteral(" Vendas<Top>&1 "));
            },
            head("Pos.Report", "1.0", " Vendas&lt;Top&gt;&amp;1 "));
        mob(
            "getIvaResumo", [s] { return PosService::getIvaResumoRequest(s, kComId, "55"); },
            head("Pos.IVA", "1.0", "55"));
        // Covers the apostrophe and the double quote next to the ampersand: PT'5&" becomes
        // PT&apos;5&amp;&quot;. The table "000012" is reduced to 12, as in the other table
        // actions.
        mob(
            "posVat",
            [s] {
                return PosService::posVatRequest(s, kComId, QStringLiteral("000012"),
                                                 QStringLiteral("PT'5&\""));
            },
            head("Pos.Vat", "1.0", "") +
                "<Table>12</Table><VatNumber>PT&apos;5&amp;&quot;</VatNumber>");
        // An entity made of blanks is sent as 0, not as an empty element. The search text is
        // trimmed, and the empty Reference element is still written.
        mob(
            "searchProdutos blank entity",
            [s] {
                return PosService::searchProdutosRequest(s, kComId, QStringLiteral("  "),
                                                         QStringLiteral(" café "));
            },
            head("POS.ReadProduct", "2.0", "café") + "<Entity>0</Entity><Reference></Reference>");
        // Trimming comes before the check for a blank entity and escaping after it: " C&1 " ends
        // up as C&amp;1.
        mob(
            "searchProdutos entity and escaped text",
            [s] {
                return PosService::searchProdutosRequest(s, kComId, QStringLiteral(" C&1 "),
                                                         QStringLiteral("a<b"));
            },
            head("POS.ReadProduct", "2.0", "a&lt;b") +
                "<Entity>C&amp;1</Entity><Reference></Reference>");
        // The part is filled by position as type, method, amount, while the XML has the amount
        // before the method. The amount keeps its comma and its spaces, unlike the stock and order
        // quantities further down. The ticket is sent twice, in Query and in Talao.
        mob(
            "addTalaoPaymentPOS",
            [s] {
                return PosService::addTalaoPaymentPOSRequest(
                    s, kComId,
                    PosInvoicePaymentPart{QStringLiteral("NU"), QStringLiteral("Numerário & Co"),
                                          QStringLiteral(" 12,50 ")},
                    QStringLiteral("99"));
            },
            head("POS.Payment.Add", "1.0", "99") +
                "<Talao>99</Talao><Payment_Type>NU</Payment_Type><Amount> 12,50 </Amount>"
                "<Method>Numerário &amp; Co</Method>");
        mob(
            "clearTalaoPaymentsPOS",
            [s] { return PosService::clearTalaoPaymentsPOSRequest(s, kComId, "99"); },
            head("POS.Payment.Clear", "1.0", "99") + "<Talao>99</Talao>");
        // Price and discount are left unset and arrive as 0, and an empty position becomes 00.
        // Designated initialisers must follow the declaration order of the struct, which is not
        // the order of the XML elements, so the two lists can't be lined up by eye.
        mob(
            "insertPOS defaults",
            [s] {
                return PosService::insertPOSRequest(s, kComId,
                                                    {.command = QStringLiteral("I"),
                                                     .table = QStringLiteral("07"),
                                                     .position = {},
                                                     .quantity = 3,
                                                     .reference = QStringLiteral("A1"),
                                                     .version = QStringLiteral("1.0")});
            },
            head("POS.Insert", "1.0", "") +
                "<Command>I</Command><Reference>A1</Reference><Quantity>3</Quantity>"
                "<Price>0</Price><Discount>0</Discount><Table>7</Table>"
                "<Position>00</Position>");
        // Six digits are the longest table number accepted; a seven-digit one is refused in
        // unsendableInput. A negative quantity passes as it is. Command, position, reference,
        // price and discount are trimmed and, where needed, escaped.
        mob(
            "insertPOS command mode, values trimmed and escaped",
            [s] {
                return PosService::insertPOSRequest(s, kComId,
                                                    {.command = QStringLiteral(" D "),
                                                     .table = QStringLiteral("123456"),
                                                     .position = QStringLiteral(" 02 "),
                                                     .quantity = -2,
                                                     .reference = QStringLiteral(" A&B "),
                                                     .version = QStringLiteral("2.0"),
                                                     .price = QStringLiteral(" 1.50 "),
                                                     .discount = QStringLiteral(" <5> ")});
            },
            head("POS.Insert", "2.0", "") +
                "<Command>D</Command><Reference>A&amp;B</Reference><Quantity>-2</Quantity>"
                "<Price>1.50</Price><Discount>&lt;5&gt;</Discount><Table>123456</Table>"
                "<Position>02</Position>");
        // The unset name and e-mail still produce empty elements, as does Telefone. The final 120
        // is the longer timeout in seconds, which the three rows that close a ticket share.
        mob(
            "closePOS invoice without name and e-mail",
            [s] {
                return PosService::closePOSRequest(s, kComId,
                                                   {.ticket = QStringLiteral("88"),
                                                    .docType = QStringLiteral("FT"),
                                                    .series = QStringLiteral("A"),
                                                    .paymentType = QStringLiteral("NU"),
                                                    .amount = QStringLiteral("12.50"),
                                                    .vatNumber = QStringLiteral("501234567")});
            },
            head("POS.Close", "1.0", "88") +
                "<Doc_Type>FT</Doc_Type><Serie>A</Serie><Payment_Type>NU</Payment_Type>"
                "<Amount>12.50</Amount><Contribuinte>501234567</Contribuinte><Nome></Nome>"
                "<Telefone></Telefone><Email></Email>",
            120);
        // The type is recognised as NC despite its spaces and lower case, which adds the empty
        // Serial, Number and Raison elements at the end, yet Doc_Type carries " nc " unchanged.
        // The VAT number is escaped but its format isn't checked, and a negative amount goes
        // through.
        mob(
            "closePOS credit note keeps its type as typed",
            [s] {
                return PosService::closePOSRequest(s, kComId,
                                                   {.ticket = QStringLiteral("88"),
                                                    .docType = QStringLiteral(" nc "),
                                                    .series = QStringLiteral("S&1"),
                                                    .paymentType = QStringLiteral("CC"),
                                                    .amount = QStringLiteral("-3.00"),
                                                    .vatNumber = QStringLiteral("PT5<0>"),
                                                    .name = QStringLiteral("Zé & Filhos"),
                                                    .email = QStringLiteral("a<b>@c")});
            },
            head("POS.Close", "1.0", "88") +
                "<Doc_Type> nc </Doc_Type><Serie>S&amp;1</Serie><Payment_Type>CC</Payment_Type>"
                "<Amount>-3.00</Amount><Contribuinte>PT5&lt;0&gt;</Contribuinte>"
                "<Nome>Zé &amp; Filhos</Nome><Telefone></Telefone><Email>a&lt;b&gt;@c</Email>"
                "<Serial></Serial><Number></Number><Raison></Raison>",
            120);
        // FS may be closed without a VAT number and then sends an empty Contribuinte. The types FT
        // and NC are refused in that case, as the rows of unsendableInput show.
        mob(
            "closePOS simplified ticket without VAT number",
            [s] {
                return PosService::closePOSRequest(s, kComId,
                                                   {.ticket = QStringLiteral("88"),
                                                    .docType = QStringLiteral("FS"),
                                                    .series = QStringLiteral("A"),
                                                    .paymentType = QStringLiteral("NU"),
                                                    .amount = QStringLiteral("1"),
                                                    .vatNumber = QString()});
            },
            head("POS.Close", "1.0", "88") +
                "<Doc_Type>FS</Doc_Type><Serie>A</Serie><Payment_Type>NU</Payment_Type>"
                "<Amount>1</Amount><Contribuinte></Contribuinte><Nome></Nome>"
                "<Telefone></Telefone><Email></Email>",
            120);
        // Written without mob() and head(), because those fix the key, company and user of the
        // plain session. Streaming straight into the row also needs the explicit Build, since a
        // bare lambda has a type of its own and would not match the column.
        QTest::newRow("session values escaped in a sales envelope")
            << Build([] { return PosService::getMesasAbertasRequest(hostileSession(), kComId); })
            << mobEnvelope(QStringLiteral("K&amp;1"),
                           QStringLiteral("<Action>POS.Get</Action><Version>0.1</Version>"
                                          "<Query>%</Query><Empresa>A&amp;B</Empresa>"
                                          "<User>&lt;ana&gt;</User>"))
            << QStringLiteral("Mob") << 25;

        // Back office.
        mob(
            "readEntityAddresses",
            [s] { return PosService::readEntityAddressesRequest(s, kComId, " 42 "); },
            head("ReadAddress", "2.0", "") + "<Entity>42</Entity>");
        // The text is trimmed first and escaped afterwards, so " Silva & Co " becomes Silva &amp;
        // Co.
        mob(
            "searchEntities",
            [s] { return PosService::searchEntitiesRequest(s, kComId, " Silva & Co "); },
            head("ReadEntity", "2.0", "Silva &amp; Co"));
        mob(
            "searchSuppliers",
            [s] { return PosService::searchSuppliersRequest(s, kComId, " Forn "); },
            head("ReadSupplier", "2.0", "Forn"));
        // Shares the action ReadEntity with the search above. Version 1.0 instead of 2.0 is what
        // marks the request for a single entity.
        mob(
            "readEntityDetail",
            [s] { return PosService::readEntityDetailRequest(s, kComId, " 42 "); },
            head("ReadEntity", "1.0", "42"));
        // The false leaves the Version element out altogether, so head() can't supply the expected
        // text. The action name is trimmed as well as the query.
        mob(
            "readVendorLookup country without Version",
            [s] {
                return PosService::readVendorLookupRequest(s, kComId, " ReadCountry ", " p ",
                                                           false);
            },
            "<Action>ReadCountry</Action><Query>p</Query><Empresa>01</Empresa><User>ana</User>");
        // Leaving out the last argument means that Version 1.0 is written.
        mob(
            "readVendorLookup state with Version",
            [s] { return PosService::readVendorLookupRequest(s, kComId, "ReadState", "Li"); },
            "<Action>ReadState</Action><Version>1.0</Version><Query>Li</Query>"
            "<Empresa>01</Empresa><User>ana</User>");
        // The state goes between Query and Empresa, not at the end. It is trimmed and escaped, so
        // " 13&1 " becomes 13&amp;1. Without a state the element is missing, as the country row
        // shows.
        mob(
            "readVendorLookup city within a state",
            [s] {
                return PosService::readVendorLookupRequest(s, kComId, "ReadCity", " Porto ", false,
                                                           QStringLiteral(" 13&1 "));
            },
            "<Action>ReadCity</Action><Query>Porto</Query><State>13&amp;1</State>"
            "<Empresa>01</Empresa><User>ana</User>");
        // The id is trimmed and loses its leading zeros, so " 00123 " is sent as 123 in both Query
        // and Document. A blank language falls back to the one in the session, here PT.
        mob(
            "getDocumentEmailPayload leading zeros, session language",
            [s] { return PosService::getDocumentEmailPayloadRequest(s, kComId, " 00123 ", "  "); },
            head("ReadDocumentEmailPayload", "1.0", "123") +
                "<Document>123</Document><Codigo_Lingua>PT</Codigo_Lingua>");
        // The 30 digits are far beyond the range of a 64-bit integer and must still arrive
        // unchanged, so the id can't be checked or normalised by way of such a type. A language
        // that is given is trimmed and wins over that of the session.
        mob(
            "getDocumentEmailPayload given language",
            [s] {
                return PosService::getDocumentEmailPayloadRequest(
                    s, kComId, "123456789012345678901234567890", " en ");
            },
            head("ReadDocumentEmailPayload", "1.0", "123456789012345678901234567890") +
                "<Document>123456789012345678901234567890</Document>"
                "<Codigo_Lingua>en</Codigo_Lingua>");
        // The trimmed number is sent twice, as the query and as VatNumber, and a partial number
        // such as 5012 is accepted.
        mob(
            "searchDocumentEmailsByVat",
            [s] { return PosService::searchDocumentEmailsByVatRequest(s, kComId, " 5012 "); },
            head("POS.Email.Candidates", "1.0", "5012") + "<VatNumber>5012</VatNumber>");
        // The mode travels in Query. A blank entity becomes 0 and a null unit becomes Un.
        // Quantities are trimmed and their decimal comma turned into a point: " 2,25 " gives 2.25
        // and 1,5 gives 1.5.
        mob(
            "saveStock blank entity and unit, decimal commas",
            [s] {
                return PosService::saveStockRequest(s, kComId,
                                                    {.entity = QStringLiteral(" "),
                                                     .grossQuantity = QStringLiteral(" 2,25 "),
                                                     .quantity = QStringLiteral("1,5"),
                                                     .mode = QStringLiteral(" Entrance "),
                                                     .product = QStringLiteral(" P&1 "),
                                                     .unit = QString()});
            },
            head("SaveStock", "2.0", "Entrance") +
                "<Entity>0</Entity><Product>P&amp;1</Product><Qty>1.5</Qty>"
                "<GrossQty>2.25</GrossQty><Type>Un</Type>");
        // The comma is replaced and nothing else is parsed: 1.234,5 becomes 1.234.5, and x is sent
        // as x. A builder that went through a number type would change both results.
        mob(
            "saveStock count",
            [s] {
                return PosService::saveStockRequest(s, kComId,
                                                    {.entity = QStringLiteral("F1"),
                                                     .grossQuantity = QStringLiteral("1.234,5"),
                                                     .quantity = QStringLiteral("x"),
                                                     .mode = QStringLiteral("Stock"),
                                                     .product = QStringLiteral("P"),
                                                     .unit = QStringLiteral(" Kg ")});
            },
            head("SaveStock", "2.0", "Stock") +
                "<Entity>F1</Entity><Product>P</Product><Qty>x</Qty>"
                "<GrossQty>1.234.5</GrossQty><Type>Kg</Type>");
        // Query is the constant Encomenda, since the input has no mode. Price, quantity and
        // discount get the same comma replacement as the stock quantities, and the text form is
        // kept: 3,0 becomes 3.0, not 3. A blank unit again becomes Un.
        mob(
            "saveRequest decimal commas",
            [s] {
                return PosService::saveRequestRequest(s, kComId,
                                                      {.address = QStringLiteral(" 2 "),
                                                       .discount = QStringLiteral("10,5"),
                                                       .entity = QStringLiteral("42"),
                                                       .price = QStringLiteral(" 1,25 "),
                                                       .product = QStringLiteral("P1"),
                                                       .quantity = QStringLiteral("3,0"),
                                                       .unit = QStringLiteral("  ")});
            },
            head("SaveRequest", "2.0", "Encomenda") +
                "<Entity>42</Entity><Address>2</Address><Product>P1</Product><Qty>3.0</Qty>"
                "<Price>1.25</Price><Type>Un</Type><Discount>10.5</Discount>");
        // The address is passed before the entity, but the XML lists the entity first. Both are
        // plain texts, so the compiler would not notice if they were swapped.
        mob(
            "closeRequest",
            [s] { return PosService::closeRequestRequest(s, kComId, " 2 ", " 42 "); },
            head("CloseRequest", "2.0", "Encomenda") + "<Entity>42</Entity><Address>2</Address>");
        // An empty entity code gives 0 in Query and an empty Entity element; the two are not the
        // same value here. Unset fields still produce their elements, and Type is C although the
        // record doesn't set one.
        mob(
            "saveEntity new customer",
            [s] {
                return PosService::saveEntityRequest(s, kComId, {.name = QStringLiteral("Ana")});
            },
            head("SaveEntity", "2.0", "0") +
                "<Entity></Entity><Country></Country><Name>Ana</Name><Alias></Alias>"
                "<Type>C</Type><Activity></Activity><VatNumber></VatNumber><Address></Address>"
                "<Number></Number><Address_></Address_><District></District><State></State>"
                "<City></City><ZipCode></ZipCode><Zip></Zip><Contact></Contact><Phone></Phone>"
                "<Mobile></Mobile><Email></Email><Note></Note><Date></Date>"
                "<StateRegistration></StateRegistration>"
                "<MunicipalRegistration></MunicipalRegistration>"
                "<Inscricao_Estadual></Inscricao_Estadual>"
                "<Inscricao_Municipal></Inscricao_Municipal><Color></Color><Cor></Cor>");
        // Some fields are written twice under two names: SR1 in StateRegistration and
        // Inscricao_Estadual, MR1 in MunicipalRegistration and Inscricao_Municipal, 2 in Color and
        // Cor. Each pair has to change together. Query now holds the trimmed code 42 instead of 0.
        mob(
            "saveEntity existing customer, 27 elements in order",
            [s] { return PosService::saveEntityRequest(s, kComId, customer()); },
            head("SaveEntity", "2.0", "42") +
                "<Entity>42</Entity><Country>PT</Country><Name>Silva &amp; Filhos</Name>"
                "<Alias>Silva</Alias><Type>C</Type><Activity>7</Activity>"
                "<VatNumber>501234567</VatNumber><Address>Rua &lt;A&gt;</Address>"
                "<Number>12</Number><Address_></Address_><District>Lisboa</District>"
                "<State>11</State><City>1106</City><ZipCode>1000-001</ZipCode><Zip>Lisboa</Zip>"
                "<Contact>Ana</Contact><Phone>210000000</Phone><Mobile>910000000</Mobile>"
                "<Email>a@b.pt</Email><Note>&quot;VIP&quot;</Note><Date></Date>"
                "<StateRegistration>SR1</StateRegistration>"
                "<MunicipalRegistration>MR1</MunicipalRegistration>"
                "<Inscricao_Estadual>SR1</Inscricao_Estadual>"
                "<Inscricao_Municipal>MR1</Inscricao_Municipal><Color>2</Color><Cor>2</Cor>");
        // Leaves Version out through the false argument, so this also checks the escaping of
        // company and user in the shorter head.
        QTest::newRow("session values escaped in a back-office lookup")
            << Build([] {
                   return PosService::readVendorLookupRequest(hostileSession(), kComId, "ReadCity",
                                                              "P", false);
               })
            << mobEnvelope(QStringLiteral("K&amp;1"),
                           QStringLiteral("<Action>ReadCity</Action><Query>P</Query>"
                                          "<Empresa>A&amp;B</Empresa><User>&lt;ana&gt;</User>"))
            << QStringLiteral("Mob") << 25;

        // Entity register.
        sx(
            "SX searchEntities",
            [s] { return PosSxEntityService::searchEntitiesRequest(s, kComId, " Silva & Co "); },
            sxHead("Soap_Sx.Ver_Entidades", "Silva &amp; Co"));
        // Reading one entity uses an action of its own here, not a different version of the search
        // action as in the back office.
        sx(
            "SX readEntityDetail",
            [s] { return PosSxEntityService::readEntityDetailRequest(s, kComId, " 42 "); },
            sxHead("Soap_Sx.Ver_Entidade_Completa_a_0", "42"));
        // The lookup names are those of the back-office call, and the builder translates them to
        // the register's own actions: ReadCountry becomes Soap_Sx.Ver_Paises.
        sx(
            "SX lookup country",
            [s] { return PosSxEntityService::readLookupRequest(s, kComId, "ReadCountry", " pt "); },
            sxHead("Soap_Sx.Ver_Paises", "pt"));
        // An empty search text is allowed and sends an empty Query element.
        sx(
            "SX lookup activity",
            [s] { return PosSxEntityService::readLookupRequest(s, kComId, "ReadActivity", ""); },
            sxHead("Soap_Sx.Ver_Actividades", ""));
        // The extra argument has an effect for ReadCity; for ReadState the PT is dropped and Query
        // holds Li alone.
        sx(
            "SX lookup state ignores a second value",
            [s] {
                return PosSxEntityService::readLookupRequest(s, kComId, "ReadState", "Li",
                                                             QStringLiteral("PT"));
            },
            sxHead("Soap_Sx.Ver_Estados", "Li"));
        // This operation has no State element, so city and state are trimmed separately and joined
        // with a bar in Query: " Porto " and " 13 " give Porto|13.
        sx(
            "SX lookup city within a state",
            [s] {
                return PosSxEntityService::readLookupRequest(s, kComId, "ReadCity", " Porto ",
                                                             QStringLiteral(" 13 "));
            },
            sxHead("Soap_Sx.Ver_Municipios", "Porto|13"));
        // Without a state the bar is left out too, so Query is Porto and not Porto|.
        sx(
            "SX lookup city alone",
            [s] { return PosSxEntityService::readLookupRequest(s, kComId, "ReadCity", " Porto "); },
            sxHead("Soap_Sx.Ver_Municipios", "Porto"));
        // The true selects Criar_Entidade, whose Query stays empty even though the record holds a
        // code. Morada consists of blanks, so its element is left out instead of being written
        // empty.
        sx(
            "SX new entity keeps Entidade in the record only",
            [s] {
                return PosSxEntityService::saveEntityValuesRequest(
                    s, kComId, true,
                    {{"Entidade", " 42 "}, {"Nome", " Silva & Filhos "}, {"Morada", "   "}});
            },
            sxHead("Soap_Sx.Criar_Entidade", "") +
                "<EntidadeFicha><Entidade>42</Entidade><Nome>Silva &amp; Filhos</Nome>"
                "</EntidadeFicha>");
        // Names with a space, a hyphen, a leading digit, an accented letter or a > are dropped,
        // and so is the empty name, while a leading underscore is accepted. This is narrower than
        // XML itself, which allows e-mail and Único as names. Telefone has a valid name but an
        // empty value, so it is left out too. Codigo supplies the query, trimmed to C7.
        sx(
            "SX change drops names that are not plain XML names",
            [s] {
                return PosSxEntityService::saveEntityValuesRequest(s, kComId, false,
                                                                   {{"Codigo", " C7 "},
                                                                    {"Nome Completo", "x"},
                                                                    {"e-mail", "x"},
                                                                    {"1abc", "x"},
                                                                    {"Único", "x"},
                                                                    {"a>b", "x"},
                                                                    {"", "x"},
                                                                    {"_Obs2", "<b>\"q\"</b>"},
                                                                    {"Telefone", ""}});
            },
            sxHead("Soap_Sx.Alterar_Entidade", "C7") +
                "<EntidadeFicha><Codigo>C7</Codigo>"
                "<_Obs2>&lt;b&gt;&quot;q&quot;&lt;/b&gt;</_Obs2></EntidadeFicha>");
        // With both codes present, Entidade supplies the query although Codigo is listed first.
        // Both of them remain in the record.
        sx(
            "SX change takes Entidade before Codigo",
            [s] {
                return PosSxEntityService::saveEntityValuesRequest(
                    s, kComId, false, {{"Codigo", "C7"}, {"Entidade", " E9 "}});
            },
            sxHead("Soap_Sx.Alterar_Entidade", "E9") +
                "<EntidadeFicha><Codigo>C7</Codigo><Entidade>E9</Entidade></EntidadeFicha>");
        // A change without either code is still built, with an empty Query; the builder does not
        // raise an error for it.
        sx(
            "SX change without a code",
            [s] {
                return PosSxEntityService::saveEntityValuesRequest(s, kComId, false,
                                                                   {{"Nome", "A"}});
            },
            sxHead("Soap_Sx.Alterar_Entidade", "") +
                "<EntidadeFicha><Nome>A</Nome></EntidadeFicha>");
        // The SX head has no User element, so of the three hostile values just the session key and
        // the company appear here.
        QTest::newRow("session values escaped in an SX envelope")
            << Build([] {
                   return PosSxEntityService::searchEntitiesRequest(hostileSession(), kComId, "a");
               })
            << sxEnvelope(QStringLiteral("K&amp;1"),
                          QStringLiteral("<Action>Soap_Sx.Ver_Entidades</Action>"
                                         "<Version>1.0</Version><Empresa>A&amp;B</Empresa>"
                                         "<Query>a</Query><Page>0</Page>"))
            << QStringLiteral("SX") << 25;
    }
    // Runs once per row. The builder is called here, after init() has set the namespace that the
    // envelope and the SOAP action depend on.
    void goldenEnvelopes() {
        QFETCH(Build, build);
        QFETCH(QString, envelope);
        QFETCH(QString, operation);
        QFETCH(int, timeoutSeconds);
        const PosRequest request = build();
        // Compacting the built text keeps layout between elements out of the comparison. Element
        // order, escaping and spaces inside values still have to match exactly.
        QCOMPARE(compactXml(request.envelope), envelope);
        // The action is the namespace directly followed by the operation, such as urn:pos/Mob. The
        // slash comes from the namespace setting, not from the join.
        QCOMPARE(request.soapAction, QStringLiteral("urn:pos/") + operation);
        // Compared in milliseconds, so 25 stands for 25000 ms and 120 for 120000 ms.
        QCOMPARE(request.timeout, std::chrono::milliseconds(std::chrono::seconds(timeoutSeconds)));
        // The sessions in these rows set no apiOverride, so the request must leave the endpoint
        // unset.
        QVERIFY(!request.endpoint);
    }

    // The override has outer spaces, plain http and a trailing slash. The expected result is
    // trimmed, switched to https and has service.asmx appended without a doubled slash.
    void endpointIsTheSessionOverride() {
        // Starts from the fields of the plain session, so the override is the one difference from
        // the golden rows.
        GlobalData::Fields fields = session().fields();
        fields.apiOverride = QStringLiteral(" http://loja.example.com/pos/ ");
        const GlobalData overridden(fields);
        // Samples both services and builders with quite different inputs. The inputs just have to
        // be sendable: FS needs no VAT number, and an empty customer record is accepted as a new
        // one.
        for (const PosRequest& request :
             {PosService::dazUzaConfigRequest(overridden, kComId),
              PosService::closePOSRequest(overridden, kComId,
                                          {.ticket = "1",
                                          .docType = "FS",
                                          .series = "A",
                                          .paymentType = "NU",
                                          .amount = "1",
                                          .vatNumber = ""}),
              PosService::saveEntityRequest(overridden, kComId, {}),
              PosSxEntityService::searchEntitiesRequest(overridden, kComId, "a")}) {
            QCOMPARE(request.endpoint,
                     QUrl(QStringLiteral("https://loja.example.com/pos/service.asmx")));
        }
    }

    // Each row holds a builder that must throw and the complete user text expected from it,
    // including the leading error kind, so a change of wording in the service has to be repeated
    // here.
    void unsendableInput_data() {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QString>("error");
        const GlobalData s = session();
        // Shared by the four table actions below, which must reject a bad number with the same
        // text.
        const QString table = QStringLiteral(
            "FormatException: Mesa/comanda inválida. Use um número entre 0 e 999999.");
        const QString documentId = QStringLiteral(
            "Invalid argument(s) (documentId): O envio por email exige o ID interno numérico do "
            "talão.");
        // One digit more than the largest accepted number, 999999.
        QTest::newRow("lines of a seven-digit table")
            << Build([s] { return PosService::getMesaLinhasRequest(s, kComId, "1234567"); })
            << table;
        // An empty table is an error and is not read as 0, while "000000" is a valid way to write
        // table 0.
        QTest::newRow("ticket of an empty table")
            << Build([s] { return PosService::getMesaTalaoRequest(s, kComId, "", true); }) << table;
        QTest::newRow("VAT number for a negative table")
            << Build([s] { return PosService::posVatRequest(s, kComId, "-1", "5"); }) << table;
        // The whole text must be numeric; 12a is not cut down to 12. The fields left out of the
        // input keep their defaults.
        QTest::newRow("line for a table with a letter") << Build([s] {
            return PosService::insertPOSRequest(s, kComId,
                                                {.table = "12a", .quantity = 1, .version = "1.0"});
        }) << table;
        // The check ignores case and outer spaces, so " ft " counts as FT. The number 999999990 is
        // treated like a missing VAT number, although the field is filled in.
        QTest::newRow("invoice for the final consumer") << Build([s] {
            return PosService::closePOSRequest(s, kComId,
                                               {.ticket = "1",
                                                .docType = " ft ",
                                                .series = "A",
                                                .paymentType = "NU",
                                                .amount = "1",
                                                .vatNumber = "999999990"});
        }) << QStringLiteral("FormatException: TAX_ID_REQUIRED");
        // A VAT number of blanks counts as missing. The same input with the type FS would be
        // built.
        QTest::newRow("credit note without VAT number") << Build([s] {
            return PosService::closePOSRequest(s, kComId,
                                               {.ticket = "1",
                                                .docType = "NC",
                                                .series = "A",
                                                .paymentType = "NU",
                                                .amount = "1",
                                                .vatNumber = " "});
        }) << QStringLiteral("FormatException: TAX_ID_REQUIRED");
        // Unlike a table number, a document id of 0 is refused.
        QTest::newRow("mail of document 0")
            << Build([s] { return PosService::getDocumentEmailPayloadRequest(s, kComId, "0", ""); })
            << documentId;
        QTest::newRow("mail of a document id with a letter") << Build([s] {
            return PosService::getDocumentEmailPayloadRequest(s, kComId, "12a", "");
        }) << documentId;
        QTest::newRow("mail of a negative document id") << Build([s] {
            return PosService::getDocumentEmailPayloadRequest(s, kComId, "-5", "");
        }) << documentId;
        // Lookup names are case-sensitive: ReadCity is known, readcity is not. The message quotes
        // the name as it was passed in.
        QTest::newRow("unknown lookup")
            << Build(
                   [s] { return PosSxEntityService::readLookupRequest(s, kComId, "readcity", ""); })
            << QStringLiteral(
                   "Invalid argument(s) (action): Lista de consulta desconhecida: "
                   "\"readcity\".");
    }
    // The exception has to come from the builder itself, before there is a request to send. If
    // build() returns normally, QFAIL marks the row as failed and leaves the function. The handler
    // takes PosException alone, so an error of an unrelated type doesn't pass as the expected one.
    void unsendableInput() {
        QFETCH(Build, build);
        QFETCH(QString, error);
        try {
            build();
            QFAIL("the request was built");
        } catch (const PosException& raised) {
            // Compares the full text shown to the user, so an error raised for another reason
            // fails the row as well.
            QCOMPARE(raised.userText(), error);
        }
    }
};

// Provides a main() with a QCoreApplication and no GUI, so the test runs without a display. The
// moc output is included after it because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TstPosActions)
#include "tst_pos_actions.moc"
