/*
 * Runs a TLS test back office and makes signed-in sessions that point at it. The service namespace
 * it sets is shared by the whole process for as long as the object lives, so two of these should
 * not overlap.
 */
#include "support/signed_in_back_office.h"

#include "settings/build_settings.h"
#include "support/test_certificates.h"

namespace {

// The authority is trusted before the server is made.
TestBackOfficeServer::Certificate trustedCertificate() {
    trustTestCa();
    return TestBackOfficeServer::Certificate::Trusted;
}

}  // namespace

SignedInBackOffice::SignedInBackOffice() : m_server(trustedCertificate()) {
    BuildSettings::instance().serviceNamespaceUri = QStringLiteral("urn:pos/");
}

SignedInBackOffice::~SignedInBackOffice() {
    // Every build setting returns to its default, including those a test changed itself.
    BuildSettings::instance() = BuildSettings{};
}

GlobalData::Fields SignedInBackOffice::signedInFields() {
    GlobalData::Fields fields;
    fields.sessao = QStringLiteral("KEY-1");
    fields.empresa = QStringLiteral("01");
    fields.utilizador = QStringLiteral("ana");
    fields.codigoLingua = QStringLiteral("PT");
    return fields;
}

GlobalData SignedInBackOffice::session(GlobalData::Fields fields) const {
    // Replaces whatever address the caller's fields held.
    fields.apiOverride = m_server.endpoint().toString();
    return GlobalData(std::move(fields));
}
