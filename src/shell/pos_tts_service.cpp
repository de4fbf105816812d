/*
 * Stores two settings on the caller's engine, which QtSpeechEngine reads at its next speak().
 */
#include "shell/pos_tts_service.h"

#include "shell/speech_engine.h"

void PosTtsService::prepare(SpeechEngine& engine) {
    engine.setAwaitSpeakCompletion(true);
    engine.setVolume(1.0);
}
