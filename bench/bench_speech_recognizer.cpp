// A 20-second recording made by flite through the recogniser's whole path
// (chunks of sound, the decoding thread, results handed back to this thread),
// fed as fast as the layer takes it, against pocketsphinx's bare
// ps_process_raw over the same samples in one call sequence. The layer's own
// work must keep it within 1.2 times the bare decode.
#include "platform/pocketsphinx_speech_recognizer.h"
#include "ratio_reporter.h"
#include "support/spoken_recording.h"

#include <QCoreApplication>

#include <pocketsphinx.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QByteArray& recording() {
    static const QByteArray pcm = [] {
        QString words;
        for (int i = 0; i < 6; ++i) {
            words += u"twenty five boxes of water and twelve bags of flour for the north store. "_s;
        }
        return spokenPcm(words).value_or(QByteArray());
    }();
    return pcm;
}

void BM_SpeechBareDecode(benchmark::State& state) {
    const QString root = PocketsphinxSpeechRecognizer::defaultModelRoot();
    const std::optional<SpeechModel> model =
        PocketsphinxSpeechRecognizer::modelFor(root, u"en-US"_s);
    const QByteArray acoustic = model->acoustic.toLocal8Bit();
    const QByteArray language = model->languageModel.toLocal8Bit();
    const QByteArray dictionary = model->dictionary.toLocal8Bit();
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm",
                                   language.constData(), "-dict", dictionary.constData(), "-logfn",
                                   "/dev/null", nullptr);
    ps_decoder_t* decoder = ps_init(config);
    const QByteArray& pcm = recording();
    for (auto _ : state) {
        ps_start_utt(decoder);
        for (qsizetype at = 0; at < pcm.size(); at += RecordingPcmSource::kChunkBytes) {
            const qsizetype bytes =
                std::min<qsizetype>(RecordingPcmSource::kChunkBytes, pcm.size() - at);
            ps_process_raw(decoder, reinterpret_cast<const int16*>(pcm.constData() + at),
                           size_t(bytes / 2), FALSE, FALSE);
            int32 score = 0;
            benchmark::DoNotOptimize(ps_get_hyp(decoder, &score));
        }
        ps_end_utt(decoder);
        int32 score = 0;
        benchmark::DoNotOptimize(ps_get_hyp(decoder, &score));
    }
    ps_free(decoder);
    cmd_ln_free_r(config);
}

void BM_SpeechRecognizerPath(benchmark::State& state) {
    const QByteArray pcm = recording();
    PocketsphinxSpeechRecognizer recognizer(
        PocketsphinxSpeechRecognizer::defaultModelRoot(),
        [pcm] { return std::make_unique<RecordingPcmSource>(pcm, std::nullopt); });
    // The model loads once, on the first session; it is not what is measured.
    const auto session = [&recognizer](const QByteArray&) {
        bool done = false;
        QCoro::waitFor(recognizer.listen({true, u"en-US"_s}, [&done](const SpeechResult& result) {
            done = done || result.final;
        }));
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    };
    session(pcm);
    for (auto _ : state) {
        session(pcm);
    }
}

}  // namespace

BENCHMARK(BM_SpeechBareDecode)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SpeechRecognizerPath)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (recording().isEmpty()) {
        std::fprintf(stderr, "flite made no recording\n");
        return 1;
    }
    std::printf("recording: %.1f s\n",
                double(recording().size()) / 2 / PcmAudioSource::kSampleRate);
    return bench::runWithRatios(argc, argv,
                                {{"BM_SpeechRecognizerPath", "BM_SpeechBareDecode", 1.2}});
}
