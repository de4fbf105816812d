#pragma once

#include <QHash>
#include <QString>

#include <optional>

// What a printer model understands: the page number under which it keeps each
// code table. Data of the generator, not of a ticket.
class EscPosProfile {
  public:
    explicit EscPosProfile(QHash<QString, int> codePages);

    // The usual receipt printer: PC437 on page 0 (its state after a reset)
    // and Windows-1252 on page 16.
    static EscPosProfile defaultProfile();

    std::optional<int> codePage(const QString& codeTable) const;

  private:
    QHash<QString, int> m_codePages;
};
