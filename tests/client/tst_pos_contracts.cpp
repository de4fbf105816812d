// The temporary-entry and command contracts without a network: the request
// each one writes, the single resend of an unanswered request, and the strict
// check of the reply.
#include "client/pos_command_service.h"
#include "client/pos_session_expired_exception.h"
#include "client/pos_temporary_service.h"
#include "foundation/xml_text.h"
#include "foundation/xml_tree.h"
#include "settings/build_settings.h"
#include "support/reply_forms.h"
#include "support/task_outcome.h"

#include <QTest>

#include <memory>

namespace {

// The key and the user name hold characters that XML reserves, so the envelope test can see them
// escaped: K&1 has to come out as K&amp;1, and the "<" of "<caixa>" as &lt;.
GlobalData session() {
    GlobalData::Fields fields;
    fields.sessao = QStringLiteral("K&1");
    fields.empresa = QStringLiteral("01");
    fields.utilizador = QStringLiteral("Ana <caixa>");
    return GlobalData(fields);
}

// Only the description is escaped here. The reference and the document line number go in as given,
// so callers must pass text that is valid inside an element. The parameters are not in the order
// of the markup: the document line number fills %1 and the reference %2. The arg call with several
// values fills the places in one pass, so a percent sign in a value is not taken for a place.
QString line(const QString& reference = QStringLiteral("CAFE"),
             const QString& documentLine = QStringLiteral("1"),
             const QString& description = QStringLiteral("Café")) {
    return QStringLiteral(
               "<Line><Numero_Linha>1</Numero_Linha><Numero_Linha_Documento>%1"
               "</Numero_Linha_Documento><Referencia>%2</Referencia><Descricao>%3</Descricao>"
               "<Quantidade>2</Quantidade><Valor>0.80</Valor><Valor_Linha_Total>1.60"
               "</Valor_Linha_Total></Line>")
        .arg(documentLine, reference, escaped(description));
}

// What a PosEntry confirms; each test changes one echo.
struct EntryEcho {
    QString contract = QStringLiteral("1");
    QString status = QStringLiteral("OK");
    QString comId = QStringLiteral("C1");
    QString operation = QStringLiteral("Insert");
    // The plain form of the table. The reply test asks for "007" and accepts this "7", while an
    // echo of "07" is refused.
    QString table = QStringLiteral("7");
    // Two kinds of nothing: an empty string still writes an empty Lines element, which is a valid
    // reply with 0 rows, while nullopt leaves the element out, which the parser refuses.
    std::optional<QString> lines = line();
};

QString posEntry(const EntryEcho& echo = {}) {
    // The ComId is written with a blank on either side, so the accepted replies also show that the
    // parser trims it before comparing it with the request.
    QString xml = QStringLiteral(
                      "<PosEntry><Entry_Contract>%1</Entry_Contract><Status>%2</Status>"
                      "<ComId> %3 </ComId><Entry_Operation>%4</Entry_Operation><Table>%5</Table>")
                      .arg(echo.contract, echo.status, echo.comId, echo.operation, echo.table);
    if (echo.lines) {
        xml += QStringLiteral("<Lines>") + *echo.lines + QStringLiteral("</Lines>");
    }
    return xml + QStringLiteral("</PosEntry>");
}

struct CommandEcho {
    QString operation = QStringLiteral("Register");
    // A blank ticket is accepted for a Read and refused for a Register, so the tests change this
    // together with the operation or alone.
    QString ticket = QStringLiteral("1042");
};

// The name is padded on purpose: commandReplyCheck expects "Rui Sá" without the blanks. Contract,
// status, ComId and table are fixed, so the cases vary only the operation and the ticket.
QString posCommand(const CommandEcho& echo = {}) {
    return QStringLiteral(
               "<PosCommand><Command_Contract>1</Command_Contract><Status>OK</Status>"
               "<ComId>C1</ComId><Operation>%1</Operation><Table>12</Table>"
               "<Name> Rui Sá </Name><Phone>912345678</Phone><Talao>%2</Talao></PosCommand>")
        .arg(echo.operation, echo.ticket);
}

// The error's text, "" when the call went through; a parser error reads
// "parser", as its wording is the XML reader's.
template <typename Call>
QString errorOf(Call call) {
    // Handlers are tried in order, so the parser's own error is turned into the fixed word before
    // the PosException handler could return its text. An exception of another type is not caught
    // here and leaves the helper.
    try {
        call();
    } catch (const XmlParseError&) {
        return QStringLiteral("parser");
    } catch (const PosException& error) {
        return error.userText();
    }
    return {};
}

using Replies = QList<std::optional<QString>>;

// A send step that answers from a script and records what it was given.
struct ScriptedSend {
    // Answers are taken from the front, one for each send. A nullopt entry stands for a request
    // without an answer, and a script that has run out gives the same.
    Replies script;
    QStringList sent{};
    bool expire = false;

