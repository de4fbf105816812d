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

QList<VoiceOption> VoiceMatcher::listed(const QList<SpeechVoice>& voices,
                                        const QString& speechCode) {
    const QString code = comparisonForm(speechCode);
    const QString language = primarySubtag(code);
    QList<VoiceOption> exact;
    QList<VoiceOption> sameLanguage;
    for (const SpeechVoice& voice : voices) {
        const VoiceOption option{voice.name.trimmed(), voice.locale.trimmed()};
        if (option.name.isEmpty() || option.locale.isEmpty()) {
            continue;
        }
        const QString form = comparisonForm(option.locale);
        if (primarySubtag(form) != language) {
            continue;
        }
        if (form == code || form.startsWith(code + u'-')) {
            exact.append(option);
        } else {
            sameLanguage.append(option);
        }
    }
    QList<VoiceOption> result = exact.isEmpty() ? sameLanguage : exact;
    std::stable_sort(result.begin(), result.end(),
                     [](const VoiceOption& a, const VoiceOption& b) { return a.name < b.name; });
    return result;
}
