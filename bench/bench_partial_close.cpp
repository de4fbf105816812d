// One step on the partial-close view with 300 lines against the same step
// with 10 lines, the view shown at 1280 x 800 and the step's repaint flushed.
// Prints both and their ratio, which should stay at 3 or below.
#include "fastest_in_turns.h"
#include "sales/pos_partial_close_screen.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

QList<LinhaPos> ticketOf(int count) {
    QList<LinhaPos> out;
    for (int i = 1; i <= count; ++i) {
        out.append(LinhaPos{.numeroLinha = QString::number(i),
                            .numeroLinhaDocumento = QString::number(i),
                            .referencia = QStringLiteral("R%1").arg(i),
                            .descricao = QStringLiteral("Artigo de teste %1").arg(i),
                            .quantidade = QStringLiteral("1000"),
                            .valor = QStringLiteral("1,50"),
                            .valorLinhaTotal = QStringLiteral("1500,00")});
    }
    return out;
}

// A tap, press and release, on a point of a widget.
void tap(QWidget* widget, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

struct ShownView {
    std::unique_ptr<PosPartialCloseScreen> screen;
    QPoint plus;
    QPoint minus;
    bool up = true;

    explicit ShownView(int lines)
        : screen(std::make_unique<PosPartialCloseScreen>(QStringLiteral("12"), ticketOf(lines))) {
        screen->resize(1280, 800);
        screen->show();
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
        }
        plus = screen->stepRect(0, +1).center();
        minus = screen->stepRect(0, -1).center();
    }
    // A step and everything it sets off: layout requests and the repaint.
    // Up and down in turn, so that every step changes the line.
    void step() {
        tap(screen->lines()->viewport(), up ? plus : minus);
        up = !up;
        QApplication::processEvents();
    }
};

void stepLoop(benchmark::State& state, int lines) {
    ShownView view(lines);
    for (auto _ : state) {
        view.step();
    }
}

void BM_StepOn10Lines(benchmark::State& state) {
    stepLoop(state, 10);
}
void BM_StepOn300Lines(benchmark::State& state) {
    stepLoop(state, 300);
}

// Both views stepped in turn, so the machine's other load falls on both alike;
// the fastest step of each is compared, as load only adds to a step.
void printRatio() {
    ShownView small(10);
    ShownView large(300);
    const auto [fastestSmall, fastestLarge] = bench::fastestInTurns(
        300, [&small] { small.step(); }, [&large] { large.step(); });
    std::printf("fastest step: 10 lines %.0f us, 300 lines %.0f us, ratio %.2f (at most 3.00)\n",
                fastestSmall / 1000, fastestLarge / 1000, fastestLarge / fastestSmall);
}

}  // namespace

BENCHMARK(BM_StepOn10Lines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepOn300Lines)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PosTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio();
    return 0;
}
