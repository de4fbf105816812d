#pragma once

#include <memory>

class SpeechEngine;

// The toolkit's text-to-speech (QtSpeechEngine). QtTextToSpeech is loaded at
// every start for voices that only the settings screen and a spoken document
// use, so the engine lives in a module (pos_speech.so) loaded the first time
// an engine is asked for. Without the module the engine has no voice, every
// operation but stop raises SpeechEngineError, and the reason is logged.
namespace SpeechModule {

// A new engine over the toolkit's (see QtSpeechEngine).
std::shared_ptr<SpeechEngine> engine();

}  // namespace SpeechModule
