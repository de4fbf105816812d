#pragma once

#include "platform/pocketsphinx_speech_recognizer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

struct cmd_ln_s;
struct ps_decoder_s;

// One pocketsphinx decoder, used on the thread it lives in. Its model loads
// on the first utterance of a language and stays for the next ones.
class SphinxDecoder : public QObject {
    Q_OBJECT

  public:
    explicit SphinxDecoder(QObject* parent = nullptr);
    ~SphinxDecoder() override;

    // Each reports through hypothesis(); the session tells the recogniser's
    // sessions apart.
    void begin(quint64 session, const SpeechModel& model);
    void feed(quint64 session, const QByteArray& pcm);
    void finish(quint64 session);

  signals:
    void hypothesis(quint64 session, const QString& words, bool final);

  private:
    bool load(const SpeechModel& model);
    QString currentWords() const;
    void release();

    cmd_ln_s* m_config = nullptr;
    ps_decoder_s* m_decoder = nullptr;
    std::optional<SpeechModel> m_model;
    std::optional<quint64> m_session;
    QString m_lastWords;
};
