/*
 * Filters addresses as they arrive: the lower-cased form detects repeats, while the list keeps the
 * spelling that came first.
 */
#include "documents/email_candidate_collector.h"

#include "client/email_address.h"

void EmailCandidateCollector::add(const QString& email, const QString& source) {
    const QString address = email.trimmed();
    if (!isValidEmailAddress(address)) {
        return;
    }
    const QString key = address.toLower();
    if (m_taken.contains(key)) {
        return;
    }
    m_taken.insert(key);
    m_candidates.append({address, source});
}

// An invalid or repeated entry is skipped without ending the loop.
void EmailCandidateCollector::addAll(const QStringList& emails, const QString& source) {
    for (const QString& email : emails) {
        add(email, source);
    }
}
