// The judge of the answers to the sales terminal's changes of an open ticket:
// a line change or a VAT number on the ticket, a write the close confirms
// (the VAT check, the payment records) and the close itself, each to its
// outcome, whether its answer was lost, and the text the user reads.
#include "client/pos_ticket_change_reply.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_text.h"
#include "foundation/xml_tree.h"
#include "support/reply_forms.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Status = PosTicketChangeOutcome::Status;
Q_DECLARE_METATYPE(Status)

namespace {

// What the outcome raises: "parser" for the XML parser's own error, else the
// user's text of it; "" when it raises nothing.
QString raised(const PosTicketChangeOutcome& outcome) {
    try {
        outcome.requireDone();
    } catch (const XmlParseError&) {
        return u"parser"_s;
    } catch (const PosException& error) {
        return error.userText();
    }
    return {};
}

std::optional<QString> reply(const QString& text) {
    return text;
}

}  // namespace

class TstPosTicketChangeReply : public QObject {
    Q_OBJECT

  private slots:
    // A line change and the customer's VAT number on the ticket.
    void ticketChange_data() {
        QTest::addColumn<std::optional<QString>>("reply");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("error");
        const QString unconfirmed = QStringLiteral(
            "Bad state: Sem confirmação do Soap_Mob. Atualize o talão antes de repetir.");
        const QString fault = QStringLiteral("Bad state: O Soap_Mob devolveu um erro.");
        const QString refused = QStringLiteral("Bad state: O Soap_Mob recusou a operação.");
        QTest::newRow("accepted") << reply(soapResult(
                                         "<Table><Status>OK</Status><Talao>5</Talao></Table>"))
                                  << Status::done << false << QString();
        QTest::newRow("no reply") << std::optional<QString>() << Status::unknown << true
                                  << unconfirmed;
        QTest::newRow("blank reply") << reply(" \r\n") << Status::unknown << true << unconfirmed;
        QTest::newRow("Erro in any case")
            << reply(soapResult("<Status> eRRo </Status>")) << Status::refused << false << refused;
        QTest::newRow("FAIL") << reply(soapResult("<Status>FAIL</Status>")) << Status::refused
                              << false << refused;
        QTest::newRow("another word")
            << reply(soapResult("<Status>ERRORS</Status>")) << Status::done << false << QString();
        QTest::newRow("fault before refusal")
            << reply(soapResult("<Status>ERROR</Status><soap:Fault xmlns:soap=\"urn:s\"/>"))
            << Status::refused << false << fault;
        QTest::newRow("refusal carried as escaped text")
            << reply(soapResult(escaped("<Table><Status>ERROR</Status></Table>")))
            << Status::refused << false << refused;
        QTest::newRow("refusal carried twice escaped")
            << reply(soapResult(escaped(escaped("<Table><Status>ERROR</Status></Table>"))))
            << Status::refused << false << refused;
        QTest::newRow("refusal carried in XML_ pieces, one of them blank")
            << reply(soapResult(
                   piecesAroundBlank("<Table Estado=\"1\"><Status>ERROR</Status></Table>")))
            << Status::refused << false << refused;
        QTest::newRow("fault carried as escaped text")
            << reply(soapResult(escaped("<Fault><faultstring>x</faultstring></Fault>")))
            << Status::refused << false << fault;
        QTest::newRow("text that only looks like markup")
            << reply(soapResult(escaped("<Table><Status>OK</Status><Descricao>&lt;Promo</Descricao>"
                                        "</Table>")))
            << Status::done << false << QString();
        // An answer that tells nothing: the change may have been made, and
        // the parser's error says why it cannot be read.
        QTest::newRow("not XML") << reply("Service Unavailable") << Status::unknown << false
                                 << "parser";
        // One nested deeper than a walk goes cannot be read to its end: a
        // fault past the limit may refuse it. One met before the limit does.
        const QString deep = nestedDeep(QString(), 300);
        QTest::newRow("a fault after nesting too deep to read")
            << reply(soapBody(deep + soapFault(u"Sem stock"_s))) << Status::unknown << false
            << "parser";
        QTest::newRow("nesting too deep to read, no fault")
            << reply(soapResult(deep)) << Status::unknown << false << "parser";
        QTest::newRow("a fault before nesting too deep to read")
            << reply(soapBody(soapFault(u"Sem stock"_s) + deep)) << Status::refused << false
            << fault;
    }
    void ticketChange() {
        QFETCH(std::optional<QString>, reply);
        const PosTicketChangeOutcome outcome = PosTicketChangeReply::ticketChange(reply);
        QTEST(outcome.status, "status");
        QTEST(outcome.lost, "lost");
        QTEST(raised(outcome), "error");
        QCOMPARE(outcome.issuedTicket, std::nullopt);
    }

