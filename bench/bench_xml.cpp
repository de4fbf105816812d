// Reading a large reply: the XML layer against a bare pugixml parse and a bare
// QXmlStreamReader pass over the same 20 000 rows.
#include "foundation/xml_tree.h"
#include "ratio_reporter.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

QString makeReply(int rows) {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<MobResponse xmlns=\"urn:pos/\"><MobResult><Rows>");
    xml.reserve(rows * 260);
    for (int i = 0; i < rows; ++i) {
        // The arg() calls fill the markers in order: both %1 take i, then the cents padded to two
        // digits, then the stock. Row 105 gives REF105, a price of 1,05 and a stock of 31. The
        // ampersand is escaped last, as a bare one would not be well-formed XML.
        xml += QStringLiteral(
                   "<Row><Referencia>REF%1</Referencia><Descricao>Café com leite e açúcar "
                   "mascavado nº %1 — pão de ló</Descricao><Preco>1,%2</Preco><Unidade>UN</Unidade>"
                   "<Stock>%3</Stock><Familia>Pastelaria & Bebidas quentes</Familia>"
                   "<Obs>Sem glúten; contém lactose</Obs></Row>")
                   .arg(i)
                   .arg(i % 100, 2, 10, QLatin1Char('0'))
                   .arg(i % 37)
                   .replace(QStringLiteral("& "), QStringLiteral("&amp; "));
    }
    xml += QStringLiteral("</Rows></MobResult></MobResponse></soap:Body></soap:Envelope>");
    return xml;
}

// Built on the first call and kept, so that the three benchmarks read the same text.
const QString& reply() {
    static const QString text = makeReply(20000);
    return text;
}

// Parses the document and copies out the text of each field in each row, so the figure covers
// reading the values as well as building the tree.
void BM_XmlLayerRowsFromQString(benchmark::State& state) {
    for (auto _ : state) {
        const auto doc = XmlDocument::parse(reply());
        qsizetype leaves = 0;
        doc.forEachElement([&leaves](XmlElement element) {
            if (element.localNameView() != "Row") {
                return WalkStep::Descend;
            }
            element.forEachChild([&leaves](XmlElement field) {
                QString text = field.innerText();
                leaves += text.size();
                benchmark::DoNotOptimize(text);
            });
            // The row's fields have just been read through forEachChild, so the walk need not
            // enter them again.
            return WalkStep::SkipChildren;
        });
        benchmark::DoNotOptimize(leaves);
    }
    // Counted in UTF-8 bytes although the input is a QString, so that the throughput compares with
    // the pugixml benchmark's.
    state.SetBytesProcessed(state.iterations() * reply().toUtf8().size());
}

// The conversion to UTF-8 is done once before the loop and is not timed; building and freeing the
// tree are.
void BM_BarePugixmlParseUtf8(benchmark::State& state) {
    const QByteArray utf8 = reply().toUtf8();
    for (auto _ : state) {
        pugi::xml_document doc;
        // load_buffer parses a copy of its own, which leaves utf8 intact for the next iteration.
        auto result = doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default,
                                      pugi::encoding_utf8);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * utf8.size());
}

void BM_BareQXmlStreamReader(benchmark::State& state) {
    for (auto _ : state) {
        QXmlStreamReader reader(reply());
        qsizetype tokens = 0;
        // atEnd() also turns true on a parse error, so a malformed reply would end the pass early
        // rather than hang it.
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * reply().toUtf8().size());
}

}  // namespace

BENCHMARK(BM_XmlLayerRowsFromQString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePugixmlParseUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQXmlStreamReader)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Keep freed memory in the process: otherwise glibc hands the 5 MB buffers
    // back to the system between iterations and the figures measure page faults.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    // The names must match the functions registered above, as a pair lacking either median is left
    // out of the ratios. The layer's median may be at most three times pugixml's; the stream
    // reader is listed without a budget.
    return bench::runWithRatios(argc, argv,
                                {{"BM_XmlLayerRowsFromQString", "BM_BarePugixmlParseUtf8", 3.0}});
}
