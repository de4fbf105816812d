#include "platform/media_module.h"

#include "platform/camera_preview.h"
#include "platform/program_module.h"
#include "platform/speech_recognizer.h"

#include <QPointer>

namespace {

using CameraScannerFunction = BarcodeScanner* (*)(const BarcodeFormats*);
using SpeechRecognizerFunction = SpeechRecognizer* (*)();

struct MediaEntries {
    CameraScannerFunction cameraScanner = nullptr;
    SpeechRecognizerFunction speechRecognizer = nullptr;
};

const MediaEntries& entries() {
    // Initialised once, even with several threads calling. A failed lookup is kept too, so it is
    // not tried again until the process restarts.
    static const MediaEntries loaded = [] {
        // This object is gone when the lambda returns, while the function pointers stay in use, so
        // its destruction must leave the library loaded.
        const ProgramModule module(QStringLiteral(POS_MEDIA_MODULE_NAME),
                                   QStringLiteral(POS_MEDIA_MODULE));
        const QString unavailable =
            QStringLiteral("The camera and the microphone are not available:");
        MediaEntries found;
        // The cast checks nothing: the pointer types above must match the signatures of the
        // exported functions exactly, or the call is undefined behaviour.
        found.cameraScanner = reinterpret_cast<CameraScannerFunction>(
            module.function("posCameraScanner", unavailable));
        // Without the camera function the speech function is not looked up, so both devices are
        // then absent.
        if (found.cameraScanner) {
            found.speechRecognizer = reinterpret_cast<SpeechRecognizerFunction>(
                module.function("posSpeechRecognizer", unavailable));
        }
        return found;
    }();
    return loaded;
}

// A camera that never comes: its area shows the no-camera notice.
class AbsentCamera final : public BarcodeScanner {
  public:
    QWidget* view() override {
        // The preview may have been deleted along with its parent widget; the QPointer is null
        // then and a new one is made.
        if (!m_preview) {
            m_preview = new CameraPreview;
            m_preview->setUnavailable(true);
        }
        return m_preview;
    }
    bool available() const override { return false; }
    void toggleTorch() override {}
    void switchCamera() override {}
    void setUnavailableNotice(const QPixmap& icon, const QString& text) override {
        view();
        m_preview->setNotice(icon, text);
    }

  private:
    QPointer<CameraPreview> m_preview;
};

// A microphone that hears no language.
class AbsentRecognizer final : public SpeechRecognizer {
  public:
    QCoro::Task<bool> initialize(QString) override { co_return false; }
    bool isListening() const override { return false; }
    // Completes at once and never calls the handler.
    QCoro::Task<> listen(SpeechListenOptions, ResultHandler) override { co_return; }
    QCoro::Task<> stop() override { co_return; }
};

}  // namespace

BarcodeScannerFactory MediaModule::cameraScanners() {
    return [](const BarcodeFormats& formats) -> std::unique_ptr<BarcodeScanner> {
        // The lookup sits inside the lambda, so asking for the factory loads nothing; the first
        // scanner made does.
        if (const CameraScannerFunction make = entries().cameraScanner) {
            // The module's function allocates a new scanner on each call, and the unique_ptr takes
            // ownership of it.
            return std::unique_ptr<BarcodeScanner>(make(&formats));
        }
        return std::make_unique<AbsentCamera>();
    };
}

SpeechRecognizer& MediaModule::speechRecognizer() {
    if (const SpeechRecognizerFunction recognizer = entries().speechRecognizer) {
        return *recognizer();
    }
    // Static, because the caller receives a reference that must outlive this call.
    static AbsentRecognizer absent;
    return absent;
}
