// The sales terminal's catalogue read over real HTTPS from the test back
// office: the layout gives the families and their articles, the catalogue
// their pictures, and only the layout can make the load fail.
#include "client/classic_pos_repository.h"
#include "foundation/pos_exception.h"
#include "support/back_office_actions.h"
#include "support/signed_in_back_office.h"
#include "support/test_back_office_server.h"

#include <QTest>

namespace {

const QString kLayoutRoute = QStringLiteral("Mob:POS.XML");
const QString kCatalogueRoute = QStringLiteral("Mob:POS.Catalog");

QCoro::Task<QString> errorOf(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const PosException& error) {
        co_return error.userText();
    }
    co_return QString();
}

QString loadError(ClassicPosRepository& repository) {
    return QCoro::waitFor(errorOf(repository.loadLayout()));
}

QStringList picturesOf(const QList<ClassicArticle>& articles) {
    QStringList out;
    for (const ClassicArticle& article : articles) {
        out.append(article.reference + u' ' +
                   (article.image ? article.image->toString() : QStringLiteral("-")));
    }
    return out;
}

const QList<ClassicCategory> kShopCategories = {
    {"1", "Bebidas"}, {"2", "Cozinha"}, {"3", "Serviços"}};

}  // namespace

Q_DECLARE_METATYPE(ScriptedReply)

class TstClassicCatalogueWire : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;

    GlobalData session() const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.sessao = QStringLiteral("KEY&1");
        fields.caminho = QStringLiteral("http://fotos.example.com:8080/pos/");
        return m_office->session(fields);
    }

    QList<RecordedRequest> requestsOn(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

    void setPicture(const QString& reference, const QString& image) {
        for (BackOfficeWorld::Product& product : m_office->server().world().products) {
            if (product.reference == reference) {
                product.image = image;
            }
        }
    }

  private slots:
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        BackOfficeActions::install(m_office->server());
        BackOfficeActions::seedSampleShop(m_office->server().world());
        setPicture(QStringLiteral("CAFE"), QStringLiteral("img\\cafe.png"));
        setPicture(QStringLiteral("AGUA"), QStringLiteral("http://cdn.example.com/agua.png"));
        setPicture(QStringLiteral("TOSTA"), QStringLiteral("."));
        setPicture(QStringLiteral("ENTREGA"), QStringLiteral("ftp://cdn.example.com/entrega.png"));
        QVERIFY(m_office->server().start());
    }
    void cleanup() { m_office.reset(); }

    void catalogueIsReadEndToEnd() {
        ClassicPosRepository repository(session());
        QVERIFY(repository.categories().isEmpty());
        QCOMPARE(loadError(repository), QString());

        QCOMPARE(repository.categories(), kShopCategories);
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("1"))),
                 QStringList({"CAFE https://fotos.example.com:8080/img/cafe.png",
                              "AGUA https://cdn.example.com/agua.png"}));
        QCOMPARE(repository.articles(QStringLiteral("1")).first(),
                 ClassicArticle(
                     {"CAFE", "Café", "1", QUrl("https://fotos.example.com:8080/img/cafe.png")}));
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("2"))), QStringList{"TOSTA -"});
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("3"))), QStringList{"ENTREGA -"});
        QVERIFY(repository.articles(QString()).isEmpty());

        QCOMPARE(m_office->server().requests().size(), 2);
        const RecordedRequest& layout = m_office->server().requests()[0];
        const RecordedRequest& catalogue = m_office->server().requests()[1];
        QCOMPARE(layout.route(), kLayoutRoute);
        QCOMPARE(layout.header("SOAPAction"), QByteArray("urn:pos/Mob"));
        QCOMPARE(
            layout.elements,
            (QList<std::pair<QString, QString>>{
                {"Action", "POS.XML"}, {"Version", "1.0"}, {"Empresa", "01"}, {"User", "ana"}}));
        QCOMPARE(catalogue.elements, (QList<std::pair<QString, QString>>{{"Action", "POS.Catalog"},
                                                                         {"Version", "1.0"},
                                                                         {"Empresa", "01"},
                                                                         {"User", "ana"},
                                                                         {"Category", ""}}));
        QVERIFY(layout.body.contains("<Session>KEY&amp;1</Session>"));
        QVERIFY(!layout.body.contains('\n'));
        QVERIFY(layout.comId != catalogue.comId);
    }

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
        m_office->server().enqueue(reply, kCatalogueRoute);
        ClassicPosRepository repository(session());
        QCOMPARE(loadError(repository), QString());
        QCOMPARE(repository.categories(), kShopCategories);
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("1"))),
                 QStringList({"CAFE -", "AGUA -"}));
    }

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
        const QList<ClassicArticle> drinks = repository.articles(QStringLiteral("1"));

        m_office->server().world().products.removeFirst();
        m_office->server().enqueue(reply, kLayoutRoute);
        QCOMPARE(loadError(repository), error);
        QCOMPARE(repository.categories(), kShopCategories);
        QCOMPARE(repository.articles(QStringLiteral("1")), drinks);
        QCOMPARE(requestsOn(kCatalogueRoute).size(), 1);
    }

    void aListHandedOutKeepsItsContents() {
        ClassicPosRepository repository(session());
        QCOMPARE(loadError(repository), QString());
        const QList<ClassicCategory> before = repository.categories();

        m_office->server().world().products.append(
            {QStringLiteral("VINHO"), QStringLiteral("Vinho"), QStringLiteral("4.00"),
             QStringLiteral("Un"), QStringLiteral("Garrafeira")});
        QCOMPARE(loadError(repository), QString());
        QCOMPARE(before, kShopCategories);
        QCOMPARE(repository.categories().size(), 4);
        QCOMPARE(picturesOf(repository.articles(QStringLiteral("4"))), QStringList{"VINHO -"});
    }

    // The workspace may close while its catalogue is still on its way.
    void aLoadMayOutliveItsRepository() {
        auto repository = std::make_unique<ClassicPosRepository>(session());
        QCoro::Task<QString> load = errorOf(repository->loadLayout());
        repository.reset();
        QCOMPARE(QCoro::waitFor(std::move(load)), QString());
        QCOMPARE(m_office->server().requests().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TstClassicCatalogueWire)
#include "tst_classic_catalogue_wire.moc"
