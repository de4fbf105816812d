// The two row readers on a catalogue reply of 20 000 rows carried escaped once
// inside its result element, against a bare parse of the same reply.
#include "client/classic_pos_repository.h"
#include "client/pos_soap_rows.h"
#include "foundation/xml_tree.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int kRows = 20000;

QString escaped(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

QString makeCatalogue(int rows) {
    QString table = QStringLiteral("<NewDataSet>");
    table.reserve(rows * 330);
    for (int i = 0; i < rows; ++i) {
        table += QStringLiteral(
                     "<Table><Referencia>REF%1</Referencia><Descricao>Café com leite e açúcar "
                     "mascavado nº %1 — pão de ló</Descricao><Familia>Pastelaria &amp; Bebidas "
                     "quentes</Familia><Preco_Venda>1,%2</Preco_Venda><Unidade>UN</Unidade>"
                     "<Stock>%3</Stock><Imagem>img\\produtos\\REF%1.png</Imagem></Table>")
                     .arg(i)
                     .arg(i % 100, 2, 10, QLatin1Char('0'))
                     .arg(i % 37);
    }
    table += QStringLiteral("</NewDataSet>");
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
               "<MobResponse xmlns=\"urn:pos/\"><MobResult>") +
           escaped(table) +
           QStringLiteral("</MobResult></MobResponse></soap:Body></soap:Envelope>");
}

const QString& reply() {
    static const QString text = makeCatalogue(kRows);
    return text;
}

qint64 replyBytes() {
    static const qint64 bytes = reply().toUtf8().size();
    return bytes;
}

// What every reader of this reply must do at least: parse the text it is given.
void BM_BareParse(benchmark::State& state) {
    for (auto _ : state) {
        const XmlDocument document = XmlDocument::parse(reply());
        benchmark::DoNotOptimize(document.root().node());
    }
    state.SetBytesProcessed(state.iterations() * replyBytes());
}

// The reply and then the catalogue it carries, both parsed and nothing read.
void BM_BareParseBothLevels(benchmark::State& state) {
    for (auto _ : state) {
        const XmlDocument document = XmlDocument::parse(reply());
        const pugi::xml_node result = document.root()
                                          .firstChild("Body")
                                          .firstChild("MobResponse")
                                          .firstChild("MobResult")
                                          .node();
        const XmlDocument catalogue = XmlDocument::parseUtf8(QByteArray(result.child_value()));
        benchmark::DoNotOptimize(catalogue.root().node());
    }
    state.SetBytesProcessed(state.iterations() * replyBytes());
}

void BM_ReadPosSoapRows(benchmark::State& state) {
    for (auto _ : state) {
        const QList<PosFieldMap> rows = readPosSoapRows(reply());
        if (rows.size() != kRows) {
            state.SkipWithError("wrong number of rows");
        }
        benchmark::DoNotOptimize(rows.constData());
    }
    state.SetBytesProcessed(state.iterations() * replyBytes());
}

void BM_ClassicRows(benchmark::State& state) {
    for (auto _ : state) {
        const QList<PosFieldMap> rows = ClassicPosRepository::rows(reply());
        if (rows.size() != kRows) {
            state.SkipWithError("wrong number of rows");
        }
        benchmark::DoNotOptimize(rows.constData());
    }
    state.SetBytesProcessed(state.iterations() * replyBytes());
}

}  // namespace

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParseBothLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPosSoapRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassicRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Keep freed memory in the process: otherwise glibc hands the large buffers
    // back to the system between iterations and the figures measure page faults.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    replyBytes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
