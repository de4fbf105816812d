/*
 * Turns 16-bit audio into text one utterance at a time: begin() loads the model if needed and
 * opens the utterance, feed() emits each changed partial text, and finish() emits the last text as
 * final. Calls for a session other than the open one do nothing, so late audio cannot reach a
 * newer utterance.
 */
#include "platform/sphinx_decoder.h"

#include <pocketsphinx.h>

SphinxDecoder::SphinxDecoder(QObject* parent) : QObject(parent) {}

SphinxDecoder::~SphinxDecoder() {
    release();
}

void SphinxDecoder::release() {
    if (m_decoder) {
        ps_free(m_decoder);
        m_decoder = nullptr;
    }
    if (m_config) {
        cmd_ln_free_r(m_config);
        m_config = nullptr;
    }
    m_model.reset();
}

bool SphinxDecoder::load(const SpeechModel& model) {
    if (m_decoder && m_model == model) {
        return true;
    }
    release();
    const QByteArray acoustic = model.acoustic.toLocal8Bit();
    const QByteArray language = model.languageModel.toLocal8Bit();
    const QByteArray dictionary = model.dictionary.toLocal8Bit();
    m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm",
                           language.constData(), "-dict", dictionary.constData(), "-logfn",
                           "/dev/null", nullptr);
    if (!m_config) {
        return false;
    }
    m_decoder = ps_init(m_config);
    if (!m_decoder) {
        release();
        return false;
    }
    m_model = model;
    return true;
}

QString SphinxDecoder::currentWords() const {
    int32 score = 0;
    const char* words = ps_get_hyp(m_decoder, &score);
    return words ? QString::fromUtf8(words).trimmed() : QString();
}

void SphinxDecoder::begin(quint64 session, const SpeechModel& model) {
    // Cleared first, so that when the model does not load no session is open, and feed() and
    // finish() stay silent.
    m_session.reset();
    m_lastWords.clear();
    if (!load(model) || ps_start_utt(m_decoder) < 0) {
        return;
    }
    m_session = session;
}

void SphinxDecoder::feed(quint64 session, const QByteArray& pcm) {
    if (m_session != session || pcm.size() < 2) {
        return;
    }
    // The length counts samples, not bytes: 3200 bytes are 1600 samples, and an odd last byte is
    // left out.
    ps_process_raw(m_decoder, reinterpret_cast<const int16*>(pcm.constData()),
                   size_t(pcm.size() / 2), FALSE, FALSE);
    const QString words = currentWords();
    if (!words.isEmpty() && words != m_lastWords) {
        m_lastWords = words;
        emit hypothesis(session, words, false);
    }
}

void SphinxDecoder::finish(quint64 session) {
    if (m_session != session) {
        return;
    }
    // Closed before the text is read, so that the decoder's final hypothesis is reported; it is
    // emitted even when empty.
    ps_end_utt(m_decoder);
    m_session.reset();
    emit hypothesis(session, currentWords(), true);
}