    // The returned step holds a pointer to this object, so the ScriptedSend must stay alive and in
    // place until the awaited task has ended. The tests keep it as a local beside the await.
    PosTemporaryService::SendStep step() {
        return [this](QString envelope) -> QCoro::Task<std::optional<QString>> {
            // Recorded before the throw, so an attempt that ends in an expired session still
            // counts as a send.
            sent.append(envelope);
            // The co_return below makes the lambda a coroutine. The exception is therefore kept in
            // the task and reaches the retry code at its co_await, not at the call that creates
            // the task.
            if (expire) {
                throw PosSessionExpiredException();
            }
            co_return script.isEmpty() ? std::nullopt : script.takeFirst();
        };
    }
};

struct Posted {
    std::optional<QString> reply;
    bool expired = false;
};

// Turns an expired session into a flag, so a test can tell it from a request that merely got no
// answer; both leave the reply empty. The parameters are taken by value because a coroutine keeps
// its own copies while suspended, where a reference could outlive its target.
QCoro::Task<Posted> postedWith(QString envelope, PosTemporaryService::SendStep step) {
    Posted posted;
    try {
        posted.reply =
            co_await PosTemporaryService::postWithSingleRetry(std::move(envelope), std::move(step));
    } catch (const PosSessionExpiredException&) {
        posted.expired = true;
    }
    co_return posted;
}

}  // namespace

// Lets an Entry travel through a test data column. The macro has to stand at global scope, outside
// the unnamed namespace, and before the first use of the type with addColumn or QFETCH.
Q_DECLARE_METATYPE(PosTemporaryService::Entry)