    // The same replies put to the confirmation and to the words of failure of a close.
    void replyChecks_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("closeError");
        QTest::newRow("a status element") << u"<Status>OK</Status>"_s << true << false;
        QTest::newRow("an escaped status") << u"&lt;Status&gt;ok&lt;/Status&gt;"_s << true << false;
        QTest::newRow("a Mob response")
            << u"<MobResponse><MobResult/></MobResponse>"_s << true << false;
        QTest::newRow("ok as a word") << u"Pagamento ok."_s << true << false;
        QTest::newRow("ok inside a word") << u"token"_s << false << false;
        QTest::newRow("NOK before ok") << u"<Status>NOK</Status>"_s << false << false;
        QTest::newRow("an error beside ok")
            << u"<Status>OK</Status><Error>x</Error>"_s << false << true;
        QTest::newRow("a fault") << u"<soap:Fault>ERRO</soap:Fault>"_s << false << true;
        QTest::newRow("an exception") << u"System.Exception"_s << false << true;
    }
    void replyChecks() {
        QFETCH(QString, reply);
        QFETCH(bool, ok);
        QFETCH(bool, closeError);
        QCOMPARE(PosTicketChangeReply::confirmation(reply, u"W: "_s, u"-"_s).done(), ok);
        const PosTicketChangeOutcome acknowledged = PosTicketChangeReply::acknowledgement(reply);
        QCOMPARE(acknowledged.status == Status::refused, closeError);
        QCOMPARE(acknowledged.done(), !closeError);
        QCOMPARE(PosTicketChangeReply::close(reply).status == Status::refused, closeError);
    }

    // What a write the close confirms says when it fails: what was written,
    // then the reply as it came, or the text for none.
    void confirmation_data() {
        QTest::addColumn<std::optional<QString>>("reply");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("error");
        QTest::newRow("no reply") << std::optional<QString>() << Status::unknown << true
                                  << u"Exception: Pos.Vat retornou erro: sem resposta"_s;
        QTest::newRow("a blank reply, as it came") << reply(u" \n"_s) << Status::unknown << true
                                                   << u"Exception: Pos.Vat retornou erro:  \n"_s;
        QTest::newRow("refused, with the server's words")
            << reply(u"<Status>NOK</Status><Msg>NIF inválido</Msg>"_s) << Status::refused << false
            << u"Exception: Pos.Vat retornou erro: <Status>NOK</Status><Msg>NIF inválido</Msg>"_s;
        QTest::newRow("an answer that says no ok")
            << reply(u"<html><title>502 Bad Gateway</title></html>"_s) << Status::unknown << false
            << u"Exception: Pos.Vat retornou erro: <html><title>502 Bad Gateway</title></html>"_s;
        QTest::newRow("ok") << reply(u"<Status>OK</Status>"_s) << Status::done << false
                            << QString();
    }
    void confirmation() {
        QFETCH(std::optional<QString>, reply);
        const PosTicketChangeOutcome outcome = PosTicketChangeReply::confirmation(
            reply, u"Pos.Vat retornou erro: "_s, u"sem resposta"_s);
        QTEST(outcome.status, "status");
        QTEST(outcome.lost, "lost");
        QTEST(raised(outcome), "error");
        QTEST(outcome.userText(), "error");
    }

    // What a close reply says to the user.
    void close_data() {
        QTest::addColumn<std::optional<QString>>("reply");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("error");
        const QString series =
            u"Exception: Série/numeração deste documento não configurada no servidor."_s;
        QTest::newRow("a series left unset, in any case")
            << reply(u"<soap:Fault><faultstring>ERRO_TALAO_SERIE_NULA</faultstring></soap:Fault>"_s)
            << Status::refused << false << series;
        QTest::newRow("a numbering left unset")
            << reply(u"<Error>erro_alterar_documento_erro_numeracao</Error>"_s) << Status::refused
            << false << series;
        QTest::newRow("another fault")
            << reply(u"<soap:Fault><faultstring>Documento bloqueado</faultstring></soap:Fault>"_s)
            << Status::refused << false << u"Exception: Erro do servidor ao fechar o documento."_s;
        QTest::newRow("no reply") << std::optional<QString>() << Status::unknown << true
                                  << u"Exception: ClosePOS sem resposta"_s;
        QTest::newRow("a blank reply")
            << reply(u"\t "_s) << Status::unknown << true << u"Exception: ClosePOS sem resposta"_s;
        QTest::newRow("accepted") << reply(soapResult(u"<Table><Status>OK</Status></Table>"_s))
                                  << Status::done << false << QString();
        // No envelope of the back office, but no word of failure either: it
        // tells nothing, and the reads of the ticket after it tell.
        QTest::newRow("a gateway's page")
            << reply(
                   u"<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad "
                   u"Gateway</h1><hr><center>nginx</center></body></html>"_s)
            << Status::unknown << false << u"Exception: ClosePOS sem resposta"_s;
        QTest::newRow("an envelope cut short")
            << reply(soapResult(u"<Table><Status>OK</Status></Table>"_s).chopped(12))
            << Status::unknown << false << u"Exception: ClosePOS sem resposta"_s;
    }
    void close() {
        QFETCH(std::optional<QString>, reply);
        const PosTicketChangeOutcome outcome = PosTicketChangeReply::close(reply);
        QTEST(outcome.status, "status");
        QTEST(outcome.lost, "lost");
        QTEST(raised(outcome), "error");
        QTEST(outcome.userText(), "error");
    }
};

QTEST_GUILESS_MAIN(TstPosTicketChangeReply)
#include "tst_pos_ticket_change_reply.moc"
