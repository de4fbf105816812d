/*
 * Keeps the voice choice of a settings screen and drives the speech engine through coroutines. The
 * setters store a value and emit changed(); loadVoices() fills m_voices, and selectVoice() and
 * selectedVoiceId() translate between that list's ids and the stored name and locale. Both
 * coroutines copy the engine pointer and the values they work on before the first co_await,
 * because this object may have changed or gone when they resume. m_listing and m_previewPlaying
 * settle what happens when calls overlap.
 */
#include "shell/voice_preview.h"

#include "ui/alive_guard.h"

#include "foundation/pos_exception.h"
#include "i18n/pos_locale_catalog.h"
#include "shell/pos_tts_service.h"
#include "shell/voice_matcher.h"
#include "shell/voice_sample.h"

VoicePreview::VoicePreview(std::shared_ptr<SpeechEngine> engine, QObject* parent)
    : QObject(parent),
      m_engine(std::move(engine)),
      m_speechCode(PosLocaleCatalog::normalizeSpeechCode(std::nullopt)) {}

VoicePreview::~VoicePreview() {
    m_engine->stop();
}

void VoicePreview::setLanguageCode(const std::optional<QString>& code) {
    const QString speechCode = PosLocaleCatalog::normalizeSpeechCode(code);
    // Two language codes that normalise to the same speech code keep the list.
    if (speechCode != m_speechCode) {
        m_speechCode = speechCode;
        m_voices.clear();
    }
    emit changed();
}

void VoicePreview::setAssistantModes(ResponseMode responseMode, AiResource resource) {
    m_voiceReading = responseMode == ResponseMode::voiceAndText && resource != AiResource::openai;
    emit changed();
}

void VoicePreview::setChosenVoice(std::optional<QString> name, std::optional<QString> locale) {
    m_chosenName = std::move(name);
    m_chosenLocale = std::move(locale);
    emit changed();
}

QCoro::Task<> VoicePreview::loadVoices(bool clearSelection) {
    const AliveGuard alive(this);
    const std::shared_ptr<SpeechEngine> engine = m_engine;
    const QString speechCode = m_speechCode;
    if (clearSelection) {
        m_chosenName.reset();
        m_chosenLocale.reset();
    }
    // Marks this call as the latest. A call that resumes with an older number leaves
    // m_voicesLoading set, as the newer one is still running.
    const int listing = ++m_listing;
    m_voicesLoading = true;
    emit changed();

    // Stays without a value when the engine fails, which keeps the old voices; an answer with no
    // fitting voice gives an empty list, which replaces them.
    std::optional<QList<VoiceOption>> listed;
    try {
        const QList<SpeechVoice> engineVoices = co_await engine->voices();
        listed = VoiceMatcher::listed(engineVoices, speechCode);
    } catch (const std::exception& error) {
        qWarning("voice preview: %s", qPrintable(userTextOf(error)));
    }
    // A listing overtaken by a newer one (another language picked meanwhile)
    // leaves the list to it.
    if (!alive || listing != m_listing) {
        co_return;
    }
    // setLanguageCode() may have changed the language without a new listing. The voices of the old
    // language are then dropped, but loading still ends.
    if (listed && speechCode == m_speechCode) {
        m_voices = *listed;
    }
    m_voicesLoading = false;
    emit changed();
}

QString VoicePreview::selectedVoiceId() const {
    const QString name = m_chosenName.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        return {};
    }
    // A choice stored without a locale is looked up under the current speech code: "Joana" with
    // "pt-PT" gives "pt-PT::Joana".
    const QString locale = m_chosenLocale ? m_chosenLocale->trimmed() : m_speechCode;
    const QString candidate = VoiceOption{name, locale}.id();
    const bool listed =
        std::any_of(m_voices.begin(), m_voices.end(),
                    [&](const VoiceOption& voice) { return voice.id() == candidate; });
    return listed ? candidate : QString();
}

