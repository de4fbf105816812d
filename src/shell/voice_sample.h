#pragma once

#include <QString>

// The sentence the voice preview speaks, by exact speech code; Portuguese for
// a code it has no sentence for.
class VoiceSample {
  public:
    static QString forSpeechCode(const QString& speechCode);
};
