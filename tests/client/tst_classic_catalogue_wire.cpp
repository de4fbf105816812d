// The sales terminal's catalogue read over real HTTPS from the test back
// office: the layout gives the families and their articles, the catalogue
// their pictures, and only the layout can make the load fail.
#include "client/classic_pos_repository.h"
#include "foundation/pos_exception.h"
#include "support/back_office_actions.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives ClassicPosRepository through whole loads against a test server, then checks both what the
// repository holds and what went over the wire. init() builds a new office with the sample shop
// and four chosen pictures, and session() gives the signed-in data a repository is made from. A
// load asks the layout route first and the catalogue route second, so a test can script a reply on
// one route and leave the other alone. loadError() turns the outcome into text, empty for success,
// and the tests then compare families, articles, pictures and recorded requests.
const QString kLayoutRoute = QStringLiteral("Mob:POS.XML");
const QString kCatalogueRoute = QStringLiteral("Mob:POS.Catalog");

// Takes the task by value, so the coroutine frame owns it for as long as it waits. A PosException
// becomes its user text and success a null string; other exceptions pass through to the caller.
QCoro::Task<QString> errorOf(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const PosException& error) {
        co_return error.userText();
    }
    co_return QString();
}

QString loadError(ClassicPosRepository& repository) {
    return POS_AWAIT(errorOf(repository.loadLayout()));
}

// Flattens articles to "reference address", with "-" where there is no picture, so one list
// comparison checks order, references and pictures together. An ftp picture, for instance, shows
// as "ENTREGA -".
QStringList picturesOf(const QList<ClassicArticle>& articles) {
    QStringList out;
    for (const ClassicArticle& article : articles) {
        out.append(article.reference + u' ' +
                   (article.image ? article.image->toString() : QStringLiteral("-")));
    }
    return out;
}

// The codes run in the order of the families; a family added by a test is expected to come next,
// as "4".
const QList<ClassicCategory> kShopCategories = {
    {"1", "Bebidas"}, {"2", "Cozinha"}, {"3", "Serviços"}};

}  // namespace

// Registers the type with Qt's meta-type system, through which addColumn() and QFETCH carry the
// replies from the data rows to the tests.
Q_DECLARE_METATYPE(ScriptedReply)

