// The toolkit's text-to-speech as a module of its own, loaded by SpeechModule
// the first time the application asks for an engine.
#include "shell/qt_speech_engine.h"

extern "C" Q_DECL_EXPORT SpeechEngine* posSpeechEngine() {
    return new QtSpeechEngine;
}
