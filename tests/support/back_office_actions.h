#pragma once

#include "support/back_office_world.h"

#include <QString>

class TestBackOfficeServer;

// The test back office's answers to the server actions of the sales terminal,
// the back-office screens and the entity register, each read from and written
// to the server's world, in the reply shapes the client's readers take. Rows
// come as Table elements inside the operation's result; a refused action is a
// SOAP fault with a Portuguese fault string.
class BackOfficeActions {
  public:
    // Sets a handler on every route it answers; a test may still queue
    // replies or set its own handler for a route afterwards.
    static void install(TestBackOfficeServer& server);

    // A small shop: tables, articles, customers and suppliers with
    // addresses, and the reference lists of the customer form.
    static void seedSampleShop(BackOfficeWorld& world);
    // Both: the server answers every route it knows from the small shop.
    static void openSampleShop(TestBackOfficeServer& server);

    // A line added to the open ticket of a table (opened when it has none) as
    // another terminal would sell it, behind the client's back. A line number
    // of 0 takes the next one; a repeated number adds an option or a note to
    // that line. Gives the ticket's number.
    static QString sellAsAnotherTerminal(BackOfficeWorld& world, const QString& table,
                                         BackOfficeWorld::Line line);
};
