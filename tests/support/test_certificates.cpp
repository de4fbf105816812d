/*
 * Makes short-lived TLS certificates for loopback servers by running the openssl command in a
 * temporary folder. The constructor writes an extension file, creates two authorities, has each
 * sign one localhost certificate, and loads the results into memory before it deletes the key
 * files. That order matters, since signing needs the extension file and the authority's files, and
 * the keys must be read before they go. The rest of the process shares the one object behind
 * instance(), and trustTestCa() adds only the first authority to the default TLS configuration. A
 * step that fails throws std::runtime_error, so no half-built set is handed out.
 */
#include "support/test_certificates.h"
#include "support/backstop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <stdexcept>

#include <sys/stat.h>

namespace {

// Blocks until the command ends, so the files it writes can be used as soon as this returns. File
// names in the arguments are relative to the folder.
void runOpenssl(const QString& folder, const QStringList& arguments) {
    QProcess process;
    // The keys it writes are for this user's eyes only.
    process.setChildProcessModifier([] { ::umask(077); });
    process.setWorkingDirectory(folder);
    // openssl reports its errors on standard error; merging the channels puts them in the
    // readAll() text of the exception.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // The wait is false both for a program that could not start and for one still running at the
    // limit. The exit code means something only after a normal exit, so the status is tested
    // first.
    if (!process.waitForFinished(kBackstopMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error("openssl " + arguments.join(u' ').toStdString() +
                                 " failed: " + process.readAll().toStdString());
    }
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

// A short write counts as a failure just like an error, which write() reports as -1.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// Options for a fresh P-256 key on each call. -nodes leaves the key unencrypted, so openssl asks
// for no passphrase and QSslKey can load it without one.
const QStringList kEcKey = {
    QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

// With -x509 the req command writes a self-signed certificate instead of a signing request. The
// name is the stem of both files: "ca" gives ca.key and ca.crt, which makeLoopbackIdentity() finds
// by the same stem.
void makeAuthority(const QString& folder, const QString& name, const QString& commonName) {
    runOpenssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kEcKey +
                           QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                       QStringLiteral("-out"), name + QStringLiteral(".crt"),
                                       QStringLiteral("-days"), QStringLiteral("3"),
                                       QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName,
                                       QStringLiteral("-addext"),
                                       QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                       QStringLiteral("-addext"),
                                       QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

// Works in two steps: a request with its own new key, then a certificate signed by the authority.
// The folder must already hold loopback.ext and the authority's .crt and .key files.
TestCertificates::Identity makeLoopbackIdentity(const QString& folder, const QString& authority,
                                                const QString& name) {
    runOpenssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-new")} + kEcKey +
                           QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                       QStringLiteral("-out"), name + QStringLiteral(".csr"),
                                       QStringLiteral("-subj"), QStringLiteral("/CN=localhost")});
    // The extensions are given at signing, through loopback.ext, because the request itself
    // carries none.
    runOpenssl(folder,
               {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                name + QStringLiteral(".csr"), QStringLiteral("-CA"),
                authority + QStringLiteral(".crt"), QStringLiteral("-CAkey"),
                authority + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                QStringLiteral("-out"), name + QStringLiteral(".crt"), QStringLiteral("-days"),
                QStringLiteral("3"), QStringLiteral("-extfile"), QStringLiteral("loopback.ext")});
    TestCertificates::Identity identity;
    identity.certificate = QSslCertificate(readFile(folder + u'/' + name + QStringLiteral(".crt")));
    identity.key = QSslKey(readFile(folder + u'/' + name + QStringLiteral(".key")), QSsl::Ec);
    // Neither Qt constructor throws on data it cannot parse; each leaves a null object, which
    // would otherwise only show up later as a failed handshake.
    if (identity.certificate.isNull() || identity.key.isNull()) {
        throw std::runtime_error("unreadable test certificate " + name.toStdString());
    }
    return identity;
}

}  // namespace

TestCertificates::TestCertificates() : m_dir(std::make_unique<QTemporaryDir>()) {
    if (!m_dir->isValid()) {
        throw std::runtime_error("no temporary folder for the test certificates");
    }
    const QString folder = m_dir->path();
    writeFile(folder + QStringLiteral("/loopback.ext"),
              "basicConstraints=CA:FALSE\n"
              "keyUsage=critical,digitalSignature\n"
              "extendedKeyUsage=serverAuth\n"
              "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    makeAuthority(folder, QStringLiteral("ca"), QStringLiteral("Daduvi Test CA"));
    makeAuthority(folder, QStringLiteral("stranger-ca"), QStringLiteral("Daduvi Untrusted CA"));
    m_trusted = makeLoopbackIdentity(folder, QStringLiteral("ca"), QStringLiteral("server"));
    m_untrusted =
        makeLoopbackIdentity(folder, QStringLiteral("stranger-ca"), QStringLiteral("stranger"));
    m_caFile = folder + QStringLiteral("/ca.crt");
    m_caCertificate = QSslCertificate(readFile(m_caFile));
    // Every key is in memory now: none stays on disk for a process that is
    // killed before it can remove its folder.
    QDir dir(folder);
    // The pattern matches four files: the keys of both authorities and of both servers. The
    // certificates stay, so the path from caFile() remains usable while the folder exists.
    for (const QString& name : dir.entryList({QStringLiteral("*.key")}, QDir::Files)) {
        if (!dir.remove(name)) {
            throw std::runtime_error("cannot remove the test key " + name.toStdString());
        }
    }
}

// Defined here, where QTemporaryDir is a complete type, as the unique_ptr in the header needs for
// its deletion.
TestCertificates::~TestCertificates() = default;

const TestCertificates& TestCertificates::instance() {
    // Built on the first call, and by one thread only if several arrive together. If the
    // constructor throws, the next call tries again.
    static const TestCertificates certificates;
    return certificates;
}

void trustTestCa() {
    const QSslCertificate& ca = TestCertificates::instance().caCertificate();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Repeated calls add the authority once. The new default reaches only configurations taken
    // from it afterwards, so this must run before the client's connections are set up.
    if (!configuration.caCertificates().contains(ca)) {
        configuration.addCaCertificate(ca);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
}
