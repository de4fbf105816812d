/*
 * Pushes microphone sound to listeners: start opens the default input in the speech format, and
 * whatever the device has ready goes out through samples until stop.
 */
#include "platform/microphone_pcm_source.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

namespace {

QAudioFormat speechFormat() {
    QAudioFormat format;
    format.setSampleRate(PcmAudioSource::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

}  // namespace

MicrophonePcmSource::MicrophonePcmSource(QObject* parent) : PcmAudioSource(parent) {}

MicrophonePcmSource::~MicrophonePcmSource() {
    // A source destroyed while recording still ends its capture.
    stop();
}

bool MicrophonePcmSource::available() {
    return !QMediaDevices::defaultAudioInput().isNull();
}

void MicrophonePcmSource::start() {
    m_audio = std::make_unique<QAudioSource>(QMediaDevices::defaultAudioInput(), speechFormat());
    m_device = m_audio->start();
    // When the input cannot be opened, no samples follow; stop still clears m_audio.
    if (!m_device) {
        return;
    }
    connect(m_device, &QIODevice::readyRead, this, [this] {
        const QByteArray pcm = m_device->readAll();
        if (!pcm.isEmpty()) {
            emit samples(pcm);
        }
    });
}

void MicrophonePcmSource::stop() {
    if (m_audio) {
        m_audio->stop();
        m_audio.reset();
        // The device belonged to the audio source just destroyed, so the pointer must not outlive
        // it.
        m_device = nullptr;
    }
}
