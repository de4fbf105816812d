#pragma once

#include "client/pos_change_outcome.h"
#include "client/pos_change_reply.h"
#include "client/pos_customer_record.h"
#include "client/pos_pending_changes.h"
#include "client/pos_request.h"
#include "client/pos_service.h"
#include "client/pos_stock_entry.h"
#include "client/pos_sx_entity_service.h"
#include "client/soap_transport.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

// The changes the back-office screens make. Each goes with the request
// identifier that the pending changes keep for what it says (the request
// without session key or identifier), so that the repeat of a change whose
// answer was lost carries the lost one's identifier, also after a new
// sign-in or a restart; each answer is judged by PosChangeReply, and a change
// left unknown is kept pending in its context (PosChangeContext). A value
// that cannot be sent fails before anything goes; an expired session passes
// through.
class PosChanges {
  public:
    explicit PosChanges(std::shared_ptr<const SoapTransport> transport = SoapTransport::standard(),
                        std::shared_ptr<PosPendingChanges> pending = PosPendingChanges::shared());

    // saveRequest (SaveRequest): one line of a customer's order, pending in
    // the order at its address; what: the line as the screen shows it.
    QCoro::Task<PosChangeOutcome> orderLine(GlobalData session, PosService::OrderLine line,
                                            QString what) const;
    // closeRequest (CloseRequest), pending in the same order. order tells
    // this order from the customer's next one at the same address (the
    // identifier of its last line taken), so that closing the next is never
    // taken for a repeat.
    QCoro::Task<PosChangeOutcome> closeOrder(GlobalData session, QString address, QString entity,
                                             QString order) const;
    // saveStock (SaveStock): one line of a count or of goods received,
    // pending in the company's count; what: the line as the screen shows it.
    QCoro::Task<PosChangeOutcome> stockEntry(GlobalData session, PosStockEntry entry,
                                             QString what) const;
    // saveEntity (SaveEntity): the salesperson's customer, new when its
    // entity is blank or "0", pending on that customer's card.
    QCoro::Task<PosChangeOutcome> customer(GlobalData session, PosCustomerRecord record) const;
    // saveEntityValues (Soap_Sx.Criar_Entidade or Soap_Sx.Alterar_Entidade),
    // pending on the register's record.
    QCoro::Task<PosChangeOutcome> registerEntity(GlobalData session, bool isNew,
                                                 PosEntityValues values) const;

    // Where the changes wait for a repeat; the screens end their contexts there.
    const PosPendingChanges& pending() const { return *m_pending; }

  private:
    using Build = std::function<PosRequest(const GlobalData& session, const QString& comId)>;

    // scope: what besides the request tells it from an equal request that
    // is another change.
    QCoro::Task<PosChangeOutcome> send(GlobalData session, Build build, QString scope,
                                       QString context, QString what,
                                       PosReplyCheck::Rule rule) const;

    std::shared_ptr<const SoapTransport> m_transport;
    std::shared_ptr<PosPendingChanges> m_pending;
};
