#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

// Sound for speech recognition: 16 kHz, mono, signed 16-bit little-endian
// samples, in chunks as they come. The microphone is one; a recording played
// at its own pace is another, so tests take the microphone's path.
class PcmAudioSource : public QObject {
    Q_OBJECT

  public:
    static constexpr int kSampleRate = 16000;

    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;

  signals:
    void samples(const QByteArray& pcm);
    // The sound ended by itself (a recording played to its end).
    void ended();
};

using PcmAudioSourceFactory = std::function<std::unique_ptr<PcmAudioSource>()>;
