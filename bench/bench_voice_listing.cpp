// The interface thread's longest stall while the voices are first listed, as
// the settings screen lists them: once through QtSpeechEngine, which starts
// the toolkit's engines in the speech thread, and, as the bare baseline, the
// same listing of speech-dispatcher's engine on the interface thread itself
// (its object made and its languages walked there). A 5 ms timer ticks
// meanwhile; the longest gap between its ticks is the stall. Needs a speech
// server: run it inside the test session.
//   scripts/test-session build/bench/bench_voice_listing
#include "shell/qt_speech_engine.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTextToSpeech>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Stall {
    qint64 wholeMs = 0;
    qint64 longestGapMs = 0;
    int ticks = 0;
    qsizetype voices = 0;
};

// Runs listing with the 5 ms timer ticking; the gaps count until it returns.
Stall measure(const std::function<qsizetype()>& listing) {
    Stall stall;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++stall.ticks;
        stall.longestGapMs = std::max(stall.longestGapMs, sinceTick.restart());
    });
    QElapsedTimer whole;
    whole.start();
    sinceTick.start();
    ticker.start();
    stall.voices = listing();
    // The gap that ends with the listing counts too.
    stall.longestGapMs = std::max(stall.longestGapMs, sinceTick.elapsed());
    stall.wholeMs = whole.elapsed();
    return stall;
}

qsizetype inlineListing() {
    QTextToSpeech speech(QStringLiteral("speechd"));
    qsizetype voices = 0;
    for (const QLocale& language : speech.availableLocales()) {
        speech.setLocale(language);
        voices += speech.availableVoices().size();
    }
    return voices;
}

void print(const char* path, const Stall& stall) {
    std::printf("%-40s %8lld %10lld %7d %8lld\n", path, qlonglong(stall.wholeMs),
                qlonglong(stall.longestGapMs), stall.ticks, qlonglong(stall.voices));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("%-40s %8s %10s %7s %8s\n", "first listing", "ms", "stall ms", "ticks", "voices");
    QtSpeechEngine engine;
    print("QtSpeechEngine::voices (every engine)",
          measure([&] { return QCoro::waitFor(engine.voices()).size(); }));
    print("speechd on the interface thread", measure(inlineListing));
    return 0;
}
