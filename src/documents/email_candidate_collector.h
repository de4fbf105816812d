#pragma once

#include "documents/pos_email_candidate.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Gathers suggestions in order: an address is taken trimmed, only when it is
// valid and not taken before in any case, so the first source keeps it.
class EmailCandidateCollector {
  public:
    void add(const QString& email, const QString& source);
    void addAll(const QStringList& emails, const QString& source);

    const QList<PosEmailCandidate>& candidates() const { return m_candidates; }

  private:
    QList<PosEmailCandidate> m_candidates;
    QSet<QString> m_taken;
};
