#pragma once

#include "sales/copy_document_request.h"

#include <QString>

#include <optional>

// The checks of the copy-document dialog on "Copiar": each field's message,
// or the request once all three pass.
struct CopyDocumentForm {
    QString documentType;
    QString series;
    QString number;

    struct Checked {
        std::optional<QString> typeMessage;
        std::optional<QString> seriesMessage;
        std::optional<QString> numberMessage;
        std::optional<CopyDocumentRequest> request;
    };

    Checked check() const;
};
