// The transport's cost per request: soapPost round trips to the loopback test
// back office against bare QNetworkAccessManager posts of the same envelope.
// The server runs on a thread of its own so that both sides measure the client.
#include "client/shared_functions.h"
#include "foundation/xml_text.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kRoundTrips = 1000;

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

double g_transportMicros = 0;
double g_bareMicros = 0;

QCoro::Task<qsizetype> transportRoundTrip(QUrl endpoint) {
    const std::optional<QString> reply = co_await SharedFunctions().soapPost(
        QStringLiteral("urn:pos/Mob"), kEnvelope, endpoint, {.returnBodyOnError = true});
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
    const QUrl endpoint = loopback().endpoint;
    // The connection is set up before timing starts, as it is for the bare posts.
    QCoro::waitFor(transportRoundTrip(endpoint));
    for (auto _ : state) {
        const qsizetype size = QCoro::waitFor(transportRoundTrip(endpoint));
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

// Keeps the mean real time of each run, for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "mean") {
                continue;
            }
            const double micros = run.GetAdjustedRealTime() *
                                  (run.time_unit == benchmark::kMillisecond ? 1000.0 : 1.0);
            if (run.benchmark_name().find("SoapPost") != std::string::npos) {
                g_transportMicros = micros;
            } else if (run.benchmark_name().find("Bare") != std::string::npos) {
                g_bareMicros = micros;
            }
        }
    }
};

}  // namespace

BENCHMARK(BM_BareNetworkAccessPost)
    ->Iterations(kRoundTrips)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_SoapPostRoundTrip)
    ->Iterations(kRoundTrips)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_bareMicros > 0) {
        std::printf("soapPost %.1f us, bare post %.1f us per request: ratio %.2f (limit 1.30)\n",
                    g_transportMicros, g_bareMicros, g_transportMicros / g_bareMicros);
    }
    benchmark::Shutdown();
    return 0;
}
