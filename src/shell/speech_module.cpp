/*
 * Hands out speech engines made by a separately loaded module, or an AbsentEngine when its factory
 * function cannot be had. Callers get the same interface either way and learn of the absence from
 * the error raised by the first operation they await.
 */
#include "shell/speech_module.h"

#include "platform/program_module.h"
#include "shell/speech_engine.h"

namespace {

using EngineFunction = SpeechEngine* (*)();

EngineFunction engineFunction() {
    // The static runs the lookup once, and a failed one is kept too, until the process ends. The
    // name and signature must match the extern "C" function of the module, as the cast checks
    // neither.
    static const auto loaded = reinterpret_cast<EngineFunction>(
        ProgramModule(QStringLiteral(POS_SPEECH_MODULE_NAME), QStringLiteral(POS_SPEECH_MODULE))
            .function("posSpeechEngine", QStringLiteral("Nothing can be read aloud:")));
    return loaded;
}

// An engine without a voice.
class AbsentEngine final : public SpeechEngine {
  public:
    QCoro::Task<QList<SpeechVoice>> voices() override {
        co_return unavailable<QList<SpeechVoice>>();
    }
    QCoro::Task<SpeechVoice> setLanguage(QString) override { co_return unavailable<SpeechVoice>(); }
    QCoro::Task<> setVoice(SpeechVoice) override {
        // The type is arbitrary here. The co_return after it makes this a coroutine, so the error
        // reaches whoever awaits the task instead of leaving the call itself.
        unavailable<bool>();
        co_return;
    }
    QCoro::Task<> speak(QString) override {
        unavailable<bool>();
        co_return;
    }
    void stop() override {}
    void setAwaitSpeakCompletion(bool) override {}
    void setVolume(double) override {}

  private:
    template <typename T>
    [[noreturn]] static T unavailable() {
        throw SpeechEngineError(
            QStringLiteral("A leitura em voz alta não está disponível nesta instalação."));
    }
};

}  // namespace

std::shared_ptr<SpeechEngine> SpeechModule::engine() {
    if (const EngineFunction make = engineFunction()) {
        return std::shared_ptr<SpeechEngine>(make());
    }
    return std::make_shared<AbsentEngine>();
}
