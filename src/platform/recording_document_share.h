#pragma once

#include "platform/document_share.h"

#include <QList>
#include <optional>

// Remembers every file it is handed, for tests; failure makes each share
// raise it instead.
class RecordingDocumentShare final : public DocumentShare {
  public:
    struct Shared {
        QByteArray bytes;
        QString fileName;
    };

    QCoro::Task<> share(QByteArray bytes, QString fileName) override;

    QList<Shared> shared;
    std::optional<QString> failure;
};
