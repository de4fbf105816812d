// The address search of a reply of 5 000 rows, each with an e-mail element,
// carried escaped once inside its result element, against parsing both
// levels of that reply bare. Prints both and their ratio, which must stay
// within 3.
#include "client/emails_from_xml_response.h"
#include "foundation/xml_text.h"
#include "foundation/xml_tree.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace {

// Sets both the size of the reply and the count the search must return, so the two stay in step.
constexpr int kRows = 5000;
constexpr double kMaxRatio = 3.0;

// Builds the rows as a document of their own, then escapes that text whole, so the envelope
// carries it as plain text and a reader has to parse twice.
QString makeReply(int rows) {
    QString table = QStringLiteral("<NewDataSet>");
    for (int i = 0; i < rows; ++i) {
        // Row 7 gets Contribuinte 507 and Total 12,07; row 123 gets Total 12,23, as the cents are
        // the row number modulo 100, padded to two digits. The name's ampersand is already escaped
        // here because the inner document must be well-formed by itself.
        table += QStringLiteral(
                     "<Table><Talao>%1</Talao><Contribuinte>50%1</Contribuinte>"
                     "<Nome>Cliente nº %1 &amp; Filhos</Nome><Email>cliente%1@exemplo.pt</Email>"
                     "<Total>12,%2</Total></Table>")
                     .arg(i)
                     .arg(i % 100, 2, 10, QLatin1Char('0'));
    }
    table += QStringLiteral("</NewDataSet>");
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
               "<MobResponse xmlns=\"urn:pos/\"><MobResult>") +
           xmlPrettyEscape(table) +
           QStringLiteral("</MobResult></MobResponse></soap:Body></soap:Envelope>");
}

// Built on the first call and then shared, so both benchmarks read the same text.
const QString& reply() {
    static const QString text = makeReply(kRows);
    return text;
}

void BM_BareParseBothLevels(benchmark::State& state) {
    for (auto _ : state) {
        const XmlDocument document = XmlDocument::parse(reply());
        const std::string_view result = document.root()
                                            .firstChild("Body")
                                            .firstChild("MobResponse")
                                            .firstChild("MobResult")
                                            .innerTextInPlace()
                                            .value_or(std::string_view());
        // The inner text is copied into its own byte array for the second parse; a result element
        // without text gives an empty array.
        const XmlDocument rows =
            XmlDocument::parseUtf8(QByteArray(result.data(), qsizetype(result.size())));
        benchmark::DoNotOptimize(rows.root());
    }
}

void BM_EmailsFromXmlResponse(benchmark::State& state) {
    for (auto _ : state) {
        const QStringList addresses = emailsFromXmlResponse(reply());
        // A search that misses or repeats addresses is reported as an error instead of as a plain
        // timing.
        if (addresses.size() != kRows) {
            state.SkipWithError("wrong number of addresses");
        }
        benchmark::DoNotOptimize(addresses.constData());
    }
}

// The console report, keeping each benchmark's time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The time is per iteration, in the benchmark's own unit. If a name is reported again,
            // the later time replaces the earlier one.
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> times;
};

}  // namespace

// Both need the same unit, since the ratio divides the reported figures as they are.
BENCHMARK(BM_BareParseBothLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmailsFromXmlResponse)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Keep freed memory in the process, so the figures do not measure page faults.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    // Builds the reply before any timing starts, so the first benchmark does not pay for it.
    reply();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto bare = reporter.times.find("BM_BareParseBothLevels");
    const auto search = reporter.times.find("BM_EmailsFromXmlResponse");
    // A filter on the command line can leave one side out; then there is no ratio to judge and the
    // exit code is 0. The last test also prevents a division by zero.
    if (bare == reporter.times.end() || search == reporter.times.end() || bare->second <= 0) {
        return 0;
    }
    const double ratio = search->second / bare->second;
    std::printf(
        "bare parse of both levels: %.2f ms, emailsFromXmlResponse: %.2f ms, ratio %.2f "
        "(at most %.1f)\n",
        bare->second, search->second, ratio, kMaxRatio);
    // With 10 ms bare, a search of 25 ms gives 2.5 and exit code 0, while 31 ms gives 3.1 and exit
    // code 1.
    return ratio <= kMaxRatio ? 0 : 1;
}
