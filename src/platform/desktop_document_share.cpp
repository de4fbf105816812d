/*
 * Saves a document where the user chooses and then opens it. share() shows the dialog, waits for
 * its answer without blocking the event loop, writes the bytes and only then calls the opener. A
 * cancelled dialog ends it with no path, a failed write with an exception, and a failed opening
 * with no more than a log line.
 */
#include "platform/desktop_document_share.h"

#include "foundation/pos_exception.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcShare, "pos.share")

struct LaterDelete {
    // The coroutine can resume from inside the dialog's own finished signal, where deleting the
    // dialog directly would destroy an object still in use. deleteLater() waits for the event
    // loop.
    void operator()(QObject* object) const { object->deleteLater(); }
};

void write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit() moves it into place, so a failure at any
    // of the three steps leaves an existing file at the path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw PlainException(file.errorString());
    }
}

}  // namespace

DesktopDocumentShare::DesktopDocumentShare(Opener opener)
    : m_opener(opener ? std::move(opener)
                      : Opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })) {}

QCoro::Task<std::optional<QString>> DesktopDocumentShare::share(QByteArray bytes,
                                                                QString fileName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location may be unknown or not exist yet; the home folder stands in for it
    // then.
    if (!QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    // Without a parent in the widget tree, so that nothing but this wait ends
    // its life; application-modal so that it still stands over the screen.
    std::unique_ptr<QFileDialog, LaterDelete> dialog(new QFileDialog(
        nullptr, QString(), QDir(folder).filePath(fileName), QStringLiteral("PDF (*.pdf)")));
    dialog->setObjectName(QString::fromLatin1(kDialogName));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets one: "recibo" becomes "recibo.pdf".
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    // open() returns at once, and the wait begins before control goes back to the event loop, so
    // the user's answer cannot come before it.
    auto finished = qCoro(dialog.get(), &QDialog::finished);
    const int result = co_await finished;
    const QStringList chosen = dialog->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty()) {
        co_return std::nullopt;
    }
    const QString path = chosen.first();
    write(path, bytes);
    if (!m_opener(QUrl::fromLocalFile(path))) {
        // The file is where the user put it; only the viewer is missing.
        qCInfo(lcShare) << "no handler opened" << path;
    }
    co_return QDir::toNativeSeparators(path);
}
