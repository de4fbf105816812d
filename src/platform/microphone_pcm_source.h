#pragma once

#include "platform/pcm_audio_source.h"

#include <memory>

class QAudioSource;
class QIODevice;

// The default microphone through Qt Multimedia, in the recogniser's format.
class MicrophonePcmSource final : public PcmAudioSource {
    Q_OBJECT

  public:
    explicit MicrophonePcmSource(QObject* parent = nullptr);
    ~MicrophonePcmSource() override;

    void start() override;
    void stop() override;

    // Whether the device has a microphone at all.
    static bool available();

  private:
    std::unique_ptr<QAudioSource> m_audio;
    QIODevice* m_device = nullptr;
};
