#pragma once

#include "platform/pcm_audio_source.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

// Speech made at test time by flite (voice rms, 16 kHz mono), with half a
// second of silence before and after the words; none when flite is missing.
std::optional<QByteArray> spokenPcm(const QString& words);

// A recording played as the microphone would: chunks of 100 ms, at the pace
// of the sound or, with no pace, as fast as they are taken.
class RecordingPcmSource final : public PcmAudioSource {
    Q_OBJECT

  public:
    static constexpr int kChunkBytes = kSampleRate / 10 * 2;

    RecordingPcmSource(QByteArray pcm, std::optional<std::chrono::milliseconds> pace,
                       QObject* parent = nullptr);

    void start() override;
    void stop() override;

  private:
    void sendNext();

    QByteArray m_pcm;
    std::optional<std::chrono::milliseconds> m_pace;
    qsizetype m_at = 0;
    bool m_running = false;
    QTimer m_timer;
};
