#pragma once

#include "client/shared_functions.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/scripted_reply.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTest>

#include <functional>
#include <utility>

// The ways the answer to a change goes missing on its way back.
enum class LostReply {
    // The server carried the change out, then the connection dropped.
    droppedAfterActing,
    // The connection dropped before the server did anything.
    droppedBeforeActing,
    // The server carried the change out and never answered.
    silentAfterActing,
};
Q_DECLARE_METATYPE(LostReply)

inline bool actedBeforeLosing(LostReply lost) {
    return lost != LostReply::droppedBeforeActing;
}

// The next request on the route loses its answer that way.
inline void loseNextReply(TestBackOfficeServer& server, LostReply lost, const QString& route) {
    switch (lost) {
        case LostReply::droppedAfterActing:
            server.enqueueAfterActing(ScriptedReply::closeConnection(), route);
            break;
        case LostReply::droppedBeforeActing:
            server.enqueue(ScriptedReply::closeConnection(), route);
            break;
        case LostReply::silentAfterActing:
            server.enqueueAfterActing(ScriptedReply::silence(), route);
            break;
    }
}

// Runs the step the task makes, whose request on the route loses its answer:
// a silent server's is given up on the manual clock, at the transport's limit.
inline void runLosing(TestBackOfficeServer& server, LostReply lost, const QString& route,
                      ManualClock& clock, const std::function<QCoro::Task<>()>& step) {
    const qsizetype before = server.requestsOn(route).size();
    QCoro::Task<> task = step();
    if (lost == LostReply::silentAfterActing) {
        POS_TRY_COMPARE(server.requestsOn(route).size(), before + 1);
        clock.advance(SoapPostOptions::kDefaultTimeout);
    }
    POS_AWAIT(std::move(task));
}

// The three ways, named for the rows of a test's table.
inline QList<std::pair<const char*, LostReply>> lostReplies() {
    return {{"dropped after the server acted", LostReply::droppedAfterActing},
            {"dropped before the server acted", LostReply::droppedBeforeActing},
            {"silent after the server acted", LostReply::silentAfterActing}};
}

// A table's column "lost" with a row for each of the three ways.
inline void addLostReplyRows() {
    QTest::addColumn<LostReply>("lost");
    for (const auto& [name, lost] : lostReplies()) {
        QTest::newRow(name) << lost;
    }
}
