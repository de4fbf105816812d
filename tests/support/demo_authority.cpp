#include "support/demo_authority.h"

#include <QSslCertificate>
#include <QSslConfiguration>

bool trustDemoAuthority(const QString& file) {
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file, QSsl::Pem);
    if (certificates.size() != 1) {
        return false;
    }
    // The system's authorities are named as well: a configuration given its
    // own list no longer loads them on demand.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}
