// Every reply reader on a realistic reply, reading what its callers read,
// against a bare parse of the same reply: the envelope and the document its
// result carries escaped, the two parses every reader of it must make.
#include "bench_replies.h"
#include "client/classic_pos_repository.h"
#include "client/entity_search_rows.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_iva_parser.h"
#include "client/pos_product_reader.h"
#include "client/pos_soap_rows.h"
#include "foundation/xml_tree.h"
#include "ratio_reporter.h"

#include <QHash>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Sizes the four large replies and is also the count their readers are checked against, so both
// change together. The closed document and the VAT summary are built without it.
constexpr int kRows = 20000;

// Like the five functions after it, this builds its text on the first call and returns the same
// string from then on, so a reader and its baseline parse identical input.
const QString& catalogue() {
    static const QString text = bench::catalogueReply(kRows);
    return text;
}

const QString& products() {
    static const QString text = bench::productReply(kRows);
    return text;
}

const QString& entities() {
    static const QString text = bench::entityReply(kRows);
    return text;
}

const QString& layout() {
    static const QString text = bench::layoutReply(kRows);
    return text;
}

const QString& closedDocument() {
    static const QString text = bench::closedDocumentReply();
    return text;
}

const QString& vatSummary() {
    static const QString text = bench::vatSummaryReply();
    return text;
}

// The reply and the document its result element carries, both parsed and
// nothing read.
void bareParse(benchmark::State& state, const QString& reply) {
    for (auto _ : state) {
        const XmlDocument document = XmlDocument::parse(reply);
        XmlElement result;
        document.forEachElement([&result](XmlElement element) {
            // Only the end of the local name is compared, so one walk serves replies whose result
            // elements are named after different operations. If several elements match, the last
            // one visited is kept.
            if (element.localNameView().ends_with("Result")) {
                result = element;
                // The carried document is escaped text inside this element, not child elements, so
                // there is nothing below it to walk.
                return WalkStep::SkipChildren;
            }
            return WalkStep::Descend;
        });
        // The view is used while document, declared in the same iteration, is still alive. A
        // result without text falls back to an empty view, and the second parse then gets an empty
        // array.
        const std::string_view text = result.innerTextInPlace().value_or(std::string_view());
        // QByteArray copies the bytes here, so the baseline's time includes one copy of the
        // carried text besides the two parses.
        const XmlDocument carried =
            XmlDocument::parseUtf8(QByteArray(text.data(), qsizetype(text.size())));
        benchmark::DoNotOptimize(carried.root());
    }
}

// Marks the benchmark as failed when the count is off, so that a reader which drops rows cannot
// pass for a quick one.
void requireRows(benchmark::State& state, qsizetype rows, qsizetype expected) {
    if (rows != expected) {
        state.SkipWithError("wrong number of rows");
    }
}

// What a screen does with a row: every field it shows, once, by name.
qsizetype readEveryField(benchmark::State& state, const QList<PosFieldMap>& rows) {
    // The names come from the generator's own first row, so the fields asked for follow the
    // generated data when it changes. They are collected once and reused by both catalogue
    // benchmarks that call this.
    static const QStringList names = [] {
        QStringList result;
        for (const auto& [name, value] : bench::catalogueRow(0)) {
            result.append(name);
        }
        return result;
    }();
    qsizetype characters = 0;
    for (const PosFieldMap& row : rows) {
        for (const QString& name : names) {
            // Adding up the lengths makes the returned total depend on every lookup, and the
            // callers hand it to DoNotOptimize so the reads are not removed. A missing field
            // counts as 0 characters.
            characters += row.value(name).value_or(QString()).size();
        }
    }
    requireRows(state, rows.size(), kRows);
    return characters;
}

void BM_CatalogueBareParse(benchmark::State& state) {
    bareParse(state, catalogue());
}

void BM_ClassicRowsEveryField(benchmark::State& state) {
    for (auto _ : state) {
        // Reading the reply into rows and looking up the fields are both inside the timing, as the
        // baseline starts from the raw reply too.
        benchmark::DoNotOptimize(readEveryField(state, ClassicPosRepository::rows(catalogue())));
    }
}

void BM_SoapRowsEveryField(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(readEveryField(state, readPosSoapRows(catalogue())));
    }
}

// What the catalogue load does with the rows: a picture for each reference.
void BM_CataloguePictureMap(benchmark::State& state) {
    for (auto _ : state) {
        QHash<QString, QString> pictures;
        for (const PosFieldMap& row : ClassicPosRepository::rows(catalogue())) {
            pictures.insert(row.value(u"Referencia").value_or(QString()),
                            row.value(u"Imagem").value_or(QString()));
        }
        // The hash holds one entry per distinct reference, so this check relies on the generated
        // references being unique: two rows sharing one would leave 19999 entries and fail it.
        requireRows(state, pictures.size(), kRows);
        benchmark::DoNotOptimize(pictures);
    }
}

void BM_LayoutBareParse(benchmark::State& state) {
    bareParse(state, layout());
}

