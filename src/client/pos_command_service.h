#pragma once

#include "client/pos_command_registration.h"
#include "client/shared_functions.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

// The command registration contract of the back office (POS.Command): reads
// or registers the customer name and telephone of a command number. It is
// the same contract style as the temporary entry: one-line envelope, an
// identifier the server must echo, one more send of an unanswered request,
// and a strict check of the reply, refused with a FormatException whose
// message is for the user.
class PosCommandService {
  public:
    static QCoro::Task<PosCommandRegistration> read(
        GlobalData session, QString command,
        std::chrono::milliseconds timeout = SoapPostOptions::kDefaultTimeout);

    // Name and phone, trimmed, of at most 50 characters each. (The operation
    // is "Register"; the word itself is reserved in C++.)
    static QCoro::Task<PosCommandRegistration> registerCommand(
        GlobalData session, QString command, QString name, QString phone,
        std::chrono::milliseconds timeout = SoapPostOptions::kDefaultTimeout);

    // The confirmed registration, or a FormatException: the reply must hold
    // exactly one PosCommand that confirms the contract, the status, the
    // identifier, the operation and the number, and for "Register" the ticket.
    static PosCommandRegistration parseResponse(const QString& reply, const QString& comId,
                                                const QString& table, const QString& operation);
};
