// A 30-item document on screen and as a PDF: repainting the laid-out sheet
// (what a scroll costs) against laying it out and painting it afresh (a change
// of form or language), and building its PDF.
#include "documents/document_paper.h"
#include "documents/drawn_document_fixtures.h"
#include "documents/invoice_pdf_builder.h"

#include <QApplication>
#include <QCoroTask>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 30;
constexpr int kWidth = 370;

QImage canvasFor(const DocumentPaper& paper) {
    QImage image(paper.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void BM_RepaintLaidOutSheet(benchmark::State& state) {
    DocumentPaper paper(fixtures::longDocument(kItems), true, PosDocumentLanguage::none);
    paper.resize(kWidth, paper.heightForWidth(kWidth));
    QImage image = canvasFor(paper);
    paper.render(&image);
    for (auto _ : state) {
        paper.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_LayOutAndPaintSheet(benchmark::State& state) {
    DocumentPaper paper(fixtures::longDocument(kItems), true, PosDocumentLanguage::none);
    paper.resize(kWidth, paper.heightForWidth(kWidth));
    QImage image = canvasFor(paper);
    bool german = false;
    for (auto _ : state) {
        // Each change of language lays the sheet out again.
        german = !german;
        paper.setLanguage(german ? PosDocumentLanguage::deDe : PosDocumentLanguage::none);
        paper.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_BuildPdf(benchmark::State& state) {
    const PosInvoice invoice = fixtures::longDocument(kItems);
    for (auto _ : state) {
        const QByteArray pdf = QCoro::waitFor(
            buildPosInvoicePdf(invoice, PosInvoicePdfPaperSize::mm80, PosDocumentLanguage::none));
        benchmark::DoNotOptimize(pdf.constData());
    }
}

}  // namespace

BENCHMARK(BM_RepaintLaidOutSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutAndPaintSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
