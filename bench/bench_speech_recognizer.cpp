// A 20-second recording made by flite through the recogniser's whole path
// (chunks of sound, the decoding thread, partial and final results handed
// back to this thread), fed as fast as the layer takes it, against
// pocketsphinx's bare decode of the same samples: one ps_process_raw call
// between the start and the end of the utterance, and its hypothesis. The
// layer's own work must keep it within 1.2 times the bare decode.
//
// Both decoders load their model and hear the recording once before anything
// is measured, so each measured run starts from the same adapted noise
// estimate; the two must then hear the same words. Both are timed in CPU time
// of the whole process, which takes in the decoding thread and does not
// stretch with the load of the machine.
#include "platform/pocketsphinx_speech_recognizer.h"
#include "ratio_reporter.h"
#include "support/spoken_recording.h"

#include <QCoreApplication>

#include <pocketsphinx.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kLocale = u"en-US"_s;

QByteArray makeRecording() {
    QString words;
    for (int i = 0; i < 4; ++i) {
        words += u"twenty five boxes of water and twelve bags of flour for the north store. "_s;
    }
    return spokenPcm(words).value_or(QByteArray());
}

// A pocketsphinx decoder of the recogniser's model, without the layer.
class BareDecoder {
  public:
    explicit BareDecoder(const SpeechModel& model) {
        const QByteArray acoustic = model.acoustic.toLocal8Bit();
        const QByteArray language = model.languageModel.toLocal8Bit();
        const QByteArray dictionary = model.dictionary.toLocal8Bit();
        m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm",
                               language.constData(), "-dict", dictionary.constData(), "-logfn",
                               "/dev/null", nullptr);
        m_decoder = ps_init(m_config);
    }
    ~BareDecoder() {
        ps_free(m_decoder);
        cmd_ln_free_r(m_config);
    }
    BareDecoder(const BareDecoder&) = delete;
    BareDecoder& operator=(const BareDecoder&) = delete;

    QString decode(const QByteArray& pcm) {
        ps_start_utt(m_decoder);
        ps_process_raw(m_decoder, reinterpret_cast<const int16*>(pcm.constData()),
                       size_t(pcm.size() / 2), FALSE, FALSE);
        ps_end_utt(m_decoder);
        int32 score = 0;
        const char* words = ps_get_hyp(m_decoder, &score);
        return words ? QString::fromUtf8(words).trimmed() : QString();
    }

  private:
    cmd_ln_t* m_config = nullptr;
    ps_decoder_t* m_decoder = nullptr;
};

// The recogniser fed by the recording; one session is one run of the path.
class LayerPath {
  public:
    explicit LayerPath(const QByteArray& pcm)
        : m_recognizer(PocketsphinxSpeechRecognizer::defaultModelRoot(),
                       [pcm] { return std::make_unique<RecordingPcmSource>(pcm, std::nullopt); }) {}

    QString decode() {
        std::optional<QString> final;
        QCoro::Task<> listening =
            m_recognizer.listen({true, kLocale}, [&final](const SpeechResult& result) {
                if (result.final) {
                    final = result.words;
                }
            });
        QCoro::waitFor(std::move(listening));
        while (!final) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return *final;
    }

  private:
    PocketsphinxSpeechRecognizer m_recognizer;
};

struct Fixture {
    QByteArray pcm;
    BareDecoder* bare = nullptr;
    LayerPath* layer = nullptr;
};

Fixture fixture;

void BM_SpeechBareDecode(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.bare->decode(fixture.pcm));
    }
}

void BM_SpeechRecognizerPath(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.layer->decode());
    }
}

}  // namespace

BENCHMARK(BM_SpeechBareDecode)->Unit(benchmark::kSecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_SpeechRecognizerPath)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    fixture.pcm = makeRecording();
    const std::optional<SpeechModel> model = PocketsphinxSpeechRecognizer::modelFor(
        PocketsphinxSpeechRecognizer::defaultModelRoot(), kLocale);
    if (fixture.pcm.isEmpty() || !model) {
        std::fprintf(stderr, "no recording from flite, or no %s model\n", qPrintable(kLocale));
        return 1;
    }
    std::printf("recording: %.1f s\n",
                double(fixture.pcm.size()) / 2 / PcmAudioSource::kSampleRate);
    BareDecoder bare(*model);
    LayerPath layer(fixture.pcm);
    bare.decode(fixture.pcm);
    layer.decode();
    const QString bareWords = bare.decode(fixture.pcm);
    const QString layerWords = layer.decode();
    std::printf("bare decode heard:  %s\nrecogniser heard:   %s\n", qPrintable(bareWords),
                qPrintable(layerWords));
    if (bareWords != layerWords) {
        std::fprintf(stderr, "the recogniser heard other words than the bare decode\n");
        return 1;
    }
    fixture.bare = &bare;
    fixture.layer = &layer;
    return bench::runWithRatios(
        argc, argv,
        {{"BM_SpeechRecognizerPath", "BM_SpeechBareDecode", 1.2, bench::Ratio::Measure::cpu}});
}
