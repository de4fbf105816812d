#pragma once

#include "backoffice/pos_vendedor_screen.h"
#include "support/signed_in_back_office.h"
#include "support/vies_stand_in.h"

#include <QString>

// What the salesperson screen talks to in its tests and benchmark: the signed-in
// test back office with the sample shop, and the VIES stand-in for tax numbers.
class SalespersonBackOffice {
  public:
    // false when either server cannot listen.
    bool start();

    SignedInBackOffice& office() { return m_office; }
    ViesStandIn& vies() { return m_vies; }

    // A Portuguese session of "ana" at that access level.
    GlobalData session(const QString& level = QStringLiteral("1")) const;
    // Its own settings store, checking tax numbers at the stand-in.
    PosVendedorScreenState::Dependencies dependencies() const;
    // A screen on those dependencies.
    PosVendedorScreen* makeScreen(const GlobalData& session) const;

  private:
    // Declared first, so that the back office goes before the stand-in.
    ViesStandIn m_vies;
    SignedInBackOffice m_office;
};
