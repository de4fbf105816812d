/*
 * Hands out the installed recogniser, or the media module's while none is installed; setting
 * nullptr brings that one back.
 */
#include "platform/speech_recognizer.h"

#include "platform/media_module.h"

namespace {

SpeechRecognizer* installed = nullptr;

}  // namespace

SpeechRecognizer& SpeechRecognizer::instance() {
    return installed ? *installed : MediaModule::speechRecognizer();
}

void SpeechRecognizer::setInstance(SpeechRecognizer* recognizer) {
    installed = recognizer;
}
