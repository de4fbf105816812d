#pragma once

#include "support/back_office_user.h"

class TestBackOfficeServer;

// The shop that the demo sells in: a café with tables (some of them open),
// articles with pictures that the server serves itself, customers with their
// addresses, suppliers, and a week of issued documents behind the history and
// the reports. Three users sign in: the cashier, a salesperson and a stock
// clerk of two companies.
class DemoShop {
  public:
    // Fills the world of a server that already listens: the pictures are
    // named by their whole address, port included.
    static void seed(TestBackOfficeServer& server);

    // The point-of-sale user that the demo's sign-in is made for.
    static BackOfficeUser cashier();
    static BackOfficeUser salesperson();
    static BackOfficeUser stockClerk();
};
