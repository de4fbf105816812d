#pragma once

#include <QByteArrayView>
#include <QString>

// Recognises the server's statement that a session is over, wherever in a reply
// it stands: element text, fault string, escaped payload or attribute.
class PosError {
  public:
    static bool responseHasExpiredSession(const QString& text);
    // The same for a reply held as UTF-8.
    static bool responseHasExpiredSessionUtf8(QByteArrayView utf8);

  private:
    // Lower case with the accents of Portuguese vowels folded away ("ç" stays).
    static QString _normalize(const QString& text);
};
