#include "platform/qt_keychain_vault.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// The job goes once its answer has been read. One that deleted itself as it
// finished could go before the answer, queued to it, reached the waiting
// flow, which would then wait for ever: the event loop may run deletions
// first (a wait that runs them at every turn does).
struct LaterDelete {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <typename JobT>
std::unique_ptr<JobT, LaterDelete> makeJob(const QString& service, const QString& key) {
    std::unique_ptr<JobT, LaterDelete> job(new JobT(service));
    job->setAutoDelete(false);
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
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    job->start();
    auto finished = qCoro(job.get(), &QKeychain::Job::finished);
    co_await finished;
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        fail("ler", *job);
    }
    co_return job->textData();
}

QCoro::Task<> QtKeychainVault::write(QString key, QString value) {
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    job->start();
    auto finished = qCoro(job.get(), &QKeychain::Job::finished);
    co_await finished;
    if (job->error() != QKeychain::NoError) {
        fail("gravar", *job);
    }
}

QCoro::Task<> QtKeychainVault::remove(QString key) {
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    job->start();
    auto finished = qCoro(job.get(), &QKeychain::Job::finished);
    co_await finished;
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        fail("apagar", *job);
    }
}
