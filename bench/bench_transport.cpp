// The transport's cost per request: round trips to the loopback test back
// office the way every screen makes them (a request without an endpoint, so
// the server comes from the configuration in the preference store) against
// bare QNetworkAccessManager posts of the same envelope. The server runs on a
// thread of its own so that both sides measure the client.
#include "client/pos_request.h"
#include "client/shared_functions.h"
#include "foundation/xml_text.h"
#include "ratio_reporter.h"
#include "settings/config_service.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRoundTrips = 200;

const QString kEnvelope = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
    "               xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
    "               xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
    "  <soap:Body>\n"
    "    <Mob xmlns=\"urn:pos/\">\n"
    "      <Session>3F2504E0-4F89-11D3-9A0C-0305E82C3301</Session>\n"
    "      <job>\n"
    "        <xml ComId=\"E82C330120260203090507000042001\">\n"
    "          <Action>POS.Lines</Action>\n"
    "          <Version>1.0</Version>\n"
    "          <Query></Query>\n"
    "          <Empresa>01</Empresa>\n"
    "          <User>ana</User>\n"
    "          <Table>12</Table>\n"
    "        </xml>\n"
    "      </job>\n"
    "    </Mob>\n"
    "  </soap:Body>\n"
    "</soap:Envelope>\n");

// A ticket of twelve lines, as the server sends it: escaped inside its result.
QString ticketLines() {
    QString rows;
    for (int i = 1; i <= 12; ++i) {
        rows += QStringLiteral(
                    "<Table><Linha>%1</Linha><Referencia>REF%1</Referencia>"
                    "<Descricao>Galão e torrada nº %1</Descricao><Quantidade>1,000"
                    "</Quantidade><Valor_Unitario>1,85</Valor_Unitario>"
                    "<Valor_Linha_Total>1,85</Valor_Linha_Total><Taxa>23</Taxa></Table>")
                    .arg(i);
    }
    return QStringLiteral("<NewDataSet>") + rows + QStringLiteral("</NewDataSet>");
}

struct Loopback {
    QThread thread;
    QObject context;
    TestBackOfficeServer* server = nullptr;
    QUrl endpoint;

    Loopback() {
        trustTestCa();
        thread.start();
        context.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &context,
            [this] {
                server = new TestBackOfficeServer;
                server->start();
                const ScriptedReply reply =
                    ScriptedReply::result(QStringLiteral("Mob"), ticketLines());
                server->setHandler(
                    QStringLiteral("Mob:POS.Lines"),
                    [reply](const RecordedRequest&, BackOfficeWorld&) { return reply; });
                endpoint = server->endpoint();
            },
            Qt::BlockingQueuedConnection);
    }
    ~Loopback() {
        QMetaObject::invokeMethod(
            &context, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

Loopback& loopback() {
    static Loopback instance;
    return instance;
}

// The application's configuration, naming the loopback server as the active entry.
void storeConfiguration(const QUrl& endpoint) {
    AppConfig::Fields fields;
    fields.apiConfigurations = {ApiConfiguration::fromUrl(
        endpoint.toString(), QStringLiteral("Loja"), true, QStringLiteral("api_1"))};
    fields.activeApiId = QStringLiteral("api_1");
    QCoro::waitFor(ConfigService().save(AppConfig(fields)));
}

QCoro::Task<qsizetype> transportRoundTrip() {
    // No endpoint: the configured server, as for every screen.
    PosRequest request{.soapAction = QStringLiteral("urn:pos/Mob"),
                       .envelope = kEnvelope,
                       .endpoint = std::nullopt};
    QCoro::Task<std::optional<QString>> sending = PosRequest::send(std::move(request));
    const std::optional<QString> reply = co_await sending;
    co_return reply ? reply->size() : -1;
}

QCoro::Task<qsizetype> bareRoundTrip(QNetworkAccessManager& manager, QUrl endpoint,
                                     QByteArray body) {
    QNetworkRequest request(endpoint);
    request.setRawHeader("SOAPAction", "urn:pos/Mob");
    request.setRawHeader("Content-Type", "text/xml; charset=utf-8");
    QNetworkReply* reply = manager.post(request, body);
    co_await reply;
    const QString text = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    co_return text.size();
}

void BM_SoapPostRoundTrip(benchmark::State& state) {
    storeConfiguration(loopback().endpoint);
    // The connection is set up before timing starts, as it is for the bare posts.
    QCoro::waitFor(transportRoundTrip());
    for (auto _ : state) {
        const qsizetype size = QCoro::waitFor(transportRoundTrip());
        if (size <= 0) {
            state.SkipWithError("no reply");
            break;
        }
        benchmark::DoNotOptimize(size);
    }
}

// The same post with its endpoint given, as the sign-in makes it: what the
// transport costs without the configuration read.
QCoro::Task<qsizetype> endpointRoundTrip(QUrl endpoint) {
    QCoro::Task<std::optional<QString>> sending = SharedFunctions().soapPost(
        QStringLiteral("urn:pos/Mob"), kEnvelope, endpoint, {.returnBodyOnError = true});
    const std::optional<QString> reply = co_await sending;
    co_return reply ? reply->size() : -1;
}

void BM_SoapPostEndpointGiven(benchmark::State& state) {
    const QUrl endpoint = loopback().endpoint;
    QCoro::waitFor(endpointRoundTrip(endpoint));
    for (auto _ : state) {
        const qsizetype size = QCoro::waitFor(endpointRoundTrip(endpoint));
        if (size <= 0) {
            state.SkipWithError("no reply");
            break;
        }
        benchmark::DoNotOptimize(size);
    }
}

void BM_BareNetworkAccessPost(benchmark::State& state) {
    const QUrl endpoint = loopback().endpoint;
    QNetworkAccessManager manager;
    const QByteArray body = compactXml(kEnvelope).toUtf8();
    QCoro::waitFor(bareRoundTrip(manager, endpoint, body));
    for (auto _ : state) {
        const qsizetype size = QCoro::waitFor(bareRoundTrip(manager, endpoint, body));
        if (size <= 0) {
            state.SkipWithError("no reply");
            break;
        }
        benchmark::DoNotOptimize(size);
    }
}

}  // namespace

BENCHMARK(BM_BareNetworkAccessPost)
    ->Iterations(kRoundTrips)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_SoapPostEndpointGiven)
    ->Iterations(kRoundTrips)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_SoapPostRoundTrip)
    ->Iterations(kRoundTrips)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    // A preference store of the benchmark's own, away from the user's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("DaduviBench"));
    QCoreApplication::setApplicationName(QStringLiteral("DaduviBench"));
    return bench::runWithRatios(argc, argv,
                                {{"BM_SoapPostRoundTrip", "BM_BareNetworkAccessPost", 1.3},
                                 {"BM_SoapPostEndpointGiven", "BM_BareNetworkAccessPost", 1.3}});
}
