/*
 * Runs one speech session at a time between this object's thread and the decoder's. listen finds
 * the model, numbers the session and posts begin, then a feed for each chunk of sound; endSound
 * posts finish. As all of these are queued to the same decoder, they run in that order. Hypotheses
 * return to onHypothesis, which drops those of another session and closes the session on the final
 * one.
 */
#include "platform/pocketsphinx_speech_recognizer.h"

#include "platform/microphone_pcm_source.h"
#include "platform/sphinx_decoder.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>

namespace {

std::optional<SpeechModel> modelIn(const QDir& directory) {
    const QString tag = directory.dirName();
    SpeechModel model{directory.filePath(tag), directory.filePath(tag + QStringLiteral(".lm.bin")),
                      directory.filePath(QStringLiteral("cmudict-%1.dict").arg(tag))};
    // All three must be there; an incomplete directory counts as not installed, and modelFor goes
    // on to the next.
    if (!QFileInfo(model.acoustic).isDir() || !QFileInfo::exists(model.languageModel) ||
        !QFileInfo::exists(model.dictionary)) {
        return std::nullopt;
    }
    return model;
}

}  // namespace

PocketsphinxSpeechRecognizer::PocketsphinxSpeechRecognizer(QString modelRoot,
                                                           PcmAudioSourceFactory sources,
                                                           QObject* parent)
    : QObject(parent),
      m_modelRoot(std::move(modelRoot)),
      m_sources(std::move(sources)),
      m_decoder(new SphinxDecoder) {
    m_thread.setObjectName(QStringLiteral("speech decoder"));
    // The decoder was created without a parent because Qt does not move an object that has one.
    // Results it emits from its thread are queued to this one.
    m_decoder->moveToThread(&m_thread);
    connect(m_decoder, &SphinxDecoder::hypothesis, this,
            &PocketsphinxSpeechRecognizer::onHypothesis);
    m_thread.start();
}

PocketsphinxSpeechRecognizer::~PocketsphinxSpeechRecognizer() {
    // The source goes first, so no further sound is posted while the thread winds down.
    m_source.reset();
    m_thread.quit();
    m_thread.wait();
    // Its thread has ended, so nothing else can touch it now.
    delete m_decoder;
}

QString PocketsphinxSpeechRecognizer::defaultModelRoot() {
    return QStringLiteral(POS_SPEECH_MODEL_ROOT);
}

std::optional<SpeechModel> PocketsphinxSpeechRecognizer::modelFor(const QString& modelRoot,
                                                                  const QString& locale) {
    // "pt_BR" is looked up as "pt-br".
    const QString tag = locale.trimmed().toLower().replace(u'_', u'-');
    if (tag.isEmpty()) {
        return std::nullopt;
    }
    const QDir root(modelRoot);
    if (const auto exact = modelIn(QDir(root.filePath(tag)))) {
        return exact;
    }
    // A language alone ("en") takes the first of its countries installed.
    const QString language = tag.section(u'-', 0, 0);
    // A country that is not installed also ends up here: "en-gb" can be answered with the model in
    // "en-us".
    for (const QString& name : root.entryList({language + QStringLiteral("-*")}, QDir::Dirs)) {
        if (const auto found = modelIn(QDir(root.filePath(name)))) {
            return found;
        }
    }
    return std::nullopt;
}

QCoro::Task<bool> PocketsphinxSpeechRecognizer::initialize(QString locale) {
    // A given factory counts as having sound; the microphone is checked only without one.
    const bool sound = m_sources ? true : MicrophonePcmSource::available();
    co_return sound&& modelFor(m_modelRoot, locale).has_value();
}

QCoro::Task<> PocketsphinxSpeechRecognizer::listen(SpeechListenOptions options,
                                                   ResultHandler onResult) {
    const std::optional<SpeechModel> model = modelFor(m_modelRoot, options.locale);
    // Returns without calling the handler; a session already running goes on undisturbed.
    if (m_listening || !model) {
        co_return;
    }
    const quint64 session = ++m_session;
    m_handler = std::move(onResult);
    m_partials = options.partialResults;
    m_lastPartial.clear();
    m_listening = true;
    // Posted before the source starts, so begin precedes the first feed. The model is captured by
    // value because the call runs later, on the other thread.
    QMetaObject::invokeMethod(m_decoder, [decoder = m_decoder, session, model = *model] {
        decoder->begin(session, model);
    });
    m_source = m_sources ? m_sources() : std::make_unique<MicrophonePcmSource>();
    connect(m_source.get(), &PcmAudioSource::samples, this, [this, session](const QByteArray& pcm) {
        QMetaObject::invokeMethod(
            m_decoder, [decoder = m_decoder, session, pcm] { decoder->feed(session, pcm); });
    });
    // All of a sound that ended by itself is in: its final result comes when
    // the decoder is through, however long that takes.
    connect(m_source.get(), &PcmAudioSource::ended, this, [this, session] {
        if (session == m_session) {
            endSound();
        }
    });
    m_source->start();
    co_return;
}

QCoro::Task<> PocketsphinxSpeechRecognizer::stop() {
    if (!m_listening) {
        co_return;
    }
    // Another session may have started by the time the wait is over, so the number is kept for
    // comparison.
    const quint64 session = m_session;
    endSound();
    auto ended = qCoro(this, &PocketsphinxSpeechRecognizer::sessionEnded, kFinalWait);
    const auto finished = co_await ended;
    // After a timeout the last partial result stands in as the final one. The decoder's own,
    // arriving later, is then ignored.
    if (!finished && m_listening && session == m_session) {
        onHypothesis(session, m_lastPartial, true);
    }
}

void PocketsphinxSpeechRecognizer::endSound() {
    if (!m_source) {
        return;
    }
    m_source->stop();
    // This may run inside the source's own ended signal, so deletion waits for the event loop.
    // Releasing it also empties m_source, so a second call for the session posts no second finish.
    m_source.release()->deleteLater();
    QMetaObject::invokeMethod(
        m_decoder, [decoder = m_decoder, session = m_session] { decoder->finish(session); });
}

void PocketsphinxSpeechRecognizer::onHypothesis(quint64 session, const QString& words, bool final) {
    if (session != m_session || !m_listening) {
        return;
    }
    if (!final) {
        // Kept even when the caller wants no partials, as the fallback for an empty or late final
        // result.
        m_lastPartial = words;
        if (m_partials && m_handler) {
            m_handler({words, false});
        }
        return;
    }
    m_listening = false;
    // The state is cleared and the handler moved out before the call, so the handler can start the
    // next session without overwriting itself while it runs.
    const ResultHandler handler = std::move(m_handler);
    m_handler = {};
    if (handler) {
        handler({words.isEmpty() ? m_lastPartial : words, true});
    }
    emit sessionEnded();
}
