// The stock screen's product reading of a long search reply carried in
// XML_F52E2B61-... pieces, against the bare parse of the envelope and of the
// document the pieces spell together. Reading stops at 80 products, so it
// must stay within 1.5 times the bare parse.
#include "client/pos_product_reader.h"
#include "foundation/xml_tree.h"
#include "ratio_reporter.h"

#include <QString>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 20000;
constexpr int kPieceSize = 2033;

struct Reply {
    QString envelope;
    QByteArray joined;
};

const Reply& reply() {
    static const Reply built = [] {
        QString document = u"<NewDataSet>"_s;
        for (int i = 0; i < kRows; ++i) {
            document +=
                u"<Table><Referencia>REF-%1</Referencia><Descricao>Artigo de teste "
                "número %1</Descricao><Preco_Venda>%2</Preco_Venda><Unidade>Un</Unidade>"
                "<Stock>1</Stock><Servico>0</Servico><Existencias>%3</Existencias>"
                "</Table>"_s.arg(i)
                    .arg(1.25 + i % 7)
                    .arg(i % 40);
        }
        document += u"</NewDataSet>"_s;
        QString pieces;
        for (qsizetype at = 0; at < document.size(); at += kPieceSize) {
            pieces +=
                u"<XML_F52E2B61-18A1-11d1-B105-00805F49916B>%1</XML_F52E2B61-18A1-11d1-"
                "B105-00805F49916B>"_s.arg(document.mid(at, kPieceSize).toHtmlEscaped());
        }
        return Reply{
            u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://"
            "schemas.xmlsoap.org/soap/envelope/\"><soap:Body><MobResponse xmlns=\"urn:pos/\">"
            "<MobResult>%1</MobResult></MobResponse></soap:Body></soap:Envelope>"_s.arg(pieces),
            document.toUtf8()};
    }();
    return built;
}

void BM_StockPiecesBareParse(benchmark::State& state) {
    const Reply& r = reply();
    for (auto _ : state) {
        XmlDocument envelope = XmlDocument::parse(r.envelope);
        XmlDocument joined = XmlDocument::parseUtf8(r.joined);
        benchmark::DoNotOptimize(envelope.root());
        benchmark::DoNotOptimize(joined.root());
    }
}

void BM_StockParseProducts(benchmark::State& state) {
    const Reply& r = reply();
    for (auto _ : state) {
        const QList<ProdutoPos> products = PosProductReader::stockList(
            PosProductReader::read(r.envelope, PosProductReader::Reading::stock), true);
        if (products.size() != PosProductReader::kMaxStockProducts) {
            state.SkipWithError("not 80 products");
        }
        benchmark::DoNotOptimize(products.data());
    }
}

}  // namespace

BENCHMARK(BM_StockPiecesBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockParseProducts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Both sides hold several megabytes per round; without this glibc hands
    // them back to the system each time and the page faults swamp the parse.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    return bench::runWithRatios(argc, argv,
                                {{"BM_StockParseProducts", "BM_StockPiecesBareParse", 1.5}});
}