void VoicePreview::selectVoice(const QString& id) {
    if (!m_voiceReading) {
        return;
    }
    if (id.isEmpty()) {
        setChosenVoice(std::nullopt, std::nullopt);
        return;
    }
    for (const VoiceOption& voice : m_voices) {
        if (voice.id() == id) {
            // The loop ends right after the call, since a slot on changed() may replace m_voices.
            setChosenVoice(voice.name, voice.locale);
            return;
        }
    }
}

QCoro::Task<> VoicePreview::previewVoice() {
    if (!m_voiceReading || m_previewPlaying) {
        co_return;
    }
    const AliveGuard alive(this);
    const std::shared_ptr<SpeechEngine> engine = m_engine;
    // Set before the first co_await, so that a second call during the sample returns at once.
    m_previewPlaying = true;
    emit changed();

    const QString speechCode = m_speechCode;
    const QList<VoiceOption> ownVoices = m_voices;
    const QString name = m_chosenName.value_or(QString()).trimmed();
    const QString chosenLocale = m_chosenLocale.value_or(QString()).trimmed();
    const SpeechVoice chosen{name, chosenLocale.isEmpty() ? speechCode : chosenLocale};
    // A "pt-BR" voice still serves "pt-PT", as every fit but none will do; an "es-ES" one is
    // passed over for the automatic voice.
    const bool useChosen =
        !name.isEmpty() && VoiceMatcher::fit(chosen.locale, speechCode) != VoiceMatcher::Fit::none;
    bool failed = false;
    bool missing = false;
    try {
        PosTtsService::prepare(*engine);
        const SpeechVoice languageVoice = co_await engine->setLanguage(speechCode);
        if (useChosen) {
            co_await engine->setVoice(chosen);
        }
        // Closed while the engine took the voice: nothing is said.
        if (!alive) {
            co_return;
        }
        const QString sample = VoiceSample::forSpeechCode(speechCode);
        // C++ allows no co_await inside a handler, so the refusal is noted here and the other
        // voices are tried after it.
        bool refused = false;
        try {
            co_await engine->speak(sample);
        } catch (const SpeechPlaybackError& error) {
            if (useChosen) {
                // A voice the user chose is not swapped for another: the error goes on to the
                // outer handler and ends in previewFailed().
                throw;
            }
            qWarning("voice preview: %s", qPrintable(error.userText()));
            refused = true;
        }
        // Whether the sound output takes the speech depends on the voice and
        // the sentence: another voice of the language may play it.
        QList<SpeechVoice> others;
        for (const VoiceOption& own : ownVoices) {
            // The engine's own pick has already been tried. Its name is trimmed to compare with
            // the list's trimmed names.
            if (own.name != languageVoice.name.trimmed()) {
                others.append({own.name, own.locale});
            }
        }
        for (const SpeechVoice& voice : others) {
            if (!refused || !alive) {
                break;
            }
            co_await engine->setVoice(voice);
            refused = false;
            try {
                co_await engine->speak(sample);
            } catch (const SpeechPlaybackError& error) {
                qWarning("voice preview: %s: %s", qPrintable(voice.name),
                         qPrintable(error.userText()));
                refused = true;
            }
        }
        if (refused) {
            throw SpeechPlaybackError(QStringLiteral("Nenhuma voz pôde ser reproduzida."));
        }
    } catch (const SpeechLanguageMissing& error) {
        qInfo("voice preview: %s", qPrintable(error.userText()));
        missing = true;
    } catch (const std::exception& error) {
        qWarning("voice preview: %s", qPrintable(userTextOf(error)));
        failed = true;
    }
    // Errors raised after the object went are still logged above, but no member or signal is
    // touched.
    if (!alive) {
        co_return;
    }
    if (missing) {
        emit voiceMissing();
    } else if (failed) {
        emit previewFailed();
    }
    // Cleared after the signals, so their directly connected slots still see previewPlaying() as
    // true.
    m_previewPlaying = false;
    emit changed();
}
