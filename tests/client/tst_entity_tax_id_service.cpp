// The VAT-number check: the local rules of each country, and VIES over real
// HTTPS against a stand-in on loopback that the test authority has signed.
#include "client/entity_tax_id_service.h"
#include "client/vies_check_vat.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/task_outcome.h"
#include "support/test_certificates.h"
#include "support/vies_stand_in.h"

#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(EntityTaxIdStatus)

char* toString(const EntityTaxIdStatus& status) {
    // Indexed by the enum's value, so the names must stand in the enum's order, and a new status
    // needs a name here before it can be printed.
    static const char* const names[] = {"empty",         "invalid",     "checked",
                                        "notRegistered", "unavailable", "unchecked"};
    // QTest releases the text with delete[], so it has to be a copy made by qstrdup(), not the
    // literal itself.
    return qstrdup(names[int(status)]);
}

// Lets a failed QCOMPARE print the whole result, for example "checked | ACME | RUA".
char* toString(const EntityTaxIdResult& result) {
    const char* status = toString(result.status);
    const QByteArray text =
        QByteArray(status) + " | " + result.name.toUtf8() + " | " + result.address.toUtf8();
    // The byte array above already holds a copy, so the status text can go; nobody else would free
    // it.
    delete[] status;
    return qstrdup(text.constData());
}

namespace {

// The reader is expected to go by these namespaces and not by prefixes: the helpers below write
// env: and v:, and some rows use others.
const QString kSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kTypes = QStringLiteral("urn:ec.europa.eu:taxud:vies:services:checkVat:types");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
// A Portuguese number whose check digit is right.
const QString kNumber = QStringLiteral("501964843");
const QString kName = QStringLiteral("ACME COMERCIO LDA");
// The line break is part of the address and has to come back unchanged.
const QString kAddress = QStringLiteral("RUA DO OURO 1\n1100-060 LISBOA");

// The body goes in as it is, without escaping, so callers can pass markup. Another namespace can
// be given to build an envelope that must be refused.
QString envelopeOf(const QString& body, const QString& ns = kSoap11) {
    return QStringLiteral("<env:Envelope xmlns:env=\"") + ns +
           QStringLiteral("\"><env:Header/><env:Body>") + body +
           QStringLiteral("</env:Body></env:Envelope>");
}

// Wraps the fields in an answer element; the fields must carry the v: prefix to be in its
// namespace.
QString responseOf(const QString& fields, const QString& ns = kTypes) {
    return QStringLiteral("<v:checkVatResponse xmlns:v=\"") + ns + QStringLiteral("\">") + fields +
           QStringLiteral("</v:checkVatResponse>");
}

// The value is not escaped either, which lets rows put entities, CDATA or whole elements inside a
// field.
QString field(const QString& name, const QString& value) {
    return QStringLiteral("<v:%1>%2</v:%1>").arg(name, value);
}

// An answer repeats the country and number it is about, and the service compares them with what it
// asked. The defaults match a check of kNumber.
QString echoOf(const QString& code = QStringLiteral("PT"), const QString& number = kNumber) {
    return field(QStringLiteral("countryCode"), code) + field(QStringLiteral("vatNumber"), number);
}

// A complete answer with matching echo; callers choose the text of "valid" and may replace the
// name and address.
QString answerOf(const QString& valid, const QString& name = kName,
                 const QString& address = kAddress) {
    return envelopeOf(responseOf(echoOf() + field(QStringLiteral("valid"), valid) +
                                 field(QStringLiteral("name"), name) +
                                 field(QStringLiteral("address"), address)));
}

// Opens and closes the same number of elements, so the text stays well-formed and depth is the one
// thing that can make it fail.
QString nested(int depth) {
    return QStringLiteral("<x>").repeated(depth) + QStringLiteral("deep") +
           QStringLiteral("</x>").repeated(depth);
}

}  // namespace

class TstEntityTaxIdService : public QObject {
    Q_OBJECT

  public:
    TstEntityTaxIdService() { trustTestCa(); }

  private:
    // Declared before the service, so it is destroyed after it even if cleanup() did not run.
    std::unique_ptr<ViesStandIn> m_vies;
    std::unique_ptr<EntityTaxIdService> m_service;

    // Runs a check to its end. Tests that need to act while a check is in flight call the service
    // directly.
    EntityTaxIdResult validate(const QString& country, const QString& number) {
        return POS_AWAIT(m_service->validate(country, number));
    }

  private slots:
    void init() {
        m_vies = std::make_unique<ViesStandIn>();
        QVERIFY(m_vies->start());
        m_service = std::make_unique<EntityTaxIdService>(m_vies->endpoint());
    }

