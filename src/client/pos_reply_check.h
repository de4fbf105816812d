#pragma once

#include <QString>

#include <optional>

class XmlDocument;

// Whether the reply to a write came from the back office and reports no
// failure. An error page of a proxy or web server (a 502 HTML page) is no
// SOAP envelope, so it never counts as accepted.
class PosReplyCheck {
  public:
    PosReplyCheck() = delete;

    // True only for well-formed XML whose root is an Envelope and in which
    // neither it nor a document it carries as text holds a Fault element.
    static bool acceptsWrite(const QString& reply);
    // The fault string of the first Fault found, in the reply or a document
    // it carries; empty when there is none.
    static QString faultText(const QString& reply);
    // The same, but nothing when the reply holds no Fault, so that a fault
    // without a string still counts as one. An unreadable reply holds none.
    static std::optional<QString> fault(const QString& reply);
    // The same for a reply already parsed, which a reader walks anyway.
    static std::optional<QString> fault(const XmlDocument& document);
    // Raises "O servidor devolveu um erro SOAP." with the fault string, as a
    // plain exception, when the reply holds a Fault.
    static void requireNoFault(const QString& reply);
    static void requireNoFault(const XmlDocument& document);
};
