/*
 * Finds out what became of a ticket after its close by reading the server again through the
 * workspace or through PosReads. Whole closes are judged by repeated ticket reads, lost partial
 * closes by comparing the lines before and after, and issued documents by polling for their fiscal
 * data. The workspace may go away while a coroutine is suspended, so the ticket checks and the
 * fiscal polling test an AliveGuard before going on. An expired session is passed to the caller by
 * the reads that otherwise tolerate failures.
 */
#include "sales/classic_close_read_back.h"

#include "client/pos_close_attempt_store.h"
#include "client/pos_session_expired_exception.h"
#include "foundation/clock.h"
#include "foundation/pos_exception.h"
#include "sales/classic_partial_close_read_back.h"
#include "sales/classic_workspace_state.h"
#include "ui/alive_guard.h"

#include <chrono>
#include <exception>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kPartialIssued = u"Fecho parcial emitido. O documento está no histórico."_s;
const QString kOutcomeUnknown =
    u"Sem resposta do servidor: a alteração pode ter sido feita. Verifique antes de repetir."_s;

// A pause comes before each confirming read, so three reads wait 3 x 350 = 1050 ms in all. The
// fiscal reads pause only between one another, so six wait at most 5 x 700 = 3500 ms, besides the
// time of the requests.
constexpr auto kConfirmPause = 350ms;
constexpr int kConfirmReads = 3;
constexpr auto kFiscalPause = 700ms;
constexpr int kFiscalReads = 6;

}  // namespace

QCoro::Task<ClassicCloseReadBack::Confirmation> ClassicCloseReadBack::confirmWholeClose(
    QString ticket) {
    const AliveGuard alive(&m_workspace);
    // Only the last read counts: one that fails after another saw the
    // ticket open leaves the close as unknown as none would.
    Confirmation last = Confirmation::unknown;
    for (int read = 0; read < kConfirmReads && alive; ++read) {
        QCoro::Task<> pause = delay(kConfirmPause);
        co_await pause;
        if (!alive) {
            break;
        }
        // A read that fails says nothing about the document: the next one may.
        try {
            QCoro::Task<> reading = m_workspace._ticket();
            // The read refreshes the workspace itself; its ticket number and lines are examined
            // below.
            co_await reading;
        } catch (const PosSessionExpiredException&) {
            throw;
        } catch (const std::exception&) {
            last = Confirmation::unknown;
            continue;
        }
        if (!alive) {
            break;
        }
        // A different ticket number or an empty list of lines settles the matter at once, without
        // the remaining reads.
        if (m_workspace.ticketNumber() != ticket || m_workspace.lines().isEmpty()) {
            co_return Confirmation::closed;
        }
        last = Confirmation::stillOpen;
    }
    // Open, failed, open ends as stillOpen; open, open, failed ends as unknown.
    co_return last;
}

QCoro::Task<> ClassicCloseReadBack::readBackLostPartialClose(GlobalData session, QString ticket,
                                                             QList<LinhaPos> before,
                                                             QList<PosPartialCloseLine> chosen) {
    const AliveGuard alive(&m_workspace);
    bool read = false;
    try {
        QCoro::Task<> reading = m_workspace._ticket();
        co_await reading;
        read = true;
    } catch (const PosSessionExpiredException&) {
        throw;
    } catch (const std::exception&) {
        // Nothing tells: the outcome stays open.
    }
    if (!alive) {
        co_return;
    }
    // A ticket that left the table kept none of its lines.
    const QString& now = m_workspace.ticketNumber();
    // An empty number means the table has no ticket now, which is compared as an empty list of
    // lines. A different number belongs to another ticket, whose lines prove nothing about this
    // close.
    const bool sameTicket = now == ticket || now.isEmpty();
    const QList<LinhaPos> after = now == ticket ? m_workspace.rawLines() : QList<LinhaPos>();
    if (!read || !sameTicket || !ClassicPartialCloseReadBack::carriedOut(before, chosen, after)) {
        // Its record stays: the same close goes again with the same ComId.
        m_workspace.showError(kOutcomeUnknown);
        co_return;
    }
    // The record is dropped only after the comparison has shown that the partial close was carried
    // out.
    QCoro::Task<> forgetting = forgetPartialAttempt(session, ticket);
    co_await forgetting;
    if (alive) {
        m_workspace.notify(kPartialIssued);
    }
}

QCoro::Task<> ClassicCloseReadBack::forgetPartialAttempt(GlobalData session, QString ticket) {
    const AliveGuard alive(&m_workspace);
    try {
        QCoro::Task<> confirming = PosCloseAttemptStore().confirm(session, ticket);
        co_await confirming;
    } catch (const std::exception& error) {
        // The failure is shown but not rethrown, so the caller can still announce the issued
        // document.
        if (alive) {
            m_workspace.notify(userTextOf(error));
        }
    }
}

QCoro::Task<PosIssuedDocument> ClassicCloseReadBack::_buscarDadosFiscaisAposFecho(
    QString documentId) {
    const AliveGuard alive(&m_workspace);
    // The session and the reader are copied once, so every read of the loop uses the same ones.
    const GlobalData session = m_workspace.session();
    const PosReads reads = m_reads;
    std::optional<PosIssuedDocument> remembered;
    for (int read = 0; read < kFiscalReads && alive; ++read) {
        // The first read goes out immediately.
        if (read > 0) {
            QCoro::Task<> pause = delay(kFiscalPause);
            co_await pause;
        }
        std::optional<PosIssuedDocument> issued;
        // An unreadable reply is one more read without the data: the
        // document exists, and the next read may bring its identity.
        try {
            QCoro::Task<std::optional<PosIssuedDocument>> asking =
                reads.issuedDocument(session, documentId);
            issued = co_await asking;
        } catch (const PosSessionExpiredException&) {
            throw;
        } catch (const std::exception&) {
            continue;
        }
        if (!issued) {
            continue;
        }
        if (issued->fiscal.hasFiscalIdentity()) {
            co_return std::move(*issued);
        }
        // A reply with some fields but no fiscal identity is kept as a fallback, and a later one
        // of that kind replaces it. A reply with no fields leaves the earlier one in place.
        if (!issued->fiscal.fields().isEmpty()) {
            remembered = std::move(issued);
        }
    }
    // When no read brought a field, the caller gets a default-constructed document, not an error.
    co_return remembered.value_or(PosIssuedDocument());
}

QCoro::Task<QList<PosIvaSummary>> ClassicCloseReadBack::_buscarResumoIvaAposFecho(
    QString documentId) {
    const PosReads reads = m_reads;
    QCoro::Task<std::optional<QList<PosIvaSummary>>> asking =
        reads.vatSummary(m_workspace.session(), documentId);
    const std::optional<QList<PosIvaSummary>> summary = co_await asking;
    // No reply and a summary without entries both reach the caller as an empty list.
    co_return summary.value_or(QList<PosIvaSummary>());
}
