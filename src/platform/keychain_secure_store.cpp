/*
 * Reads, writes and removes secrets through QtKeychain, one job for each operation. Every
 * operation builds its job with makeJob(), starts it, waits for finished and only then looks at
 * the error. Errors other than a missing entry are raised by fail() as SecureStoreError.
 */
#include "platform/keychain_secure_store.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

struct LaterDeleter {
    // The wait resumes from the job's own finished signal, so the job must not be destroyed before
    // that signal has returned.
    void operator()(QObject* object) const { object->deleteLater(); }
};

// The job lives until its waiter has read it: one that freed itself once
// finished could go before the waiter is resumed, which would then never be.
template <typename JobT>
using OwnedJob = std::unique_ptr<JobT, LaterDeleter>;

template <typename JobT>
OwnedJob<JobT> makeJob(const QString& service, const QString& key) {
    OwnedJob<JobT> job(new JobT(service));
    // OwnedJob already deletes the job; leaving auto-delete on would give it a second owner.
    job->setAutoDelete(false);
    // Where no vault can be used, the job fails instead of keeping the secret in plain text.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

[[noreturn]] void fail(const char* operation, const QKeychain::Job& job) {
    // The three texts go in through one arg() call, so a key that itself contains "%3" is not
    // taken for a placeholder. The operation is the Portuguese verb that completes the sentence.
    throw SecureStoreError(QStringLiteral("O cofre de credenciais não conseguiu %1 \"%2\": %3")
                               .arg(QString::fromLatin1(operation), job.key(), job.errorString()));
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    const OwnedJob<QKeychain::ReadPasswordJob> job =
        makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    job->start();
    // start() works asynchronously, so the wait is in place before the job can report that it
    // finished.
    auto finishing = qCoro(job.get(), &QKeychain::Job::finished);
    co_await finishing;
    // A key that was never stored is an ordinary answer, told apart from a stored empty text by
    // nullopt.
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        fail("ler", *job);
    }
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
    const OwnedJob<QKeychain::WritePasswordJob> job =
        makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    job->start();
    auto finishing = qCoro(job.get(), &QKeychain::Job::finished);
    co_await finishing;
    if (job->error() != QKeychain::NoError) {
        fail("gravar", *job);
    }
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
    const OwnedJob<QKeychain::DeletePasswordJob> job =
        makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    job->start();
    auto finishing = qCoro(job.get(), &QKeychain::Job::finished);
    co_await finishing;
    // Removing a key that is not there counts as done, so a removal can be repeated without an
    // error.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        fail("apagar", *job);
    }
}
