#pragma once

class SpeechEngine;

// Puts the speech engine into the mode the voice preview speaks in.
class PosTtsService {
  public:
    // Speaking completes only once the sentence has been spoken; full volume.
    static void prepare(SpeechEngine& engine);
};