void BM_ParseLayout(benchmark::State& state) {
    for (auto _ : state) {
        const QList<ClassicLayoutFamily> families = ClassicPosRepository::parseLayout(layout());
        qsizetype count = 0;
        for (const ClassicLayoutFamily& family : families) {
            // Products sit inside their families, so the total over all families, not the number
            // of families, is what must come to kRows.
            count += family.products.size();
        }
        requireRows(state, count, kRows);
        benchmark::DoNotOptimize(families.constData());
    }
}

void BM_ProductsBareParse(benchmark::State& state) {
    bareParse(state, products());
}

void BM_ParseProdutos(benchmark::State& state) {
    for (auto _ : state) {
        const QList<ProdutoPos> found = parseProdutosFromXml(products());
        requireRows(state, found.size(), kRows);
        benchmark::DoNotOptimize(found.constData());
    }
}

void BM_EntitiesBareParse(benchmark::State& state) {
    bareParse(state, entities());
}

// A screen of search results reads every field of every row by its name.
void BM_EntitySearchRowsRead(benchmark::State& state) {
    // Converted to std::string once and kept, so the conversion from the generator's QString names
    // is not repeated for each row.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const auto& [name, value] : bench::entityRow(0)) {
            result.push_back(name.toStdString());
        }
        return result;
    }();
    for (auto _ : state) {
        const EntitySearchRows rows = entitySearchRows(entities());
        qsizetype characters = 0;
        for (const XmlElement& row : rows) {
            for (const std::string& name : names) {
                // The text is taken from the row's element at each lookup and trimmed there, so
                // the cost of fetching and trimming every field counts towards this reader's time.
                characters += row.firstChild(name).innerText().trimmed().size();
            }
        }
        requireRows(state, rows.size(), kRows);
        benchmark::DoNotOptimize(characters);
    }
}

void BM_ClosedDocumentBareParse(benchmark::State& state) {
    bareParse(state, closedDocument());
}

void BM_FiscalParse(benchmark::State& state) {
    for (auto _ : state) {
        // The result is a single record with no rows to count, so it goes to DoNotOptimize whole
        // and its content is not checked.
        const PosFiscalData data = PosFiscalParser::parse(closedDocument());
        benchmark::DoNotOptimize(data);
    }
}

void BM_VatSummaryBareParse(benchmark::State& state) {
    bareParse(state, vatSummary());
}

void BM_VatSummaryParse(benchmark::State& state) {
    for (auto _ : state) {
        const QList<PosIvaSummary> summaries = PosIvaParser::parse(vatSummary());
        // The expected count is a literal because this reply has a fixed size; it has to follow
        // vatSummaryReply() if the number of summaries there changes.
        requireRows(state, summaries.size(), 4);
        benchmark::DoNotOptimize(summaries.constData());
    }
}

}  // namespace

BENCHMARK(BM_CatalogueBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassicRowsEveryField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoapRowsEveryField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CataloguePictureMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseProdutos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntitiesBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntitySearchRowsRead)->Unit(benchmark::kMillisecond);
// The two small replies are timed in microseconds and the large ones in milliseconds; a reader and
// its baseline share a unit, so their printed times compare directly.
BENCHMARK(BM_ClosedDocumentBareParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FiscalParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VatSummaryBareParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VatSummaryParse)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Keep freed memory in the process: otherwise glibc hands the large buffers
    // back to the system between iterations and the figures measure page faults.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    // A block at or above this size gets a mapping of its own, which glibc returns to the system
    // as soon as it is freed, whatever the trim threshold says. That threshold covers only free
    // memory at the top of the heap, so both are set, and before the first reply is built.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    // Built before any timing, so that no benchmark's first run pays for them.
    for (const QString* reply :
         {&catalogue(), &products(), &entities(), &layout(), &closedDocument(), &vatSummary()}) {
        benchmark::DoNotOptimize(reply->size());
    }
    // Each entry names a reader, its baseline and the highest ratio between them: with a bare
    // parse of 100 ms, 2.0 leaves the reader 200 ms. The three catalogue readers share one
    // baseline. The strings must match the registered function names.
    return bench::runWithRatios(argc, argv,
                                {
                                    {"BM_ClassicRowsEveryField", "BM_CatalogueBareParse", 2.0},
                                    {"BM_SoapRowsEveryField", "BM_CatalogueBareParse", 2.0},
                                    {"BM_CataloguePictureMap", "BM_CatalogueBareParse", 2.0},
                                    {"BM_ParseLayout", "BM_LayoutBareParse", 2.0},
                                    {"BM_ParseProdutos", "BM_ProductsBareParse", 2.0},
                                    {"BM_EntitySearchRowsRead", "BM_EntitiesBareParse", 2.0},
                                    {"BM_FiscalParse", "BM_ClosedDocumentBareParse", 2.0},
                                    {"BM_VatSummaryParse", "BM_VatSummaryBareParse", 2.0},
                                });
}
