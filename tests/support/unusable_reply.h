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

// The ways a read gets no answer it can read, none of which says that the
// server holds nothing: what a search must tell from "nothing found".
enum class UnusableReply {
    // The connection dropped before any answer.
    dropped,
    // The server never answered: given up at the transport's limit.
    silent,
    // Status 200 and nothing but blanks.
    blank,
    // A web server's or a proxy's page with status 200, well-formed as XML.
    webPage,
    // A gateway's error page, status 502.
    gatewayPage,
    // A document cut short.
    cut,
    // The service refused the read.
    fault,
};
Q_DECLARE_METATYPE(UnusableReply)

inline ScriptedReply scriptedReply(UnusableReply unusable) {
    switch (unusable) {
        case UnusableReply::dropped:
            return ScriptedReply::closeConnection();
        case UnusableReply::silent:
            return ScriptedReply::silence();
        case UnusableReply::blank:
            return ScriptedReply::text(QStringLiteral(" \r\n "));
        case UnusableReply::webPage:
            return ScriptedReply::bytes(
                "<!DOCTYPE html><html><head><title>Manuten\xc3\xa7\xc3\xa3o</title></head>"
                "<body><h1>Servi\xc3\xa7o em manuten\xc3\xa7\xc3\xa3o</h1><p>Volte mais tarde."
                "</p></body></html>",
                "text/html; charset=utf-8");
        case UnusableReply::gatewayPage:
            return ScriptedReply::bytes(
                "<html><head><title>502 Bad Gateway</title></head><body><center><h1>502 Bad "
                "Gateway</h1></center><hr/><center>nginx</center></body></html>",
                "text/html", 502);
        case UnusableReply::cut:
            return ScriptedReply::text(QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                "<MobResponse xmlns=\"urn:pos/\"><MobResult>&lt;Table&gt;&lt;Nome&gt;Sil"));
        case UnusableReply::fault:
            return ScriptedReply::fault(QStringLiteral("Base de dados indispon\u00edvel"));
    }
    return {};
}

// Every way, named for the rows of a test's table.
inline QList<std::pair<const char*, UnusableReply>> unusableReplies() {
    return {{"dropped connection", UnusableReply::dropped},
            {"silent server", UnusableReply::silent},
            {"blank answer", UnusableReply::blank},
            {"web page with status 200", UnusableReply::webPage},
            {"gateway page", UnusableReply::gatewayPage},
            {"cut document", UnusableReply::cut},
            {"SOAP fault", UnusableReply::fault}};
}

// A table's column "unusable" with a row for each way.
inline void addUnusableReplyRows() {
    QTest::addColumn<UnusableReply>("unusable");
    for (const auto& [name, unusable] : unusableReplies()) {
        QTest::newRow(name) << unusable;
    }
}

// Runs the step whose next request on the route is answered that way: a
// silent server's is given up on the manual clock (installed by the caller),
// at the transport's limit.
inline void runUnusable(TestBackOfficeServer& server, UnusableReply unusable, const QString& route,
                        ManualClock& clock, const std::function<QCoro::Task<>()>& step) {
    server.enqueue(scriptedReply(unusable), route);
    const qsizetype before = server.requestsOn(route).size();
    QCoro::Task<> task = step();
    if (unusable == UnusableReply::silent) {
        POS_TRY_COMPARE(server.requestsOn(route).size(), before + 1);
        clock.advance(SoapPostOptions::kDefaultTimeout);
    }
    POS_AWAIT(std::move(task));
}
