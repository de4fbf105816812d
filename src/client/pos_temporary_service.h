#pragma once

#include "client/pos_temporary_result.h"
#include "client/shared_functions.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The temporary-entry contract of the back office (POS.Entry): lines go to a
// pending entry that the server keeps per table or command, are read back,
// and are committed as a whole. Every request carries its identifier twice
// (ComId and RequestId); a request that got no answer is sent once more,
// unchanged, so the server can tell a repetition from a new request. The
// reply must confirm exactly this request, or it is refused with a
// FormatException whose message is for the user.
class PosTemporaryService {
  public:
    // Posts an envelope once; nothing when no reply came in time.
    using SendStep = std::function<QCoro::Task<std::optional<QString>>(QString envelope)>;

    // What one request asks for. Read and Commit keep the defaults.
    struct Entry {
        QString operation{};  // "Read", "Insert" or "Commit"
        QString table{};
        QString command = QStringLiteral("I");  // "I", "E" or "R"
        QString reference{};
        int quantity = 1;
        QString price = QStringLiteral("0");
        QString discount = QStringLiteral("0");
        QString position{};
    };

    static QCoro::Task<PosTemporaryResult> readTemporary(
        GlobalData session, QString table, QString position,
        std::chrono::milliseconds timeout = SoapPostOptions::kDefaultTimeout);

    // A line change: "I" inserts, "E" eliminates (quantity 1 to 999999), "R"
    // removes every line whatever the quantity.
    static QCoro::Task<PosTemporaryResult> insertTemporary(
        QString command, GlobalData session, QString table, QString position, int quantity,
        QString reference, QString price = QStringLiteral("0"),
        QString discount = QStringLiteral("0"),
        std::chrono::milliseconds timeout = SoapPostOptions::kDefaultTimeout);

    static QCoro::Task<PosTemporaryResult> commitTemporary(
        GlobalData session, QString table, QString position,
        std::chrono::milliseconds timeout = SoapPostOptions::kDefaultTimeout);

    // A table or command number of at most 6 ASCII digits, in canonical
    // decimal; a FormatException for anything else. The same rule reads the
    // request and checks the table the reply echoes.
    static QString normalizeTable(const QString& text);

    // The one-line Mob envelope of a request. An unknown operation or
    // line-change code, or an Insert quantity out of range, raises an
    // ArgumentError; a table normalizeTable refuses, its FormatException.
    static QString buildEnvelope(const GlobalData& session, const QString& comId,
                                 const Entry& entry);

    // Sends the envelope; when nothing came back, sends the very same envelope
    // once more. A reply with an error status counts as a reply. Errors of the
    // send step, such as an expired session, reach the caller at once.
    static QCoro::Task<std::optional<QString>> postWithSingleRetry(QString envelope, SendStep send);

    // A one-line Mob envelope posted to the session's server with
    // postWithSingleRetry.
    static QCoro::Task<std::optional<QString>> postMobWithSingleRetry(
        const GlobalData& session, QString envelope, std::chrono::milliseconds timeout);

    // The confirmed outcome, or a FormatException: the reply must hold exactly
    // one PosEntry that confirms the contract, the status, the identifier, the
    // operation and the table, and lists lines that each have a reference and
    // a document line number.
    static PosTemporaryResult parseResponse(const QString& reply, const QString& comId,
                                            const QString& table, const QString& operation);
};
