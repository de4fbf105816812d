#include "platform/speech_recognizer.h"

#include "platform/pocketsphinx_speech_recognizer.h"

namespace {

SpeechRecognizer* installed = nullptr;

}  // namespace

SpeechRecognizer& SpeechRecognizer::instance() {
    if (installed) {
        return *installed;
    }
    static PocketsphinxSpeechRecognizer process;
    return process;
}

void SpeechRecognizer::setInstance(SpeechRecognizer* recognizer) {
    installed = recognizer;
}
