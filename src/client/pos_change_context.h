#pragma once

#include "settings/global_data.h"

#include <QString>

// Where a back-office change was made, as its pending record keeps it: a
// path of the screen, the company and what the change belongs to. A pending
// change is a repeat only within its context; the screen ends the context
// when the user moves on from it (PosPendingChanges::end, endAllBut), and
// every change pending there is then unknown for good.
class PosChangeContext {
  public:
    PosChangeContext() = delete;

    // Whether context is the given one or lies under it.
    static bool isWithin(const QString& context, const QString& outer);

    // The salesperson screen; under it one customer ("0": a new one), and
    // under the customer its order at one delivery address and its card.
    static QString salesperson();
    static QString salespersonCustomer(const GlobalData& session, const QString& entity);
    static QString salespersonOrder(const GlobalData& session, const QString& entity,
                                    const QString& address);
    static QString salespersonCard(const GlobalData& session, const QString& entity);

    // The stock screen; under it the count of one company.
    static QString stock();
    static QString stockCount(const GlobalData& session);

    // The entity register; under it one record (its code, or "new").
    static QString entityRegister();
    static QString entityRecord(const GlobalData& session, const QString& record);
};
