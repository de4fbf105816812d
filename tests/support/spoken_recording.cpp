/*
 * Makes 16-bit speech samples by running flite, and plays samples back as an audio source.
 * spokenPcm() has flite write a WAV file in a temporary directory and cuts the sound out of it.
 * RecordingPcmSource emits one slice per timer tick, with m_at marking the next byte, then stops
 * and emits ended().
 */
#include "support/spoken_recording.h"
#include "support/backstop.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

std::optional<QByteArray> spokenPcm(const QString& words) {
    const QString flite = QStandardPaths::findExecutable(QStringLiteral("flite"));
    QTemporaryDir dir;
    if (flite.isEmpty() || !dir.isValid()) {
        return std::nullopt;
    }
    const QString wav = dir.filePath(QStringLiteral("words.wav"));
    QProcess process;
    process.start(flite, {QStringLiteral("-voice"), QStringLiteral("rms"), QStringLiteral("-t"),
                          words, QStringLiteral("-o"), wav});
    if (!process.waitForFinished(kBackstopMs) || process.exitCode() != 0) {
        return std::nullopt;
    }
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    // The samples start after the four letters "data" and a four-byte length: with the mark at 36,
    // at byte 44. The length is not read; everything up to the end of the file is taken as sound.
    if (data < 0 || bytes.size() < data + 8) {
        return std::nullopt;
    }
    const QByteArray silence(PcmAudioSource::kSampleRate, '\0');  // half a second, 16-bit
    return silence + bytes.mid(data + 8) + silence;
}

RecordingPcmSource::RecordingPcmSource(QByteArray pcm,
                                       std::optional<std::chrono::milliseconds> pace,
                                       QObject* parent)
    : PcmAudioSource(parent), m_pcm(std::move(pcm)), m_pace(pace) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RecordingPcmSource::sendNext);
}

// m_at is not reset, so a start after stop() goes on where the playing left off. With no pace the
// interval is 0, and a chunk goes out on each pass of the event loop.
void RecordingPcmSource::start() {
    m_running = true;
    m_timer.start(m_pace ? *m_pace : std::chrono::milliseconds(0));
}

void RecordingPcmSource::stop() {
    m_running = false;
    m_timer.stop();
}

void RecordingPcmSource::sendNext() {
    if (!m_running) {
        return;
    }
    if (m_at >= m_pcm.size()) {
        // Stopping comes before the signal, so a slot that calls start() again is not undone.
        stop();
        emit ended();
        return;
    }
    // mid() clips at the end, so the last chunk may be shorter than the others.
    emit samples(m_pcm.mid(m_at, kChunkBytes));
    m_at += kChunkBytes;
}