class TstPosContracts : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each data row as well as each plain test. The settings are one shared object, so
    // cleanup puts the defaults back and no test depends on what an earlier one set. The address
    // given here is the xmlns of Mob in the expected envelope.
    void init() { BuildSettings::instance().serviceNamespaceUri = QStringLiteral("urn:pos/"); }
    void cleanup() { BuildSettings::instance() = BuildSettings{}; }

    void entryEnvelopeIsOneLineWithEveryValueEscaped() {
        PosTemporaryService::Entry entry;
        entry.operation = QStringLiteral("Insert");
        // The table is reduced to its number, " 007 " giving 7.
        entry.table = QStringLiteral(" 007 ");
        // The outer blanks go, but the control character inside them is kept and written as &#x7;.
        // The ">" stays as it is.
        entry.reference = QStringLiteral(" A&B>C\u0007 ");
        entry.quantity = 2;
        entry.price = QStringLiteral("1.50");
        entry.position = QStringLiteral("01");
        // The quote in the ComId shows the two escaping rules: it becomes &quot; in the attribute,
        // where it would end the value, and stays a plain quote in the text of RequestId.
        QCOMPARE(PosTemporaryService::buildEnvelope(session(), QStringLiteral("C\"1"), entry),
                 QStringLiteral(
                     "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                     "<soap:Body><Mob xmlns=\"urn:pos/\"><Session>K&amp;1</Session><job>"
                     "<xml ComId=\"C&quot;1\"><Action>POS.Entry</Action><Version>1.0</Version>"
                     "<Query>Insert</Query><Empresa>01</Empresa><User>Ana &lt;caixa></User>"
                     "<Table>7</Table><Command>I</Command><Reference>A&amp;B>C&#x7;</Reference>"
                     "<Quantity>2.000</Quantity><Price>1.50</Price><Discount>0</Discount>"
                     "<Position>01</Position><RequestId>C\"1</RequestId></xml></job></Mob>"
                     "</soap:Body></soap:Envelope>"));
    }

    void entryArgumentsAreCheckedBeforeSending_data() {
        QTest::addColumn<PosTemporaryService::Entry>("entry");
        QTest::addColumn<QString>("error");
        // Keeps the operation and the table valid, so a refusal can only come from the command or
        // the quantity under test.
        const auto insert = [](const QString& command, int quantity) {
            PosTemporaryService::Entry entry;
            entry.operation = QStringLiteral("Insert");
            entry.table = QStringLiteral("7");
            entry.command = command;
            entry.quantity = quantity;
            return entry;
        };
        PosTemporaryService::Entry unknown;
        unknown.operation = QStringLiteral("Delete");
        unknown.table = QStringLiteral("7");
        PosTemporaryService::Entry badTable = insert(QStringLiteral("I"), 1);
        badTable.table = QStringLiteral("1234567");

        QTest::newRow("remove all with quantity 0") << insert(QStringLiteral("R"), 0) << QString();
        QTest::newRow("largest quantity") << insert(QStringLiteral("E"), 999999) << QString();
        QTest::newRow("insert of 0")
            << insert(QStringLiteral("I"), 0)
            << QStringLiteral(
                   "Invalid argument(s) (quantity): A quantidade deve estar entre 1 e 999999: 0.");
        QTest::newRow("insert of a million") << insert(QStringLiteral("I"), 1000000)
                                             << QStringLiteral(
                                                    "Invalid argument(s) (quantity): A quantidade "
                                                    "deve estar entre 1 e 999999: 1000000.");
        // Command codes are compared with their case, so "i" is not read as I.
        QTest::newRow("lower-case code")
            << insert(QStringLiteral("i"), 1)
            << QStringLiteral(
                   "Invalid argument(s) (command): Código de alteração de linha "
                   "desconhecido: \"i\".");
        QTest::newRow("unknown operation")
            << unknown
            << QStringLiteral(
                   "Invalid argument(s) (operation): Operação desconhecida: \"Delete\".");
        // One digit over the limit of six. This refusal is worded as a FormatException, unlike the
        // argument errors above.
        QTest::newRow("seven digits")
            << badTable
            << QStringLiteral("FormatException: Mesa/comanda deve ter até 6 dígitos numéricos.");
    }
    void entryArgumentsAreCheckedBeforeSending() {
        QFETCH(PosTemporaryService::Entry, entry);
        QFETCH(QString, error);
        QCOMPARE(errorOf([&] {
                     // The envelope itself is dropped; the row only asks whether building it
                     // throws, and with which text.
                     PosTemporaryService::buildEnvelope(session(), QStringLiteral("C1"), entry);
                 }),
                 error);
    }

    void unansweredRequestIsSentOnceMore_data() {
        QTest::addColumn<Replies>("script");
        QTest::addColumn<int>("sends");
        QTest::addColumn<std::optional<QString>>("result");
        // A data column takes only its exact type, so the empty answer needs a typed variable; a
        // bare std::nullopt would not match the column.
        const std::optional<QString> none;
        QTest::newRow("answered at once") << Replies{QStringLiteral("<a/>")} << 1
                                          << std::optional<QString>(QStringLiteral("<a/>"));
        QTest::newRow("answered the second time") << Replies{none, QStringLiteral("<b/>")} << 2
                                                  << std::optional<QString>(QStringLiteral("<b/>"));
        // An optional that holds an empty string counts as answered, so there is one send. Testing
        // the text for emptiness instead would send the request twice.
        QTest::newRow("a blank answer is an answer")
            << Replies{QString()} << 1 << std::optional<QString>(QString());
        // The third answer is never reached: after two sends the result is empty although the
        // script still has <c/>.
        QTest::newRow("never answered") << Replies{none, none, QStringLiteral("<c/>")} << 2 << none;
    }
    void unansweredRequestIsSentOnceMore() {
        QFETCH(Replies, script);
        QFETCH(int, sends);
        QFETCH(std::optional<QString>, result);
        ScriptedSend send{script};
        const Posted posted = POS_AWAIT(postedWith(QStringLiteral("<envelope/>"), send.step()));
        QCOMPARE(posted.reply, result);
        // Builds a list of that many equal envelopes, which checks the number of sends and also
        // that the second one repeats the first unchanged.
        QCOMPARE(send.sent, QStringList(sends, QStringLiteral("<envelope/>")));
    }

    // An expired session ends the attempt at once: the exception has to pass through the retry
    // code, and the single resend is kept for a missing answer.
    void expiredSessionIsNotSentAgain() {
        ScriptedSend send;
        send.expire = true;
        const Posted posted = POS_AWAIT(postedWith(QStringLiteral("<envelope/>"), send.step()));
        QVERIFY(posted.expired);
        QCOMPARE(send.sent.size(), 1);
    }

    void entryReplyCheck_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("rows");
        const QString mismatch =
            QStringLiteral("FormatException: A confirmação POS.Entry não corresponde ao pedido.");
        const QString unconfirmed =
            QStringLiteral("FormatException: O servidor não confirmou o contrato POS.Entry.");
        const QString badLine =
            QStringLiteral("FormatException: Resposta POS.Entry contém uma linha inválida.");
        const QString entry = posEntry();
        // The entry is cut before it is escaped, so no entity such as &lt; is split between the
        // pieces. Neither half is well-formed alone, so the parser has to join them before
        // reading.
        const int half = int(entry.size() / 2);

        QTest::newRow("as elements") << soapResult(entry) << QString() << 1;
        QTest::newRow("escaped once") << soapResult(escaped(entry)) << QString() << 1;
        QTest::newRow("escaped twice") << soapResult(escaped(escaped(entry))) << QString() << 1;
        QTest::newRow("in XML_ pieces")
            << soapResult(QStringLiteral("<XML_1>%1</XML_1><XML_2>%2</XML_2>")
                              .arg(escaped(entry.left(half)), escaped(entry.mid(half))))
            << QString() << 1;
        QTest::newRow("in XML_ pieces, one of them blank")
            << soapResult(piecesAroundBlank(QStringLiteral("<r a=\"1\">%1</r>").arg(entry)))
            << QString() << 1;
        // Marks the depth limit together with the later row for seven levels: the same entry is
        // accepted at six and refused at seven.
        QTest::newRow("six levels down") << nested(entry, 6) << QString() << 1;
        QTest::newRow("empty line list")
            << soapResult(posEntry({.lines = QString()})) << QString() << 0;
        // The description is escaped inside the entry and again with the whole entry. After the
        // payload is decoded it reads "<Novo> Tosta", which is not well-formed XML, and it has to
        // remain text and not be opened as a further payload.
        QTest::newRow("a description that starts like markup")
            << soapResult(escaped(posEntry({.lines = line("TOSTA", "2", "<Novo> Tosta")})))
            << QString() << 1;

        QTest::newRow("blank") << QStringLiteral(" \n ")
                               << QStringLiteral(
                                      "FormatException: Sem confirmação da entrada pelo servidor.")
                               << 0;
        QTest::newRow("not XML") << QStringLiteral("Service Unavailable") << "parser" << 0;
        // The soap prefix is bound to another address here, and the fault is still recognised.
        QTest::newRow("fault") << QStringLiteral(
                                      "<soap:Envelope xmlns:soap=\"urn:s\"><soap:Body><soap:Fault>"
                                      "<faultstring>x</faultstring></soap:Fault></soap:Body>"
                                      "</soap:Envelope>")
                               << QStringLiteral(
                                      "FormatException: O Soap_Mob devolveu um erro na entrada.")
                               << 0;
        // A fault wins over a valid entry next to it, even when both are found only after the
        // payload is decoded.
        QTest::newRow("fault beside the entry, escaped")
            << soapResult(escaped(QStringLiteral("<r>%1<Fault/></r>").arg(entry)))
            << QStringLiteral("FormatException: O Soap_Mob devolveu um erro na entrada.") << 0;
        QTest::newRow("seven levels down")
            << nested(entry, 7)
            << QStringLiteral("FormatException: Resposta POS.Entry demasiado aninhada.") << 0;
        QTest::newRow("no PosEntry")
            << soapResult(QStringLiteral("<Status>OK</Status>")) << unconfirmed << 0;
        // Exactly one PosEntry is required, so two give the same error as none. The next row shows
        // that a plain copy and an escaped copy are counted together.
        QTest::newRow("two PosEntry elements")
            << soapResult(QStringLiteral("<r>%1%1</r>").arg(entry)) << unconfirmed << 0;
        QTest::newRow("plain and again in a payload")
            << soapResult(entry + QStringLiteral("<Copy>%1</Copy>").arg(escaped(entry)))
            << unconfirmed << 0;
        // From here each row changes one echoed value. The comparison is exact: "ok" is not OK,
        // and "07" is not the 7 that the requested 007 is reduced to.
        QTest::newRow("other ComId")
            << soapResult(posEntry({.comId = QStringLiteral("C2")})) << mismatch << 0;
        QTest::newRow("ok in lower case")
            << soapResult(posEntry({.status = QStringLiteral("ok")})) << mismatch << 0;
        QTest::newRow("padded table")
            << soapResult(posEntry({.table = QStringLiteral("07")})) << mismatch << 0;
        QTest::newRow("other operation")
            << soapResult(posEntry({.operation = QStringLiteral("Read")})) << mismatch << 0;
        QTest::newRow("other contract")
            << soapResult(posEntry({.contract = QStringLiteral("2")})) << mismatch << 0;
        QTest::newRow("missing Lines")
            << soapResult(posEntry({.lines = std::nullopt}))
            << QStringLiteral("FormatException: Resposta POS.Entry sem lista de linhas.") << 0;
        // The first line is valid and the second is not, and the whole reply is refused; good
        // lines are not returned without the bad one.
        QTest::newRow("line without reference")
            << soapResult(posEntry({.lines = line() + line(QString(), "2")})) << badLine << 0;
        QTest::newRow("line without document line number")
            << soapResult(posEntry({.lines = line("CAFE", " ")})) << badLine << 0;
    }
    void entryReplyCheck() {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        QFETCH(int, rows);
        // Stays empty when the parser throws, so it may be read only in the branch for rows that
        // expect no error. A failed QCOMPARE returns before that branch.
        std::optional<PosTemporaryResult> result;
        QCOMPARE(errorOf([&] {
                     result = PosTemporaryService::parseResponse(reply, QStringLiteral("C1"),
                                                                 QStringLiteral("007"),
                                                                 QStringLiteral("Insert"));
                 }),
                 error);
        if (error.isEmpty()) {
            QCOMPARE(result->operation(), QStringLiteral("Insert"));
            QCOMPARE(result->rows().size(), rows);
        }
    }

    // Shows how a line's elements become fields. The second Referencia replaces the first and is
    // trimmed, but the name is listed once, at its first place. Markup inside Descricao is reduced
    // to its text, "Água 50cl".
    void entryLinesBecomeTicketLines() {
        const QString lines = QStringLiteral(
            "<Line><Numero_Linha>3</Numero_Linha><Numero_Linha_Documento>30"
            "</Numero_Linha_Documento><Referencia>AGUA</Referencia><Referencia> AGUA2 "
            "</Referencia><Descricao><b>Água</b> 50cl</Descricao><Valor></Valor>"
            "<Flavours>Fresca;Limão</Flavours></Line>");
        const PosTemporaryResult result = PosTemporaryService::parseResponse(
            soapResult(posEntry({.operation = QStringLiteral("Read"), .lines = lines})),
            QStringLiteral("C1"), QStringLiteral("7"), QStringLiteral("Read"));
        QCOMPARE(result.rows().first().names(),
                 QStringList({"Numero_Linha", "Numero_Linha_Documento", "Referencia", "Descricao",
                              "Valor", "Flavours"}));
        // An element that is present but empty stays empty, as Valor does; the missing Quantidade
        // and Valor_Linha_Total become "0".
        QCOMPARE(result.lines(), QList<LinhaPos>({{.numeroLinha = "3",
                                                   .numeroLinhaDocumento = "30",
                                                   .referencia = "AGUA2",
                                                   .descricao = "Água 50cl",
                                                   .quantidade = "0",
                                                   .valor = "",
                                                   .valorLinhaTotal = "0",
                                                   .flavours = "Fresca;Limão"}}));
    }

    void commandReplyCheck_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("error");
        const QString registered = posCommand();
        QTest::newRow("registered") << soapResult(escaped(registered)) << "Register" << QString();
        // A Read passes without a ticket, while the next row shows that a Register with a blank
        // one is refused.
        QTest::newRow("read needs no ticket")
            << soapResult(posCommand({.operation = "Read", .ticket = ""})) << "Read" << QString();
        QTest::newRow("registered without ticket")
            << soapResult(posCommand({.ticket = " "})) << "Register"
            << QStringLiteral("FormatException: O servidor não confirmou o talão da comanda.");
        QTest::newRow("other operation")
            << soapResult(registered) << "Read"
            << QStringLiteral(
                   "FormatException: A confirmação da comanda não corresponde ao pedido.");
        // One copy is plain and one escaped, and both count, so the reply is refused even though
        // they agree.
        QTest::newRow("two confirmations")
            << soapResult(registered + QStringLiteral("<Copy>%1</Copy>").arg(escaped(registered)))
            << "Register"
            << QStringLiteral("FormatException: O servidor não suporta o registo da comanda.");
        QTest::newRow("fault") << soapResult(escaped(QStringLiteral("<Fault/>"))) << "Register"
                               << QStringLiteral(
                                      "FormatException: O servidor recusou o registo da comanda.");
        QTest::newRow("seven levels down")
            << nested(registered, 7) << "Register"
            << QStringLiteral("FormatException: Resposta POS.Command inválida.");
        QTest::newRow("blank") << QString() << "Register"
                               << QStringLiteral(
                                      "FormatException: Sem resposta ao registo da comanda.");
    }
    void commandReplyCheck() {
        QFETCH(QString, reply);
        QFETCH(QString, operation);
        QFETCH(QString, error);
        PosCommandRegistration registration;
        QCOMPARE(errorOf([&] {
                     // The request names table "012" and the reply says 12, so the number is
                     // compared without its leading zeros.
                     registration = PosCommandService::parseResponse(
                         reply, QStringLiteral("C1"), QStringLiteral("012"), operation);
                 }),
                 error);
        if (error.isEmpty()) {
            // Only the name and the phone are compared, and a Read returns them just as a Register
            // does.
            QCOMPARE(registration, PosCommandRegistration({"Rui Sá", "912345678"}));
        }
    }
};

QTEST_GUILESS_MAIN(TstPosContracts)
#include "tst_pos_contracts.moc"
