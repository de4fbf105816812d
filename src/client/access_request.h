#pragma once

#include "settings/global_data.h"

#include <QString>

#include <optional>

// The sign-in's own request to the back office: the Access envelope and the
// reading of its reply into the session record.
class AccessRequest {
  public:
    // The service namespace URI followed by "Access".
    static QString soapAction();

    // The indented envelope; every value gets the pretty escape.
    static QString envelope(const QString& username, const QString& password,
                            const QString& clientIp);

    // The session the reply describes: each field the text of the first element of
    // its name anywhere in the document ("" when none), the flags and the header the
    // first of their alternative names with text, and the companies the reply lists,
    // the login company last unless listed. Throws FormatException on text that is
    // not XML or nests too deep.
    static GlobalData readReply(const QString& reply, const std::optional<QString>& apiOverride);
};
