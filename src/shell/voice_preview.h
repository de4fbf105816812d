#pragma once

#include "settings/ai_resource.h"
#include "settings/response_mode.h"
#include "shell/speech_engine.h"
#include "shell/voice_option.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

// The reading-voice part of the settings: the engine's voices that fit the
// language being edited, the chosen voice (a name and a locale, as stored in
// the configuration), and a spoken sample of it. Owns the speech engine for
// the screen's life and stops it when destroyed, which cuts a sample short.
// Every change is announced with changed() so that the screen redraws.
class VoicePreview : public QObject {
    Q_OBJECT

  public:
    explicit VoicePreview(std::shared_ptr<SpeechEngine> engine, QObject* parent = nullptr);
    ~VoicePreview() override;

    // The language being edited (a catalogue code); its speech tag drives the
    // list and the sample. Another language empties the list until it is
    // listed again: the voices of one language are never offered for another.
    void setLanguageCode(const std::optional<QString>& code);
    QString speechCode() const { return m_speechCode; }

    // Voice reading is on with spoken answers from any resource but OpenAI;
    // while it is off the choice and the sample are not available.
    void setAssistantModes(ResponseMode responseMode, AiResource resource);
    bool voiceReadingEnabled() const { return m_voiceReading; }

    void setChosenVoice(std::optional<QString> name, std::optional<QString> locale);
    const std::optional<QString>& chosenVoiceName() const { return m_chosenName; }
    const std::optional<QString>& chosenVoiceLocale() const { return m_chosenLocale; }

    const QList<VoiceOption>& voices() const { return m_voices; }
    bool voicesLoading() const { return m_voicesLoading; }
    bool previewPlaying() const { return m_previewPlaying; }

    // Asks the engine for its voices again; clearSelection forgets the chosen
    // voice first (another language was picked). An engine failure keeps the
    // previous list. Only the latest listing updates the list.
    QCoro::Task<> loadVoices(bool clearSelection = false);
    // The list's value: the chosen voice's id when it is listed, else "" (automatic).
    QString selectedVoiceId() const;
    // "" chooses automatic; an id that is not listed changes nothing.
    void selectVoice(const QString& id);
    // Speaks the language's sample and waits until it has been spoken: in the
    // chosen voice, or in the engine's voice of the language when none is
    // chosen (or the chosen one is of another language). Only a voice of the
    // language reads it: without one, voiceMissing() and nothing is said. An
    // engine failure ends in previewFailed(). With the automatic voice, speech
    // that the sound output refuses is tried in the language's other voices.
    QCoro::Task<> previewVoice();

  signals:
    void changed();
    void previewFailed();
    void voiceMissing();

  private:
    std::shared_ptr<SpeechEngine> m_engine;
    QString m_speechCode;
    bool m_voiceReading = true;
    std::optional<QString> m_chosenName;
    std::optional<QString> m_chosenLocale;
    QList<VoiceOption> m_voices;
    bool m_voicesLoading = false;
    bool m_previewPlaying = false;
    int m_listing = 0;
};