class TstClassicCatalogueWire : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;

    // Needs the office made by init(), so it can be called from a test but not before one.
    GlobalData session() const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        // The ampersand is deliberate: it must reach the wire as KEY&amp;1, which the end-to-end
        // test looks for in the layout request.
        fields.sessao = QStringLiteral("KEY&1");
        fields.caminho = QStringLiteral("http://fotos.example.com:8080/pos/");
        return m_office->session(fields);
    }

    QList<RecordedRequest> requestsOn(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

    // Changes each product with this reference, and does nothing if none has it.
    void setPicture(const QString& reference, const QString& image) {
        for (BackOfficeWorld::Product& product : m_office->server().world().products) {
            if (product.reference == reference) {
                product.image = image;
            }
        }
    }

  private slots:
    // Runs before each test and each data row. The world is filled before the server starts, so
    // the first request already meets the finished shop.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        BackOfficeActions::openSampleShop(m_office->server());
        // One picture of each kind: a relative path with backslashes, a full http address, a lone
        // point and an ftp address. The first two give a picture, the last two none.
        setPicture(QStringLiteral("CAFE"), QStringLiteral("img\\cafe.png"));
        setPicture(QStringLiteral("AGUA"), QStringLiteral("http://cdn.example.com/agua.png"));
        setPicture(QStringLiteral("TOSTA"), QStringLiteral("."));
        setPicture(QStringLiteral("ENTREGA"), QStringLiteral("ftp://cdn.example.com/entrega.png"));
        QVERIFY(m_office->server().start());
    }
    // Dropping the office also drops its recorded requests and any scripted reply left in the
    // queue, so the counts of the next test start from nothing.
    void cleanup() { m_office.reset(); }

    void catalogueIsReadEndToEnd() {
        ClassicPosRepository repository(session());
        // Making a repository reads nothing; the families come with the first load.
        QVERIFY(repository.categories().isEmpty());
        QCOMPARE(loadError(repository), QString());

        QCOMPARE(repository.categories(), kShopCategories);
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("1"))),
                 QStringList({"CAFE https://fotos.example.com:8080/img/cafe.png",
                              "AGUA https://cdn.example.com/agua.png"}));
        // picturesOf() shows just the reference and the picture, so one article is compared whole
        // to cover its name and family code too.
        QCOMPARE(repository.articles(QStringLiteral("1")).first(),
                 ClassicArticle(
                     {"CAFE", "Café", "1", QUrl("https://fotos.example.com:8080/img/cafe.png")}));
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("2"))), QStringList{"TOSTA -"});
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("3"))), QStringList{"ENTREGA -"});
        // A null family code finds no articles; it does not stand for all families.
        QVERIFY(repository.articles(QString()).isEmpty());

        // Two requests in all, although families and articles were asked for several times above:
        // those getters answer from what the load stored.
        QCOMPARE(m_office->server().requests().size(), 2);
        const RecordedRequest& layout = m_office->server().requests()[0];
        const RecordedRequest& catalogue = m_office->server().requests()[1];
        QCOMPARE(layout.route(), kLayoutRoute);
        QCOMPARE(layout.header("SOAPAction"), QByteArray("urn:pos/Mob"));
        // Compared as a list, so the order of the elements counts as well as their values. The
        // extra parentheses keep the macro from splitting its argument at the commas inside the
        // braces.
        QCOMPARE(
            layout.elements,
            (QList<std::pair<QString, QString>>{
                {"Action", "POS.XML"}, {"Version", "1.0"}, {"Empresa", "01"}, {"User", "ana"}}));
        QCOMPARE(catalogue.elements, (QList<std::pair<QString, QString>>{{"Action", "POS.Catalog"},
                                                                         {"Version", "1.0"},
                                                                         {"Empresa", "01"},
                                                                         {"User", "ana"},
                                                                         {"Category", ""}}));
        // The session is checked in the raw body, because the element lists above do not include
        // it.
        QVERIFY(layout.body.contains("<Session>KEY&amp;1</Session>"));
        QVERIFY(!layout.body.contains('\n'));
        // Each request carries a comId of its own, even within one load.
        QVERIFY(layout.comId != catalogue.comId);
    }

    // The replies go wrong at different depths: a SOAP fault, no reply, a blank one, text that
    // does not parse, and a well-formed result whose text is an expired session.
    void catalogueFailureOnlyCostsThePictures_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::newRow("fault") << ScriptedReply::fault(QStringLiteral("Sem catálogo."));
        QTest::newRow("connection dropped") << ScriptedReply::closeConnection();
        QTest::newRow("blank") << ScriptedReply::text(QString());
        QTest::newRow("not XML") << ScriptedReply::text(QStringLiteral("<html><body>"));
        QTest::newRow("expired session")
            << ScriptedReply::result(QStringLiteral("Mob"), QStringLiteral("session expired"));
    }
    void catalogueFailureOnlyCostsThePictures() {
        QFETCH(ScriptedReply, reply);
        // Queued for the catalogue route alone, so the layout request that comes first still gets
        // its normal answer.
        m_office->server().enqueue(reply, kCatalogueRoute);
        ClassicPosRepository repository(session());
        // Even the expired session raises no error here; the same trouble in the layout reply
        // would end the load.
        QCOMPARE(loadError(repository), QString());
        QCOMPARE(repository.categories(), kShopCategories);
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("1"))),
                 QStringList({"CAFE -", "AGUA -"}));
    }

    // Pairs each bad layout reply with the exact user text. A dropped connection and a blank reply
    // with status 500 share one message, and a fault about an invalid session gets the sign-in
    // message instead of the SOAP one.
    void layoutFailureKeepsTheLastCatalogue_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("fault") << ScriptedReply::fault(QStringLiteral("Sem layout."))
                               << QStringLiteral("Bad state: Erro SOAP ao ler o XML do POS.");
        QTest::newRow("connection dropped")
            << ScriptedReply::closeConnection()
            << QStringLiteral("Bad state: Sem resposta do servidor SOAP.");
        QTest::newRow("blank with an error status")
            << ScriptedReply::text(QStringLiteral("  "), 500)
            << QStringLiteral("Bad state: Sem resposta do servidor SOAP.");
        QTest::newRow("no family list")
            << ScriptedReply::result(QStringLiteral("Mob"), QStringLiteral("<Vazio/>"))
            << QStringLiteral("Bad state: O Soap_Mob não devolveu Familias de S_POS_XML.");
        QTest::newRow("expired session") << ScriptedReply::fault(QStringLiteral("Sessão inválida"))
                                         << QStringLiteral("A sessão terminou. Volte a entrar.");
    }
    void layoutFailureKeepsTheLastCatalogue() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, error);
        ClassicPosRepository repository(session());
        QCOMPARE(loadError(repository), QString());
        // Kept from the good load, for comparison after the failed one.
        const QList<ClassicArticle> drinks = repository.articles(QStringLiteral("1"));

        // The back office no longer matches what was loaded, so data read anew could differ from
        // the data kept.
        m_office->server().world().products.removeFirst();
        m_office->server().enqueue(reply, kLayoutRoute);
        QCOMPARE(loadError(repository), error);
        QCOMPARE(repository.categories(), kShopCategories);
        QCOMPARE(repository.articles(QStringLiteral("1")), drinks);
        // The one catalogue request belongs to the first load: once the layout fails, the
        // catalogue is not asked for.
        QCOMPARE(requestsOn(kCatalogueRoute).size(), 1);
    }

    // Pictures are indexed by reference: a later row of one replaces an earlier.
    void aRepeatedReferenceTakesTheLaterPicture() {
        // Same reference as an existing article, but another name and another picture.
        m_office->server().world().products.append({u"CAFE"_s, u"Café duplo"_s, u"1.20"_s, u"Un"_s,
                                                    u"Bebidas"_s, true, false, u"0"_s, u"23"_s,
                                                    u"img/duplo.png"_s});
        ClassicPosRepository repository(session());
        QCOMPARE(loadError(repository), QString());
        // Both CAFE articles stay, in layout order, and both show duplo.png: the picture is looked
        // up by reference, so the first one loses cafe.png.
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("1"))),
                 QStringList({"CAFE https://fotos.example.com:8080/img/duplo.png",
                              "AGUA https://cdn.example.com/agua.png",
                              "CAFE https://fotos.example.com:8080/img/duplo.png"}));
    }

    void aListHandedOutKeepsItsContents() {
        ClassicPosRepository repository(session());
        QCOMPARE(loadError(repository), QString());
        // A second load replaces the repository's families; this list must still hold the three it
        // was given.
        const QList<ClassicCategory> before = repository.categories();

        // The later fields, the picture among them, are left out, so the article is expected as
        // "VINHO -".
        m_office->server().world().products.append(
            {QStringLiteral("VINHO"), QStringLiteral("Vinho"), QStringLiteral("4.00"),
             QStringLiteral("Un"), QStringLiteral("Garrafeira")});
        QCOMPARE(loadError(repository), QString());
        QCOMPARE(before, kShopCategories);
        QCOMPARE(repository.categories().size(), 4);
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("4"))), QStringList{"VINHO -"});
    }

    // A shop's thousands of articles read as a handful do, in the same requests.
    void aLargeCatalogueReadsAsASmallOne_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("a few") << 3;
        QTest::newRow("thousands") << 6000;
    }
    void aLargeCatalogueReadsAsASmallOne() {
        QFETCH(int, count);
        for (int i = 0; i < count; ++i) {
            // Each article has its own name and picture, so a picture given to the wrong article
            // would show: i = 2 gives G2 with img/g2.png.
            m_office->server().world().products.append(
                {u"G%1"_s.arg(i), u"Garrafa número %1"_s.arg(i), u"4.00"_s, u"Un"_s,
                 u"Garrafeira"_s, true, false, u"0"_s, u"23"_s, u"img/g%1.png"_s.arg(i)});
        }
        ClassicPosRepository repository(session());
        QCOMPARE(loadError(repository), QString());

        QCOMPARE(repository.categories().size(), 4);
        QCOMPARE(repository.categories().last(), ClassicCategory({u"4"_s, u"Garrafeira"_s}));
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("1"))),
                 QStringList({"CAFE https://fotos.example.com:8080/img/cafe.png",
                              "AGUA https://cdn.example.com/agua.png"}));
        const QList<ClassicArticle> bottles = repository.articles(u"4"_s);
        QCOMPARE(bottles.size(), count);
        // The last article proves that the list is complete and in order to its end: G2 for 3
        // articles, G5999 for 6000.
        const int last = count - 1;
        QCOMPARE(bottles.last(),
                 ClassicArticle({u"G%1"_s.arg(last), u"Garrafa número %1"_s.arg(last), u"4"_s,
                                 QUrl(u"https://fotos.example.com:8080/img/g%1.png"_s.arg(last))}));
        // The number of requests does not grow with the catalogue: there is no paging and no
        // request per family.
        QCOMPARE(m_office->server().requests().size(), 2);
        QCOMPARE(m_office->server().requests()[0].route(), kLayoutRoute);
        QCOMPARE(m_office->server().requests()[1].route(), kCatalogueRoute);
    }

    // Replies of megabytes fail as small ones do.
    void largeRepliesFailAsSmallOnes_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("error");
        // 1 where the layout was read and the catalogue then asked for, 0 where the layout itself
        // failed.
        QTest::addColumn<int>("catalogueReads");
        // 614400 characters, put after the telling text, so a reply must still be recognised by
        // how it begins.
        const QString padding(600 * 1024, u'x');
        QTest::newRow("catalogue not XML")
            << kCatalogueRoute << ScriptedReply::text(u"<html><body>"_s + padding) << QString()
            << 1;
        QTest::newRow("layout fault")
            << kLayoutRoute << ScriptedReply::fault(u"Sem layout. "_s + padding)
            << u"Bad state: Erro SOAP ao ler o XML do POS."_s << 0;
        QTest::newRow("layout of an expired session")
            << kLayoutRoute << ScriptedReply::fault(u"Sessão inválida "_s + padding)
            << u"A sessão terminou. Volte a entrar."_s << 0;
    }
    void largeRepliesFailAsSmallOnes() {
        QFETCH(QString, route);
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, error);
        QFETCH(int, catalogueReads);
        m_office->server().enqueue(reply, route);
        ClassicPosRepository repository(session());
        QCOMPARE(loadError(repository), error);
        // Nothing was loaded before, so a failed layout leaves the families empty instead of
        // keeping older ones.
        QCOMPARE(repository.categories(),
                 error.isEmpty() ? kShopCategories : QList<ClassicCategory>());
        if (error.isEmpty()) {
            QCOMPARE(picturesOf(repository.articles(QStringLiteral("1"))),
                     QStringList({"CAFE -", "AGUA -"}));
        }
        QCOMPARE(requestsOn(kCatalogueRoute).size(), catalogueReads);
    }

    // The workspace may close while its catalogue is still on its way.
    void aLoadMayOutliveItsRepository() {
        auto repository = std::make_unique<ClassicPosRepository>(session());
        // A QCoro task starts running when it is called, so the load is already under way when the
        // next line destroys the repository.
        QCoro::Task<QString> load = errorOf(repository->loadLayout());
        repository.reset();
        // The load has to own what it still needs: it ends without an error and even goes on to
        // make its second request.
        QCOMPARE(POS_AWAIT(std::move(load)), QString());
        QCOMPARE(m_office->server().requests().size(), 2);
    }
};

// Runs on a QCoreApplication, which gives the event loop the network needs without a display. The
// moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstClassicCatalogueWire)
#include "tst_classic_catalogue_wire.moc"
