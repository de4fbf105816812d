#pragma once

#include <QString>

// The tests the close puts to the replies of its writes (Pos.Vat, the
// payment records, POS.Close), each on the reply lower-cased.
class ClassicCloseReplies {
  public:
    ClassicCloseReplies() = delete;

    // The write went through: neither "nok", "fault", "error" nor
    // "exception", and an "ok" status, a Mob response or "ok" as a word.
    static bool _soapOk(const QString& reply);
    // The close reply reports an error: "fault", "error" or "exception".
    static bool _temErroFecho(const QString& reply);
    // What the user reads of a close reply with an error.
    static QString _mensagemErroFecho(const QString& reply);
};
