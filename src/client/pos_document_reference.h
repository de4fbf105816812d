#pragma once

#include <QString>

#include <optional>

// The server's identifiers of a document, turned into the canonical numeric
// internal id that document requests and the document model carry. Ids stay
// text, so no length overflows.
class PosDocumentReference {
  public:
    // ASCII digits with a value above 0, written without leading zeros; else none.
    static std::optional<QString> normalizeInternalId(const std::optional<QString>& text);
    // The ticket's id when it is usable, else the fiscal document's id.
    static std::optional<QString> resolveInternalId(const std::optional<QString>& fiscalDocumentId,
                                                    const std::optional<QString>& ticketId);
};
