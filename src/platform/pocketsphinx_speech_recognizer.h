#pragma once

#include "platform/pcm_audio_source.h"
#include "platform/speech_recognizer.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>

class SphinxDecoder;

// The files of one language's model under pocketsphinx's model root:
// <root>/<tag>/<tag> (acoustic), <tag>.lm.bin and cmudict-<tag>.dict.
struct SpeechModel {
    QString acoustic;
    QString languageModel;
    QString dictionary;

    bool operator==(const SpeechModel&) const = default;
};

// Speech to text with pocketsphinx on the device, for the languages whose
// model is installed. Sound goes to a decoding thread of its own (decoding
// costs about half the sound's length); its partial and final results come
// back to the thread of the recogniser.
class PocketsphinxSpeechRecognizer final : public QObject, public SpeechRecognizer {
    Q_OBJECT

  public:
    // How long a stop waits for the decoder's final result.
    static constexpr std::chrono::milliseconds kFinalWait{2000};

    explicit PocketsphinxSpeechRecognizer(QString modelRoot = defaultModelRoot(),
                                          PcmAudioSourceFactory sources = {},
                                          QObject* parent = nullptr);
    ~PocketsphinxSpeechRecognizer() override;

    QCoro::Task<bool> initialize(QString locale) override;
    bool isListening() const override { return m_listening; }
    QCoro::Task<> listen(SpeechListenOptions options, ResultHandler onResult) override;
    QCoro::Task<> stop() override;

    // The model of a language, or none when it is not installed.
    static std::optional<SpeechModel> modelFor(const QString& modelRoot, const QString& locale);
    static QString defaultModelRoot();

  signals:
    void sessionEnded();

  private:
    // No more sound for the session: the decoder finishes what it was given.
    void endSound();
    void onHypothesis(quint64 session, const QString& words, bool final);

    QString m_modelRoot;
    PcmAudioSourceFactory m_sources;
    QThread m_thread;
    SphinxDecoder* m_decoder;
    std::unique_ptr<PcmAudioSource> m_source;
    ResultHandler m_handler;
    bool m_partials = true;
    bool m_listening = false;
    quint64 m_session = 0;
    QString m_lastPartial;
};
