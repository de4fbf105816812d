// The judge of the answers to the back office's changes (an order line, a
// stock line, a register save): the words of failure refuse in any answer,
// only an envelope read to its end without a fault is done, and whatever
// tells nothing is unknown.
#include "client/pos_change_reply.h"
#include "support/reply_forms.h"

#include <QFile>
#include <QTest>

#include <array>

using namespace Qt::StringLiterals;

using Status = PosChangeOutcome::Status;
// QTest keeps the cells of a data table as QVariant, so the status type must be known to the
// meta-type system before addColumn, QFETCH or QTEST can use it.
Q_DECLARE_METATYPE(Status)

namespace {

// The values index the array in ruleOf, so the order here and there must stay the same;
// registerSave, for example, is 2 and picks the third entry.
enum class RuleName { salesperson, stockLine, registerSave };

// Rows carry the small RuleName instead of the rule itself, and this turns it back into a
// reference to the shared rule. An enumerator added without an entry in the array makes at() throw
// instead of reading past the end.
const PosReplyCheck::Rule& ruleOf(RuleName name) {
    static const std::array<const PosReplyCheck::Rule*, 3> rules = {
        &PosReplyCheck::salesperson, &PosReplyCheck::stockLine, &PosReplyCheck::registerSave};
    return *rules.at(size_t(name));
}

// The fuzzers' seed of a reply table's case, as its bytes.
QByteArray seed(const QString& name) {
    // A fixture that is not found or cannot be opened gives empty bytes. As no reply in the table
    // is empty, the comparison in judge() then fails instead of passing over the missing file.
    QFile file(QFINDTESTDATA(u"fixtures/replies/"_s + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which has to
// happen at global scope.
Q_DECLARE_METATYPE(RuleName)

class TstPosChangeReply : public QObject {
    Q_OBJECT

  private slots:
    // Several replies appear under more than one rule with different verdicts: the rule decides
    // which words count as a failure, so a change to one rule must not be copied blindly to the
    // others.
    void judge_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<RuleName>("rule");
        QTest::addColumn<Status>("status");
        const QString accepted = soapResult(u"<Table><Status>OK</Status></Table>"_s);
        QTest::newRow("accepted, salesperson")
            << u"change_accepted.xml"_s << accepted << RuleName::salesperson << Status::done;
        QTest::newRow("accepted, register save")
            << u"change_accepted.xml"_s << accepted << RuleName::registerSave << Status::done;

        // The words of failure hold in any answer, an envelope or not.
        const QString exception =
            u"System.NullReferenceException: Object reference not set to an instance of an "
            "object."_s;
        // The same bare exception text is a refusal for the salesperson and stock line rules, but
        // leaves the register save unknown.
        QTest::newRow("exception without an envelope, salesperson")
            << u"mark_exception_bare.txt"_s << exception << RuleName::salesperson
            << Status::refused;
        QTest::newRow("exception without an envelope, stock line")
            << u"mark_exception_bare.txt"_s << exception << RuleName::stockLine << Status::refused;
        QTest::newRow("exception without an envelope, register save")
            << u"mark_exception_bare.txt"_s << exception << RuleName::registerSave
            << Status::unknown;
        const QString errorPage =
            u"<html><body><h1>Server Error</h1><p>InvalidOperationException</p></body></html>"_s;
        QTest::newRow("exception in an error page, stock line")
            << u"mark_exception_page.html"_s << errorPage << RuleName::stockLine << Status::refused;
        // An error element outside an envelope refuses only under the salesperson rule; for the
        // stock line it tells nothing.
        const QString error = u"<Error>Sem saldo</Error>"_s;
        QTest::newRow("an error element without an envelope, salesperson")
            << u"mark_error_bare.xml"_s << error << RuleName::salesperson << Status::refused;
        QTest::newRow("an error element without an envelope, stock line")
            << u"mark_error_bare.xml"_s << error << RuleName::stockLine << Status::unknown;
        // The tag is never closed, so no XML parser could report it: the refusal has to come from
        // the text itself.
        QTest::newRow("<Fault in a text that is no XML, register save")
            << u"mark_fault_bare.txt"_s << u"Erro: <Fault> sem fim"_s << RuleName::registerSave
            << Status::refused;
        // No word of failure and no envelope: the change may or may not have been made, hence
        // unknown and not refused.
        const QString gateway = u"<html><body>502 Bad Gateway</body></html>"_s;
        QTest::newRow("a gateway's page, salesperson")
            << u"gateway_page.html"_s << gateway << RuleName::salesperson << Status::unknown;

        // Nested deeper than a walk goes: a fault may lie past the limit.
        const QString deep = nestedDeep(QString(), 300);
        // The fault sits behind 300 levels of nesting. The register save stays unknown, while the
        // salesperson rule still refuses by the words in the text.
        const QString deepBeforeFault = soapBody(deep + soapFault(u"Sem stock"_s));
        QTest::newRow("deep, then a fault, register save")
            << u"deep_before_fault.xml"_s << deepBeforeFault << RuleName::registerSave
            << Status::unknown;
        QTest::newRow("deep, then a fault, salesperson")
            << u"deep_before_fault.xml"_s << deepBeforeFault << RuleName::salesperson
            << Status::refused;
        // Here the fault carries none of those words, so neither of the two rules can tell and
        // both answer unknown.
        const QString deepBeforeBareFault =
            soapBody(deep + u"<Fault><Reason>Recusado</Reason></Fault>"_s);
        QTest::newRow("deep, then a fault without the marks, salesperson")
            << u"deep_before_bare_fault.xml"_s << deepBeforeBareFault << RuleName::salesperson
            << Status::unknown;
        QTest::newRow("deep, then a fault without the marks, stock line")
            << u"deep_before_bare_fault.xml"_s << deepBeforeBareFault << RuleName::stockLine
            << Status::unknown;
        // Even without a fault the answer is not done, because the walk did not reach the end of
        // the envelope.
        QTest::newRow("deep, no fault, register save")
            << u"deep_without_fault.xml"_s << soapResult(deep) << RuleName::registerSave
            << Status::unknown;
        // With the order turned round the fault comes before the limit and is found.
        QTest::newRow("a fault, then deep, register save")
            << u"fault_before_deep.xml"_s << soapBody(soapFault(u"Sem stock"_s) + deep)
            << RuleName::registerSave << Status::refused;

        // A value that only looks like markup is a value.
        QTest::newRow("a value that opens like markup, stock line")
            << u"change_markup_value.xml"_s
            << soapResult(u"<Table><Status>OK</Status><Nota>&lt;18 anos</Nota></Table>"_s)
            << RuleName::stockLine << Status::done;
    }
    void judge() {
        QFETCH(QString, name);
        QFETCH(QString, reply);
        QFETCH(RuleName, rule);
        // Ties the table to the fuzzers' seeds: a reply changed here without its file, or the
        // other way round, fails before anything is judged.
        QCOMPARE(seed(name), reply.toUtf8());
        // Compares with the status column of the current row.
        QTEST(PosChangeReply::judge(reply, ruleOf(rule)), "status");
    }

    // An absent reply and one of nothing but white space are different values of the optional, yet
    // both must end as unknown.
    void noAnswerTellsNothing_data() {
        QTest::addColumn<std::optional<QString>>("reply");
        QTest::newRow("none") << std::optional<QString>();
        QTest::newRow("blank") << std::optional<QString>(u" \r\n"_s);
    }
    void noAnswerTellsNothing() {
        QFETCH(std::optional<QString>, reply);
        QCOMPARE(PosChangeReply::judge(reply, PosReplyCheck::salesperson), Status::unknown);
    }
};

QTEST_GUILESS_MAIN(TstPosChangeReply)
#include "tst_pos_change_reply.moc"
