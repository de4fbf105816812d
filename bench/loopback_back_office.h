#pragma once

// The test back office on a thread of its own, so that the client's side of a
// benchmark is measured alone: the server's work on a large reply is no stall
// of the client's event loop, and its memory no part of the client's heap.
#include "client/pos_service.h"
#include "heap_peak.h"
#include "screen_bench.h"
#include "support/back_office_actions.h"
#include "support/recorded_request.h"
#include "support/signed_in_back_office.h"

#include <QThread>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace bench {

// The test back office, signed in, living on its own thread. Everything that
// touches the server goes through onServer.
class LoopbackBackOffice {
  public:
    LoopbackBackOffice() {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context, [] { heap::leaveOutThisThread(); }, Qt::BlockingQueuedConnection);
        onServer([](TestBackOfficeServer&) {});
    }
    ~LoopbackBackOffice() {
        QMetaObject::invokeMethod(
            &m_context, [this] { m_office.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    LoopbackBackOffice(const LoopbackBackOffice&) = delete;
    LoopbackBackOffice& operator=(const LoopbackBackOffice&) = delete;

    // Runs fn on the server's thread and waits for it; the first call starts
    // the server with the sales actions of a small shop.
    void onServer(const std::function<void(TestBackOfficeServer&)>& fn) {
        QMetaObject::invokeMethod(
            &m_context,
            [this, &fn] {
                if (!m_office) {
                    m_office = std::make_unique<SignedInBackOffice>();
                    BackOfficeActions::install(m_office->server());
                    BackOfficeActions::seedSampleShop(m_office->server().world());
                    if (!started(*m_office)) {
                        std::abort();
                    }
                    m_session = m_office->session();
                    m_endpoint = m_office->server().endpoint();
                }
                fn(m_office->server());
            },
            Qt::BlockingQueuedConnection);
    }

    GlobalData session() const { return *m_session; }
    // A session of these fields, pointed at the server.
    GlobalData session(const GlobalData::Fields& fields) {
        std::optional<GlobalData> made;
        onServer([&](TestBackOfficeServer&) { made = m_office->session(fields); });
        return *made;
    }
    QUrl endpoint() const { return m_endpoint; }

    // The requests received since the last call, oldest first.
    QList<RecordedRequest> takeRequests() {
        QList<RecordedRequest> out;
        onServer([&out](TestBackOfficeServer& server) {
            out = server.requests();
            server.clearRequests();
        });
        return out;
    }

  private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<SignedInBackOffice> m_office;
    std::optional<GlobalData> m_session;
    QUrl m_endpoint;
};

// Answers every request of the action with the same reply.
inline void answer(LoopbackBackOffice& office, const QString& action, const QString& reply) {
    office.onServer([&](TestBackOfficeServer& server) {
        server.setHandler(action, [reply](const RecordedRequest&, BackOfficeWorld&) {
            return ScriptedReply::text(reply);
        });
    });
}

}  // namespace bench
