#include "settings/api_configuration.h"
#include "settings/build_settings.h"

#include <QJsonDocument>
#include <QTest>

namespace {

QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

std::optional<QString> optionalText(const QString& text, const QString& none = u"<none>"_qs) {
    return text == none ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

class TestApiConfiguration : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { BuildSettings::instance() = BuildSettings{}; }

    void normalizeServer_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");

        QTest::newRow("https and service path") << "  https://host.com/service.asmx  "
                                                << "host.com";
        QTest::newRow("scheme in capitals, trailing slash") << "HTTP://host.com/pos/"
                                                            << "host.com/pos";
        QTest::newRow("service path before the slash stays") << "host.com/service.asmx/"
                                                             << "host.com/service.asmx";
        QTest::newRow("service path in capitals") << "host.com/pos/service.ASMX"
                                                  << "host.com/pos";
        QTest::newRow("service path removed once") << "host.com/service.asmx/service.asmx"
                                                   << "host.com/service.asmx";
        QTest::newRow("scheme removed once") << "https://https://host.com"
                                             << "https://host.com";
        QTest::newRow("every trailing slash") << "host.com///"
                                              << "host.com";
        QTest::newRow("port kept") << "host.com:8080/"
                                   << "host.com:8080";
        QTest::newRow("blank inside the slashes") << "host.com/ /"
                                                  << "host.com/";
        QTest::newRow("only a slash") << " / "
                                      << "";
        QTest::newRow("only a scheme") << "https://"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void normalizeServer() {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        QCOMPARE(ApiConfiguration::normalizeServer(server), expected);
    }

    void apiUrl_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("useHttps");
        QTest::addColumn<QString>("expected");

        QTest::newRow("https") << "host.com" << true << "https://host.com/service.asmx";
        QTest::newRow("http with path")
            << "host.com/pos/" << false << "http://host.com/pos/service.asmx";
        QTest::newRow("switch decides over the written scheme")
            << "https://host.com/service.asmx" << false << "http://host.com/service.asmx";
        QTest::newRow("port") << "host.com:8080" << true << "https://host.com:8080/service.asmx";
        QTest::newRow("service path before the slash")
            << "host.com/service.asmx/" << true << "https://host.com/service.asmx/service.asmx";
        QTest::newRow("no server") << "" << true << "https:///service.asmx";
    }

    void apiUrl() {
        QFETCH(QString, server);
        QFETCH(bool, useHttps);
        QFETCH(QString, expected);
        QCOMPARE(ApiConfiguration(u"api_1"_qs, u"POS"_qs, server, useHttps).apiUrl(), expected);
    }

    void fromUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("description");  // "<none>": not given
        QTest::addColumn<bool>("useHttps");
        QTest::addColumn<QString>("id");  // "<none>": not given
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<QString>("expectedDescription");
        QTest::addColumn<QString>("expectedServer");
        QTest::addColumn<bool>("expectedHttps");

