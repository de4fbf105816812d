#pragma once

#include "platform/document_share.h"

#include <QList>
#include <optional>

// Remembers every file it is handed, for tests; failure makes each share
// raise it instead, and savedAt is the place each share answers with.
class RecordingDocumentShare final : public DocumentShare {
  public:
    struct Shared {
        QByteArray bytes;
        QString fileName;
    };

    QCoro::Task<std::optional<QString>> share(QByteArray bytes, QString fileName) override;

    QList<Shared> shared;
    std::optional<QString> failure;
    std::optional<QString> savedAt;
};
