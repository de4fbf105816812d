/*
 * Test double for sharing: a set failure is raised before anything is recorded, so shared lists
 * only the calls that succeeded.
 */
#include "platform/recording_document_share.h"

#include "foundation/pos_exception.h"

QCoro::Task<std::optional<QString>> RecordingDocumentShare::share(QByteArray bytes,
                                                                  QString fileName) {
    if (failure) {
        throw PlainException(*failure);
    }
    shared.append({std::move(bytes), std::move(fileName)});
    co_return savedAt;
}