    void cleanup() {
        m_service.reset();
        m_vies.reset();
    }

    void codeAndBareNumber_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("bare");
        // Blanks, points and dashes are dropped, letters raised to capitals and the country prefix
        // removed: " pt 501.964-843 " gives 501964843.
        QTest::newRow("prefix, blanks, points, dashes") << "pt"
                                                        << " pt 501.964-843 "
                                                        << "PT"
                                                        << "501964843";
        // Greece is given as GR but asked about as EL, so the country code is translated as well
        // as trimmed.
        QTest::newRow("Greece as EL, prefix EL") << " gr "
                                                 << "EL 094259216"
                                                 << "EL"
                                                 << "094259216";
        // Either Greek prefix is removed, although the code itself becomes EL.
        QTest::newRow("Greece as EL, prefix GR") << "GR"
                                                 << "gr094259216"
                                                 << "EL"
                                                 << "094259216";
        QTest::newRow("slashes and tabs") << "DE"
                                          << "DE/123 456\t789"
                                          << "DE"
                                          << "123456789";
        // One prefix is removed, not a run of them: "FR FR123" leaves FR123.
        QTest::newRow("the prefix goes once") << "FR"
                                              << "FR FR123"
                                              << "FR"
                                              << "FR123";
        // The U belongs to the number, so AT alone is taken off.
        QTest::newRow("Austrian U stays") << "at"
                                          << "atu12345678"
                                          << "AT"
                                          << "U12345678";
    }

    void codeAndBareNumber() {
        QFETCH(QString, country);
        QFETCH(QString, number);
        QFETCH(QString, code);
        QFETCH(QString, bare);
        QCOMPARE(EntityTaxIdService::countryCode(country), code);
        QCOMPARE(EntityTaxIdService::normalize(country, number), bare);
    }

    void localRules_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("expected");  // 1 valid, 0 not valid, -1 no rule
        // A blank number passes the rules; validate() reports it as empty instead.
        QTest::newRow("blank passes") << "PT"
                                      << "  " << 1;
        // Differs from a blank: something was written, but nothing is left once the prefix is
        // gone.
        QTest::newRow("only a prefix") << "PT"
                                       << "PT" << 0;
        // A capital letter, but outside A-Z, so a general test for letters would wrongly let it
        // by.
        QTest::newRow("a letter outside A-Z") << "PT"
                                              << "50196484\u00C9" << 0;
        // The first eight digits are weighted 9 down to 2: 45+0+7+54+30+16+24+8 = 184. 184 mod 11
        // is 8, and 11 - 8 gives the check digit 3.
        QTest::newRow("PT valid") << "PT"
                                  << "PT 501.964-843" << 1;
        QTest::newRow("PT wrong check digit") << "PT"
                                              << "501964844" << 0;
        // The sum is 139, which leaves 7, and 11 - 7 gives the check digit 4.
        QTest::newRow("PT valid, remainder 7") << "PT"
                                               << "503504564" << 1;
        // 11 - r is 11 for a remainder of 0 and 10 for 1: the check digit is 0.
        QTest::newRow("PT remainder 0, check digit 0") << "PT"
                                                       << "509123430" << 1;
        // The sum is 154, exactly 14 times 11, so the last digit has to be 0.
        QTest::newRow("PT remainder 0, check digit 1") << "PT"
                                                       << "509123431" << 0;
        // The sum is 188, which leaves 1; this also calls for a 0.
        QTest::newRow("PT remainder 1, check digit 0") << "PT"
                                                       << "234567830" << 1;
        QTest::newRow("PT remainder 1, check digit 1") << "PT"
                                                       << "234567831" << 0;
        // The check digit is right (36 mod 11 is 3, and 11 - 3 is 8), so the first digit is the
        // sole reason to refuse it.
        QTest::newRow("PT first digit 4") << "PT"
                                          << "400000008" << 0;
        QTest::newRow("PT final consumer 0") << "PT"
                                             << "999999990" << 1;
        // The check digit rule would ask for 0 here, since the sum 396 divides by 11. The number
        // passes as an exception of its own.
        QTest::newRow("PT final consumer 9") << "PT"
                                             << "999999999" << 1;
        QTest::newRow("PT letters") << "PT"
                                    << "50196484A" << 0;
        QTest::newRow("PT eight digits") << "PT"
                                         << "50196484" << 0;
        // Every second digit is doubled, and a 10 counts as 1: 12 from the plain digits and 11
        // from the doubled ones make 23, so 7 brings it to 30.
        QTest::newRow("IT valid") << "IT"
                                  << "IT00743110157" << 1;
        QTest::newRow("IT wrong check digit") << "IT"
                                              << "00743110158" << 0;
        QTest::newRow("IT letters") << "IT"
                                    << "0074311015A" << 0;
        // The last two digits are 97 less the remainder of the first eight: 4031707 mod 97 is 96,
        // which gives 01.
        QTest::newRow("BE valid") << "BE"
                                  << "BE 0403.170.701" << 1;
        QTest::newRow("BE wrong remainder") << "BE"
                                            << "0403170702" << 0;
        // The leading zero has to be written; nine digits are not filled up to ten.
        QTest::newRow("BE nine digits") << "BE"
                                        << "403170701" << 0;
        // The last two digits are the remainder of the first six: 150274 mod 89 is 42.
        QTest::newRow("LU valid") << "LU"
                                  << "LU15027442" << 1;
        QTest::newRow("LU wrong remainder") << "LU"
                                            << "15027443" << 0;
        QTest::newRow("FR digits") << "FR"
                                   << "FR40303265045" << 1;
        // The first two characters may be letters or digits; nine digits follow.
        QTest::newRow("FR letters first") << "FR"
                                          << "K7399859412" << 1;
        QTest::newRow("FR ten characters") << "FR"
                                           << "4030326504" << 0;
        // The remainder by 23 picks the letter: 12345678 mod 23 is 14, which stands for Z.
        QTest::newRow("ES DNI") << "ES"
                                << "12345678Z" << 1;
        QTest::newRow("ES DNI wrong letter") << "ES"
                                             << "12345678A" << 0;
        // X counts as 0 in front of the digits: 1234567 mod 23 is 19, which stands for L.
        QTest::newRow("ES NIE") << "ES"
                                << "X1234567L" << 1;
        QTest::newRow("ES company, digit last") << "ES"
                                                << "B12345678" << 1;
        // A company number may end in a letter from A to J as well as in a digit; the next row
        // shows K refused.
        QTest::newRow("ES company, letter last") << "ES"
                                                 << "Q1234567J" << 1;
        QTest::newRow("ES company, letter past J") << "ES"
                                                   << "B1234567K" << 0;
        // The last letter would be allowed, so it is the first letter, I, that is refused.
        QTest::newRow("ES letter I first") << "ES"
                                           << "I1234567A" << 0;
        // Nine digits, a B and two more digits; the next row has an A in the place of the B.
        QTest::newRow("NL valid") << "NL"
                                  << "NL123456789B01" << 1;
        QTest::newRow("NL without B") << "NL"
                                      << "123456789A01" << 0;
        QTest::newRow("IE one letter") << "IE"
                                       << "1234567T" << 1;
        QTest::newRow("IE two letters") << "IE"
                                        << "1234567TW" << 1;
        // Here the second character is a letter, with five digits after it, where the two rows
        // above have seven digits in a row.
        QTest::newRow("IE old form") << "IE"
                                     << "1A12345BC" << 1;
        QTest::newRow("IE six digits") << "IE"
                                       << "123456T" << 0;
        QTest::newRow("AT with U") << "AT"
                                   << "ATU12345678" << 1;
        // The U may be left out locally; validate() adds it before asking, as askedAbout() shows.
        QTest::newRow("AT without U") << "AT"
                                      << "12345678" << 1;
        QTest::newRow("AT seven digits") << "AT"
                                         << "U1234567" << 0;
        // No rule is a third outcome, neither right nor wrong, and it leaves the decision to the
        // remote check.
        QTest::newRow("DE has no rule") << "DE"
                                        << "1" << -1;
        QTest::newRow("EL has no rule") << "gr"
                                        << "EL094259216" << -1;
        QTest::newRow("US has no rule") << "US"
                                        << "ABC123" << -1;
        // The test of characters comes before the question whether the country has a rule, so
        // markup is refused for DE too.
        QTest::newRow("no rule, still only A-Z and 0-9") << "DE"
                                                         << "12<3>" << 0;
    }

    void localRules() {
        QFETCH(QString, country);
        QFETCH(QString, number);
        QFETCH(int, expected);
        const std::optional<bool> valid = EntityTaxIdService::locallyValid(country, number);
        // Folds the optional into the table's numbers, with -1 for no value.
        QCOMPARE(valid.has_value() ? int(*valid) : -1, expected);
    }

    void localOutcomes_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("number");
        QTest::addColumn<EntityTaxIdStatus>("status");
        QTest::newRow("empty") << "PT"
                               << "" << EntityTaxIdStatus::empty;
        // A blank number is settled before the country is looked at; otherwise US would give
        // unchecked.
        QTest::newRow("blank, any country") << "US"
                                            << " \t " << EntityTaxIdStatus::empty;
        QTest::newRow("check digit wrong") << "PT"
                                           << "501964844" << EntityTaxIdStatus::invalid;
        QTest::newRow("letters for IT") << "IT"
                                        << "ABC" << EntityTaxIdStatus::invalid;
        // A country without a local rule still refuses these characters, so they do not reach a
        // request.
        QTest::newRow("markup for DE") << "DE"
                                       << "DE<1>" << EntityTaxIdStatus::invalid;
        // There is no service to ask about this country, so the result is unchecked and not
        // unavailable.
        QTest::newRow("not in VIES") << "US"
                                     << "ABC123XYZ" << EntityTaxIdStatus::unchecked;
        QTest::newRow("no country") << ""
                                    << "123" << EntityTaxIdStatus::unchecked;
        // Counts as checked without a request and therefore has no name or address.
        QTest::newRow("final consumer 0") << "PT"
                                          << "999999990" << EntityTaxIdStatus::checked;
        QTest::newRow("final consumer 9") << "pt"
                                          << "PT 999 999 999" << EntityTaxIdStatus::checked;
    }

    void localOutcomes() {
        QFETCH(QString, country);
        QFETCH(QString, number);
        QFETCH(EntityTaxIdStatus, status);
        QCOMPARE(validate(country, number), (EntityTaxIdResult{status, {}, {}}));
        // The point of all these rows: the outcome was reached without the network.
        QVERIFY(m_vies->requests().isEmpty());
    }

    void requestOnTheWire() {
        m_vies->registerNumber(QStringLiteral("PT"), kNumber, kName, kAddress);
        QCOMPARE(validate(QStringLiteral("pt"), QStringLiteral("PT 501 964 843")),
                 (EntityTaxIdResult{EntityTaxIdStatus::checked, kName, kAddress}));

        QCOMPARE(m_vies->requests().size(), 1);
        const RecordedRequest& request = m_vies->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, m_vies->endpoint().path().toUtf8());
        QCOMPARE(request.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        QCOMPARE(request.header("Accept"), QByteArray("text/xml"));
        // The header's value is a pair of quotation marks, not a header left empty.
        QCOMPARE(request.header("SOAPAction"), QByteArray("\"\""));
        // The body is compared byte for byte, so a change in layout, attribute order or line
        // breaks shows up here.
        QCOMPARE(request.body,
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
                            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                            "<checkVat xmlns=\"urn:ec.europa.eu:taxud:vies:services:checkVat:"
                            "types\"><countryCode>PT</countryCode><vatNumber>501964843</vatNumber>"
                            "</checkVat></soap:Body></soap:Envelope>"));
    }

    void requestEscapesItsValues() {
        const QByteArray body =
            ViesCheckVat::request(QStringLiteral("P&T"), QStringLiteral("<1></vatNumber>"));
        QVERIFY(body.contains("<countryCode>P&amp;T</countryCode>"));
        // The text </vatNumber> in a value must not close the element. Escaping "<" is enough for
        // that; ">" may stay as it is in XML text.
        QVERIFY(body.contains("<vatNumber>&lt;1>&lt;/vatNumber></vatNumber>"));
    }

    void askedAbout_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("sentCode");
        QTest::addColumn<QString>("sentNumber");
        QTest::newRow("PT written loosely") << "PT"
                                            << "PT 501.964-843"
                                            << "PT"
                                            << "501964843";
        QTest::newRow("gr in lower case") << "gr"
                                          << "094259216"
                                          << "EL"
                                          << "094259216";
        QTest::newRow("GR with prefix GR") << "GR"
                                           << "GR094259216"
                                           << "EL"
                                           << "094259216";
        // Typed without the U, but asked about with it, as the next row is.
        QTest::newRow("AT gains its U") << "AT"
                                        << "12345678"
                                        << "AT"
                                        << "U12345678";
        QTest::newRow("AT with ATU") << "AT"
                                     << "ATU12345678"
                                     << "AT"
                                     << "U12345678";
        QTest::newRow("DE, no local rule") << "DE"
                                           << "DE 123 456 789"
                                           << "DE"
                                           << "123456789";
        QTest::newRow("XI") << "XI"
                            << "XI123456789"
                            << "XI"
                            << "123456789";
    }

    void askedAbout() {
        QFETCH(QString, country);
        QFETCH(QString, number);
        QFETCH(QString, sentCode);
        QFETCH(QString, sentNumber);
        // Registers the cleaned pair alone, so a code or number sent in another form would come
        // back as not registered.
        m_vies->registerNumber(sentCode, sentNumber, kName, kAddress);
        QCOMPARE(validate(country, number),
                 (EntityTaxIdResult{EntityTaxIdStatus::checked, kName, kAddress}));
        QCOMPARE(m_vies->requests().size(), 1);
        const ViesStandIn::Asked asked = ViesStandIn::askedIn(m_vies->requests().first());
        QCOMPARE(asked.countryCode, sentCode);
        QCOMPARE(asked.vatNumber, sentNumber);
    }

    void austrianEchoWithoutU() {
        // The service asks about U12345678 and the reply speaks of 12345678. The echo must match
        // what was sent, not what was typed, so the reply is not used.
        m_vies->enqueue(ScriptedReply::text(
            ViesStandIn::answer(QStringLiteral("AT"), QStringLiteral("12345678"), true, kName)));
        QCOMPARE(validate(QStringLiteral("AT"), QStringLiteral("12345678")).status,
                 EntityTaxIdStatus::unavailable);
    }

    void unregisteredNumber() {
        QCOMPARE(validate(QStringLiteral("PT"), kNumber),
                 (EntityTaxIdResult{EntityTaxIdStatus::notRegistered, {}, {}}));
    }

    void remoteAnswers_data() {
        // Bytes and not text, so that one row can hold a body that is not valid UTF-8.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<EntityTaxIdStatus>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        const auto checked = EntityTaxIdStatus::checked;
        const auto unavailable = EntityTaxIdStatus::unavailable;
        // Shortens the rows below; the name and address default to empty, which is what a result
        // without details has to show.
        const auto row = [](const char* name, const QString& body, int httpStatus,
                            EntityTaxIdStatus status, const QString& shownName = {},
                            const QString& shownAddress = {}) {
            QTest::newRow(name) << body.toUtf8() << httpStatus << status << shownName
                                << shownAddress;
        };
        const QString fault = QStringLiteral(
            "<env:Fault><faultcode>env:Server</faultcode>"
            "<faultstring>MS_MAX_CONCURRENT_REQ</faultstring></env:Fault>");
        const QString validTrue = field(QStringLiteral("valid"), QStringLiteral("true"));
        const QString named = field(QStringLiteral("name"), kName);

        row("valid", answerOf(QStringLiteral("true")), 200, checked, kName, kAddress);
        row("valid as 1", answerOf(QStringLiteral("1")), 200, checked, kName, kAddress);
        row("not valid", answerOf(QStringLiteral("false")), 200, EntityTaxIdStatus::notRegistered);
        row("not valid as 0", answerOf(QStringLiteral("0")), 200, EntityTaxIdStatus::notRegistered);
        // Neither true nor false can be read from "yes". Reporting not registered would claim
        // something the answer does not say.
        row("valid unreadable", answerOf(QStringLiteral("yes")), 200, unavailable);
        row("valid missing", envelopeOf(responseOf(echoOf() + named)), 200, unavailable);
        row("fault", envelopeOf(fault), 200, unavailable);
        // The answer alone would pass; the fault beside it spoils it.
        row("fault beside an answer", envelopeOf(responseOf(echoOf() + validTrue) + fault), 200,
            unavailable);
        row("fault, status 500", envelopeOf(fault), 500, unavailable);
        // The HTTP status counts as well as the content: a good answer with status 500 is not
        // used.
        row("valid answer, status 500", answerOf(QStringLiteral("true")), 500, unavailable);
        row("blank, status 503", QString(), 503, unavailable);
        // One digit differs from the number asked about, so a true answer about it says nothing of
        // kNumber.
        row("another number echoed",
            envelopeOf(responseOf(echoOf(QStringLiteral("PT"), QStringLiteral("501964844")) +
                                  validTrue + named)),
            200, unavailable);
        row("another country echoed",
            envelopeOf(responseOf(echoOf(QStringLiteral("ES")) + validTrue + named)), 200,
            unavailable);
        row("nothing echoed", envelopeOf(responseOf(validTrue + named)), 200, unavailable);
        // Blanks and line breaks around the echo are trimmed before the comparison.
        row("echo with blanks around",
            envelopeOf(responseOf(echoOf(QStringLiteral(" PT "), QStringLiteral("\n501964843 ")) +
                                  validTrue + named)),
            200, checked, kName);
        // The attribute is known by its namespace, here once as xsi: and once as i:, and both
        // "true" and " 1 " set it. The text inside a nil element is ignored.
        row("nil name and address",
            envelopeOf(responseOf(echoOf() + validTrue +
                                  QStringLiteral("<v:name xsi:nil=\"true\" xmlns:xsi=\"%1\"/>"
                                                 "<v:address i:nil=\" 1 \" xmlns:i=\"%1\">"
                                                 "ignored</v:address>")
                                      .arg(kXsi))),
            200, checked);
        // A nil attribute in another namespace, or in none, has no effect, so both texts are kept.
        row("nil of another namespace",
            envelopeOf(responseOf(echoOf() + validTrue +
                                  QStringLiteral("<v:name o:nil=\"true\" xmlns:o=\"urn:other\">"
                                                 "ACME</v:name><v:address nil=\"true\">"
                                                 "RUA</v:address>"))),
            200, checked, QStringLiteral("ACME"), QStringLiteral("RUA"));
        row("dashed name, point address",
            answerOf(QStringLiteral("true"), QStringLiteral("---"), QStringLiteral(".")), 200,
            checked);
        // A value made up of nothing but dashes, points and blanks counts as empty; the address
        // beside it is kept.
        row("dashes, points and blanks",
            answerOf(QStringLiteral("true"), QStringLiteral(" - . -\n")), 200, checked, QString(),
            kAddress);
        // The entity is decoded, the CDATA part is taken literally and the outer blanks go,
        // leaving "A & B <Lda>".
        row("entities and CDATA",
            answerOf(QStringLiteral("true"), QStringLiteral(" A &amp; B <![CDATA[<Lda>]]> ")), 200,
            checked, QStringLiteral("A & B <Lda>"), kAddress);
        // No prefix at all, but the same namespace, so it is accepted. The missing address comes
        // out empty.
        row("answer in the default namespace",
            envelopeOf(QStringLiteral("<checkVatResponse xmlns=\"%1\"><countryCode>PT</countryCode>"
                                      "<vatNumber>501964843</vatNumber><valid>true</valid>"
                                      "<name>ACME</name></checkVatResponse>")
                           .arg(kTypes)),
            200, checked, QStringLiteral("ACME"));
        // An element without a prefix does not inherit the namespace of v:, so these fields are
        // strangers to the answer and nothing is read from them.
        row("fields outside the types namespace",
            envelopeOf(responseOf(QStringLiteral("<countryCode>PT</countryCode><vatNumber>"
                                                 "501964843</vatNumber><valid>true</valid>"))),
            200, unavailable);
        row("SOAP 1.2 envelope",
            envelopeOf(responseOf(echoOf() + validTrue),
                       QStringLiteral("http://www.w3.org/2003/05/soap-envelope")),
            200, unavailable);
        // Built by hand because envelopeOf() would put the Body in the envelope's own namespace.
        row("body in another namespace",
            QStringLiteral("<env:Envelope xmlns:env=\"%1\" xmlns:o=\"urn:other\"><o:Body>")
                    .arg(kSoap11) +
                responseOf(echoOf() + validTrue) + QStringLiteral("</o:Body></env:Envelope>"),
            200, unavailable);
        // The same name without its last part, ":types"; a near match is not enough.
        row("answer in another namespace",
            envelopeOf(responseOf(echoOf() + validTrue,
                                  QStringLiteral("urn:ec.europa.eu:taxud:vies:services:checkVat"))),
            200, unavailable);
        row("root is not an envelope",
            QStringLiteral("<env:Body xmlns:env=\"%1\">").arg(kSoap11) +
                responseOf(echoOf() + validTrue) + QStringLiteral("</env:Body>"),
            200, unavailable);
        row("not XML", QStringLiteral("<html><body>Service Unavailable"), 200, unavailable);
        row("blank", QString(), 200, unavailable);
        // 300 elements inside the name. Everything else is correct, so it is the depth that makes
        // the reply unusable.
        row("nested too deep", answerOf(QStringLiteral("true"), nested(300)), 200, unavailable);

        QByteArray badUtf8 = answerOf(QStringLiteral("true")).toUtf8();
        // 0xC3 opens a two-byte sequence, but 0x28 cannot continue one. The row is added directly,
        // since the helper takes a QString and would encode it afresh.
        badUtf8.replace(kName.toUtf8(), QByteArray("ACME \xC3\x28"));
        QTest::newRow("not UTF-8") << badUtf8 << 200 << unavailable << QString() << QString();
    }

    void remoteAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(EntityTaxIdStatus, status);
        QFETCH(QString, name);
        QFETCH(QString, address);
        m_vies->enqueue(ScriptedReply::bytes(body, "text/xml;charset=UTF-8", httpStatus));
        QCOMPARE(validate(QStringLiteral("PT"), kNumber),
                 (EntityTaxIdResult{status, name, address}));
        // An unusable answer is not asked for again: one request, whatever came back.
        QCOMPARE(m_vies->requests().size(), 1);
    }

    void connectionDropped() {
        // The HTTP client itself tries a dropped request again on a new connection.
        for (int i = 0; i < 3; ++i) {
            m_vies->enqueue(ScriptedReply::closeConnection());
        }
        QCOMPARE(validate(QStringLiteral("PT"), kNumber).status, EntityTaxIdStatus::unavailable);
    }

    // The limit runs on the process clock: the check waits for the answer up
    // to it and not a moment longer.
    void noAnswerWithinTheLimit() {
        ManualClock clock;
        // Installed before the service is made, so that the check's limit is counted on this
        // clock.
        ScopedClock scoped(clock);
        m_service = std::make_unique<EntityTaxIdService>(m_vies->endpoint(), 1500ms);
        m_vies->registerNumber(QStringLiteral("PT"), kNumber, kName, kAddress);
        m_vies->holdNext();
        const auto check = startTask(m_service->validate(QStringLiteral("PT"), kNumber));
        // The request must have arrived before time moves, or the limit could run out on a check
        // that had not yet asked.
        POS_TRY_VERIFY(m_vies->holding());
        clock.advance(1499ms);
        // Gives a limit that fired too early the chance to show itself; without this the next line
        // would prove little.
        runQueuedEvents();
        QVERIFY(!check->done);
        // 1499 ms and this one make up the limit of 1500 ms.
        clock.advance(1ms);
        POS_TRY_VERIFY(check->done);
        QCOMPARE(check->value->status, EntityTaxIdStatus::unavailable);
        QCOMPARE(m_vies->requests().size(), 1);

        // The check that ran out is no longer in flight: the next one asks again.
        QCOMPARE(validate(QStringLiteral("PT"), kNumber).status, EntityTaxIdStatus::checked);
        QCOMPARE(m_vies->requests().size(), 2);
    }

    // A check that ran out hangs up: the answer that comes later reaches no
    // connection, and what it says changes nothing.
    void answerAfterTheLimit() {
        ManualClock clock;
        ScopedClock scoped(clock);
        m_service = std::make_unique<EntityTaxIdService>(m_vies->endpoint(), 200ms);
        m_vies->registerNumber(QStringLiteral("PT"), kNumber, kName, kAddress);
        m_vies->holdNext();
        const auto check = startTask(m_service->validate(QStringLiteral("PT"), kNumber));
        POS_TRY_VERIFY(m_vies->holding());
        // Seen open first, so that finding it closed later really means that the check hung up.
        QVERIFY(m_vies->heldConnectionOpen());
        clock.advance(200ms);
        POS_TRY_VERIFY(check->done);
        QCOMPARE(check->value->status, EntityTaxIdStatus::unavailable);

        POS_TRY_VERIFY(!m_vies->heldConnectionOpen());
        // There is no connection left to send the held answer on, which the false result reports.
        QVERIFY(!m_vies->releaseHeld());
        runQueuedEvents();
        QCOMPARE(check->value->status, EntityTaxIdStatus::unavailable);
        QCOMPARE(m_vies->requests().size(), 1);
    }

    void overlappingChecksShareOneRequest() {
        m_vies->registerNumber(QStringLiteral("PT"), kNumber, kName, kAddress);
        // All three checks start when they are called, before any is awaited, and so they overlap.
        QCoro::Task<EntityTaxIdResult> first = m_service->validate(QStringLiteral("PT"), kNumber);
        // Written differently, but it cleans up to the same PT and 501964843, and that is what
        // makes two checks one.
        QCoro::Task<EntityTaxIdResult> second =
            m_service->validate(QStringLiteral(" pt"), QStringLiteral("PT 501.964.843"));
        QCoro::Task<EntityTaxIdResult> other =
            m_service->validate(QStringLiteral("PT"), QStringLiteral("503504564"));

        const EntityTaxIdResult expected{EntityTaxIdStatus::checked, kName, kAddress};
        // The later check is awaited before the one that started the request, so a shared answer
        // must not depend on who waits first.
        QCOMPARE(POS_AWAIT(std::move(second)), expected);
        QCOMPARE(POS_AWAIT(std::move(first)), expected);
        QCOMPARE(POS_AWAIT(std::move(other)).status, EntityTaxIdStatus::notRegistered);
        // One request for the first two together and one for the other number.
        QCOMPARE(m_vies->requests().size(), 2);

        // A finished check is not remembered.
        QCOMPARE(validate(QStringLiteral("PT"), kNumber), expected);
        QCOMPARE(m_vies->requests().size(), 3);
    }

    void untrustedCertificateIsRefused() {
        ViesStandIn impostor(ViesStandIn::Certificate::Untrusted);
        QVERIFY(impostor.start());
        // Registered here too, so the check would succeed if the certificate were accepted.
        impostor.registerNumber(QStringLiteral("PT"), kNumber, kName, kAddress);
        EntityTaxIdService service(impostor.endpoint());
        QCOMPARE(POS_AWAIT(service.validate(QStringLiteral("PT"), kNumber)).status,
                 EntityTaxIdStatus::unavailable);
        // The TLS handshake fails before any HTTP is sent, so the number does not reach the
        // impostor.
        QVERIFY(impostor.requests().isEmpty());
    }

    void plainHttpIsNotUsed() {
        // A bare TCP listener is enough: the test asks whether anyone connects, not what is said.
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        QUrl endpoint = m_vies->endpoint();
        // Just the scheme and port change, so the address would lead to the listener if http were
        // allowed.
        endpoint.setScheme(QStringLiteral("http"));
        endpoint.setPort(listener.serverPort());
        // With the clock standing still, a check that asked the listener would
        // wait for its answer or its limit; this one ends without asking.
        ManualClock clock;
        ScopedClock scoped(clock);
        EntityTaxIdService service(endpoint, 300ms);
        const auto check = startTask(service.validate(QStringLiteral("PT"), kNumber));
        runQueuedEvents();
        QVERIFY(check->done);
        QCOMPARE(check->value->status, EntityTaxIdStatus::unavailable);
        QVERIFY(!listener.hasPendingConnections());
    }

    void disposeEndsChecksInFlight() {
        // An answer on its way: a check that outlived the service would take it.
        m_vies->enqueue(ScriptedReply::text(answerOf(QStringLiteral("true")))
                            .after(EntityTaxIdService::kTimeout / 2));
        QCoro::Task<EntityTaxIdResult> running = m_service->validate(QStringLiteral("PT"), kNumber);
        // Waits until the request has arrived, so that dispose() meets a check that is truly in
        // flight.
        POS_TRY_COMPARE(m_vies->requests().size(), 1);
        m_service->dispose();
        // The waiting caller still gets a result: dispose() ends the check as unavailable, and the
        // valid answer on its way is not used.
        QCOMPARE(POS_AWAIT(std::move(running)).status, EntityTaxIdStatus::unavailable);

        // Closed: nothing more is asked, the local answers stay.
        QCOMPARE(validate(QStringLiteral("PT"), QStringLiteral("503504564")).status,
                 EntityTaxIdStatus::unavailable);
        // The local rules need no connection, so a wrong check digit is still reported as such
        // after closing.
        QCOMPARE(validate(QStringLiteral("PT"), QStringLiteral("501964844")).status,
                 EntityTaxIdStatus::invalid);
        QCOMPARE(validate(QStringLiteral("PT"), QStringLiteral("999999990")).status,
                 EntityTaxIdStatus::checked);
        // Still the request from before dispose(); none of the three later checks added one.
        QCOMPARE(m_vies->requests().size(), 1);
    }

    void serviceGoneWhileChecking() {
        // No answer will come, so it is the end of the service that has to finish both checks.
        m_vies->enqueue(ScriptedReply::silence());
        QCoro::Task<EntityTaxIdResult> running = m_service->validate(QStringLiteral("PT"), kNumber);
        QCoro::Task<EntityTaxIdResult> sharing = m_service->validate(QStringLiteral("PT"), kNumber);
        // Both calls share this request, so the destructor has two waiting callers to release.
        POS_TRY_COMPARE(m_vies->requests().size(), 1);
        // Unlike dispose(), this leaves no service behind. The tasks awaited below must still
        // finish, without touching the destroyed object.
        m_service.reset();
        QCOMPARE(POS_AWAIT(std::move(running)).status, EntityTaxIdStatus::unavailable);
        QCOMPARE(POS_AWAIT(std::move(sharing)).status, EntityTaxIdStatus::unavailable);
    }
};

// Needs no display, just the event loop that the sockets and tasks run on.
QTEST_GUILESS_MAIN(TstEntityTaxIdService)
#include "tst_entity_tax_id_service.moc"
