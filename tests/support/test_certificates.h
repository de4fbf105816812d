#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <memory>

class QTemporaryDir;

// A certificate authority and the loopback certificates it signs, made once per
// process with the openssl command in a temporary folder. The untrusted pair is
// signed by a second authority that nothing trusts, so a client must refuse it.
class TestCertificates {
  public:
    struct Identity {
        QSslCertificate certificate;
        QSslKey key;
    };

    // Throws std::runtime_error when openssl is missing or fails.
    static const TestCertificates& instance();

    const QSslCertificate& caCertificate() const { return m_caCertificate; }
    QString caFile() const { return m_caFile; }
    const Identity& trusted() const { return m_trusted; }
    const Identity& untrusted() const { return m_untrusted; }

    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

  private:
    TestCertificates();

    std::unique_ptr<QTemporaryDir> m_dir;
    QSslCertificate m_caCertificate;
    QString m_caFile;
    Identity m_trusted;
    Identity m_untrusted;
};

// Adds the test authority to the process-wide TLS configuration, so that the
// product's own verification accepts the trusted test server and nothing else.
void trustTestCa();
