#pragma once

#include "support/test_back_office_server.h"

#include <QString>

// The test back office's answers to the sales terminal's catalogue (POS.XML
// with the families and their products, POS.Catalog with the pictures) and
// to its two contracts: the temporary entry (POS.Entry: lines kept per table
// until committed to the table's ticket) and the command registration
// (POS.Command). A contract request is carried out once per RequestId: a
// repeated identifier gets the first answer again (BackOfficeWorld::
// contractAnswers counts how often each came).
class BackOfficeSalesContracts {
  public:
    static void install(TestBackOfficeServer& server);
};
