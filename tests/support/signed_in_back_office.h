#pragma once

#include "settings/global_data.h"
#include "support/test_back_office_server.h"

// A test back office over TLS on loopback, its authority trusted, and a
// session signed in to it: the session's endpoint is the server, so every
// action goes there. While it lives the service namespace is "urn:pos/". The
// server is started by the test, once its handlers are in place.
class SignedInBackOffice {
  public:
    SignedInBackOffice();
    ~SignedInBackOffice();
    SignedInBackOffice(const SignedInBackOffice&) = delete;
    SignedInBackOffice& operator=(const SignedInBackOffice&) = delete;

    TestBackOfficeServer& server() { return m_server; }
    const TestBackOfficeServer& server() const { return m_server; }

    // Key "KEY-1", company "01", user "ana", language "PT".
    static GlobalData::Fields signedInFields();
    GlobalData session() const { return session(signedInFields()); }
    // A session of these fields, pointed at the server.
    GlobalData session(GlobalData::Fields fields) const;

  private:
    TestBackOfficeServer m_server;
};
