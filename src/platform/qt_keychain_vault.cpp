#include "platform/qt_keychain_vault.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

namespace {

template <typename JobT>
JobT* makeJob(const QString& service, const QString& key) {
    auto* job = new JobT(service);
    job->setAutoDelete(true);  // freed after finished, also when nobody waits any more
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

[[noreturn]] void fail(const char* operation, const QKeychain::Job& job) {
    throw SecureStoreError(QStringLiteral("O cofre de credenciais não conseguiu %1 \"%2\": %3")
                               .arg(QString::fromLatin1(operation), job.key(), job.errorString()));
}

}  // namespace

QtKeychainVault::QtKeychainVault(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> QtKeychainVault::read(QString key) {
    auto* job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        fail("ler", *job);
    }
    co_return job->textData();
}

QCoro::Task<> QtKeychainVault::write(QString key, QString value) {
    auto* job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) {
        fail("gravar", *job);
    }
}

QCoro::Task<> QtKeychainVault::remove(QString key) {
    auto* job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        fail("apagar", *job);
    }
}