        QTest::newRow("https url decides the scheme") << "https://host.com/service.asmx"
                                                      << "<none>" << false << "<none>"
                                                      << "api_1"
                                                      << "POS"
                                                      << "host.com" << true;
        QTest::newRow("http url with path") << " http://host.com/app/ "
                                            << "Loja" << true << "api_3"
                                            << "api_3"
                                            << "Loja"
                                            << "host.com/app" << false;
        QTest::newRow("no scheme keeps the switch") << "host.com/app"
                                                    << "  " << false << "  "
                                                    << "api_1"
                                                    << "POS"
                                                    << "host.com/app" << false;
        QTest::newRow("blank url: default host") << "   "
                                                 << "<none>" << true << "<none>"
                                                 << "api_1"
                                                 << "POS"
                                                 << "pos.example.com" << true;
        QTest::newRow("only slashes: default host") << "//"
                                                    << "<none>" << true << "<none>"
                                                    << "api_1"
                                                    << "POS"
                                                    << "pos.example.com" << true;
        QTest::newRow("user information, query and fragment dropped, port kept")
            << "https://user:secret@Host.com:8443/app?x=1#top"
            << "<none>" << false << "<none>"
            << "api_1"
            << "POS"
            << "host.com:8443/app" << true;
        QTest::newRow("default port of the scheme dropped") << "http://host.com:80/app"
                                                            << "<none>" << true << "<none>"
                                                            << "api_1"
                                                            << "POS"
                                                            << "host.com/app" << false;
        QTest::newRow("port without scheme kept") << "host.com:8080/pos/"
                                                  << "<none>" << true << "<none>"
                                                  << "api_1"
                                                  << "POS"
                                                  << "host.com:8080/pos" << true;
        QTest::newRow("description cut to 15 characters")
            << "host.com"
            << "  Restaurante do Porto  " << true << " api_2 "
            << "api_2"
            << "Restaurante do "
            << "host.com" << true;
        QTest::newRow("a character outside the BMP is never split")
            << "host.com" << u"Café 12345678🍕🍕🍕"_qs << true << "<none>"
            << "api_1" << u"Café 12345678🍕🍕"_qs << "host.com" << true;
    }

    void fromUrl() {
        QFETCH(QString, url);
        QFETCH(QString, description);
        QFETCH(bool, useHttps);
        QFETCH(QString, id);
        const ApiConfiguration entry =
            ApiConfiguration::fromUrl(url, optionalText(description), useHttps, optionalText(id));
        QTEST(entry.id(), "expectedId");
        QTEST(entry.description(), "expectedDescription");
        QTEST(entry.server(), "expectedServer");
        QTEST(entry.useHttps(), "expectedHttps");
    }

    void blankServerTakesTheBuildsDefaultHost() {
        BuildSettings::instance().defaultServiceHost = u"shop.example.org"_qs;
        QCOMPARE(ApiConfiguration::fromUrl(u""_qs, std::nullopt, true, std::nullopt).server(),
                 u"shop.example.org");
        QCOMPARE(ApiConfiguration::fromJson({}).server(), u"shop.example.org");
    }

    void fromJson_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<QString>("expectedDescription");
        QTest::addColumn<QString>("expectedServer");
        QTest::addColumn<bool>("expectedHttps");

        QTest::newRow("full entry")
            << QByteArray(
                   R"({"id":"api_2","description":"Bar","server":"bar.com/pos","useHttps":false})")
            << "api_2"
            << "Bar"
            << "bar.com/pos" << false;
        QTest::newRow("empty object") << QByteArray("{}") << "api_1"
                                      << "POS"
                                      << "pos.example.com" << true;
        QTest::newRow("server wins over apiUrl")
            << QByteArray("{\"server\":\"a.com\",\"apiUrl\":\"https://b.com/service.asmx\"}")
            << "api_1"
            << "POS"
            << "a.com" << true;
        QTest::newRow("null server falls back to apiUrl")
            << QByteArray("{\"server\":null,\"apiUrl\":\"http://b.com/x/service.asmx\"}") << "api_1"
            << "POS"
            << "b.com/x" << false;
        QTest::newRow("wrong types")
            << QByteArray(R"({"id":7,"description":true,"server":"c.com","useHttps":"false"})")
            << "7"
            << "true"
            << "c.com" << true;
    }

    void fromJson() {
        QFETCH(QByteArray, json);
        const ApiConfiguration entry = ApiConfiguration::fromJson(object(json));
        QTEST(entry.id(), "expectedId");
        QTEST(entry.description(), "expectedDescription");
        QTEST(entry.server(), "expectedServer");
        QTEST(entry.useHttps(), "expectedHttps");
    }

    void normalizedKeepsABlankDescriptionAndUsesTheFallbackId() {
        const ApiConfiguration entry(u" "_qs, u"  "_qs, u"https://a.com/"_qs, false);
        QCOMPARE(entry.normalized(), ApiConfiguration(u"api_1"_qs, QString(), u"a.com"_qs, false));
        QCOMPARE(entry.normalized(u"api_9"_qs).id(), u"api_9");
    }

    void toJsonWritesTheNormalisedEntryInOrder() {
        const ApiConfiguration entry(u" api_4 "_qs, u" Esplanada "_qs,
                                     u"https://a.com/pos/service.asmx"_qs, false);
        QCOMPARE(
            entry.toJson().toJson(),
            R"({"id":"api_4","description":"Esplanada","server":"a.com/pos","useHttps":false})");
    }
};

QTEST_GUILESS_MAIN(TestApiConfiguration)
#include "tst_api_configuration.moc"
