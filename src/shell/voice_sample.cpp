/*
 * Looks up a fixed sentence in a table by exact, case-sensitive speech code, and falls back to the
 * table's first entry.
 */
#include "shell/voice_sample.h"

#include <array>
#include <utility>

namespace {

struct Sample {
    // Up to three codes share a sentence. Slots left out in the table are null pointers, and a
    // fourth code needs a larger array.
    std::array<const char16_t*, 3> codes;
    const char16_t* sentence;
};

// The apostrophes are the typographic ’.
constexpr std::array kSamples{
    Sample{{u"pt-PT", u"pt-BR"}, u"Olá. Esta é a voz escolhida para o assistente."},
    Sample{{u"es-ES", u"es-MX"}, u"Hola. Esta es la voz elegida para el asistente."},
    Sample{{u"ca-ES"}, u"Hola. Aquesta és la veu escollida per a l’assistent."},
    Sample{{u"gl-ES"}, u"Ola. Esta é a voz escollida para o asistente."},
    Sample{{u"eu-ES"}, u"Kaixo. Hau da laguntzailearentzat aukeratutako ahotsa."},
    Sample{{u"fr-FR", u"fr-CH", u"fr-BE"}, u"Bonjour. Voici la voix choisie pour l’assistant."},
    Sample{{u"it-IT", u"it-CH"}, u"Ciao. Questa è la voce scelta per l’assistente."},
    Sample{{u"en-GB", u"en-US"}, u"Hello. This is the selected assistant voice."},
    Sample{{u"de-DE", u"de-CH", u"de-AT"},
           u"Hallo. Dies ist die ausgewählte Stimme für den Assistenten."},
    Sample{{u"ga-IE"}, u"Dia duit. Seo é an guth roghnaithe don chúntóir."},
    Sample{{u"nl-NL", u"nl-BE"}, u"Hallo. Dit is de gekozen stem voor de assistent."},
};

}  // namespace

QString VoiceSample::forSpeechCode(const QString& speechCode) {
    for (const Sample& sample : kSamples) {
        for (const char16_t* code : sample.codes) {
            // The null test skips unused slots: "ca-ES" fills one of three. "it-CH" matches the
            // second slot of the Italian entry.
            if (code && speechCode == QStringView(code)) {
                return QString::fromUtf16(sample.sentence);
            }
        }
    }
    // "fr-CA" is in no entry and ends here, so the Portuguese entry has to stay first.
    return QString::fromUtf16(kSamples.front().sentence);
}
