#pragma once

#include <QString>

// A voice the reading-voice list offers: name and locale, both trimmed and
// never empty.
struct VoiceOption {
    QString name;
    QString locale;

    // The list's value: "pt-PT::Joana".
    QString id() const { return locale + QStringLiteral("::") + name; }
    // What the list shows: "Joana · pt-PT".
    QString label() const { return name + QStringLiteral(" · ") + locale; }

    bool operator==(const VoiceOption&) const = default;
};
