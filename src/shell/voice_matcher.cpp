/*
 * Narrows an engine's voices down to those that can read a speech code. fit() grades one locale
 * after normalising both sides, and listed() splits the voices into two groups by that grade and
 * returns one of them. Nothing is kept between calls.
 */
#include "shell/voice_matcher.h"

#include <algorithm>

namespace {

QString primarySubtag(const QString& comparisonForm) {
    return comparisonForm.section(u'-', 0, 0);
}

}  // namespace

QString VoiceMatcher::comparisonForm(const QString& locale) {
    QString form = locale.trimmed();
    form.replace(u'_', u'-');
    return form.toLower();
}

VoiceMatcher::Fit VoiceMatcher::fit(const QString& locale, const QString& speechCode) {
    const QString form = comparisonForm(locale);
    const QString code = comparisonForm(speechCode);
    if (form.isEmpty() || primarySubtag(form) != primarySubtag(code)) {
        return Fit::none;
    }
    // The added hyphen keeps "pt-ptx" from passing as a variant of "pt-pt".
    return form == code || form.startsWith(code + u'-') ? Fit::region : Fit::language;
}

QList<VoiceOption> VoiceMatcher::listed(const QList<SpeechVoice>& voices,
                                        const QString& speechCode) {
    QList<VoiceOption> exact;
    QList<VoiceOption> sameLanguage;
    for (const SpeechVoice& voice : voices) {
        const VoiceOption option{voice.name.trimmed(), voice.locale.trimmed()};
        // A voice without a name is dropped here; one without a locale drops out below, as fit()
        // gives none for it.
        if (option.name.isEmpty()) {
            continue;
        }
        switch (fit(option.locale, speechCode)) {
            case Fit::region:
                exact.append(option);
                break;
            case Fit::language:
                sameLanguage.append(option);
                break;
            case Fit::none:
                break;
        }
    }
    // The groups are not mixed: for "pt-PT", a single "pt_PT" voice leaves out the "pt-BR" ones.
    // Voices of equal name keep the engine's order.
    QList<VoiceOption> result = exact.isEmpty() ? sameLanguage : exact;
    std::stable_sort(result.begin(), result.end(),
                     [](const VoiceOption& a, const VoiceOption& b) { return a.name < b.name; });
    return result;
}
