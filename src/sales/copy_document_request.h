#pragma once

#include <QMetaType>
#include <QString>

// The identification of an existing document that the copy dialog collects.
struct CopyDocumentRequest {
    // Trimmed and upper-cased.
    QString documentType;
    QString series;
    // Digits only.
    QString number;

    friend bool operator==(const CopyDocumentRequest&, const CopyDocumentRequest&) = default;
};
